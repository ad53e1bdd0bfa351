// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/invitation.h"

#include "models/json_read.h"

namespace orvel {

// Reads an invitation from JSON and tells what access it offers. Only the id is required: absent
// sender and target names become empty strings, while an absent kind or access keeps the default
// of the struct.
Invitation Invitation::fromJson(const boost::json::value& json)
{
    const RecordReader reader(json, "Invitation");
    Invitation invitation;
    invitation.id = reader.requiredInt64("id");
    if (auto kind = reader.optionalText("target_kind"))
        invitation.targetKind = *std::move(kind);
    invitation.targetName = reader.optionalText("target_name").value_or(QString());
    if (auto access = reader.optionalText("access"))
        invitation.access = *std::move(access);
    invitation.fromName = reader.optionalText("from_name").value_or(QString());
    invitation.fromEmail = reader.optionalText("from_email").value_or(QString());
    return invitation;
}

bool Invitation::canEdit() const
{
    // Only "write" counts here, whereas Category::canEdit also accepts "owner"; accessLabel words
    // everything else as "view".
    return access == QLatin1String("write");
}

QString Invitation::accessLabel() const
{
    return canEdit() ? QStringLiteral("add and tick off tasks") : QStringLiteral("view");
}

} // namespace orvel
