// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/share.h"

#include "models/json_read.h"

namespace orvel {

// Builds a Share from JSON through one RecordReader, then answers questions about its status. When
// the reader yields no access or status, the members keep their defaults, "read" and "waiting", so
// such a record counts as waiting. Both status checks compare exact, case-sensitive text.
Share Share::fromJson(const boost::json::value& json)
{
    const RecordReader reader(json, "Share");
    Share share;
    share.id = reader.requiredInt64("id");
    share.email = reader.requiredText("email");
    if (auto access = reader.optionalText("access"))
        share.access = *std::move(access);
    if (auto status = reader.optionalText("status"))
        share.status = *std::move(status);
    share.person = reader.optionalText("person");
    share.inviteUrl = reader.optionalText("invite_url").value_or(QString());
    share.lastSeenAt = reader.lenientDateTime("last_seen_at");
    return share;
}

bool Share::isWaiting() const
{
    return status == QLatin1String("waiting");
}

bool Share::isInvited() const
{
    return status == QLatin1String("invited");
}

} // namespace orvel
