// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/public_link.h"

#include "models/json_read.h"

namespace orvel {

// Builds a PublicLink from one JSON object: only "id" is required, "is_active" is type-checked and
// then discarded, other missing or null keys take defaults, and a wrongly typed value throws
// RecordError.
PublicLink PublicLink::fromJson(const boost::json::value& json)
{
    const RecordReader reader(json, "PublicLink");
    PublicLink link;
    link.id = reader.requiredInt64("id");
    link.url = reader.optionalText("url").value_or(QString());
    reader.checkFlag("is_active");
    link.showCompleted = reader.optionalFlag("show_completed").value_or(true);
    link.viewCount = reader.optionalInt("view_count").value_or(0);
    link.lastViewedAt = reader.lenientDateTime("last_viewed_at");
    return link;
}

} // namespace orvel
