// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/calendar_event.h"

#include "models/json_read.h"

namespace orvel {

namespace {
// Turns one JSON event into a record and works out its display colour. Optional fields that are
// absent keep the defaults of the struct, while both times are required. The colour stays as text
// until colour() reads it.
constexpr Argb defaultEventColour = 0xFF8B5CF6;
}

CalendarEvent CalendarEvent::fromJson(const boost::json::value& json)
{
    const RecordReader reader(json, "CalendarEvent");
    CalendarEvent event;
    // The id must be present but is not kept.
    reader.checkRequiredInt("id");
    // A blank summary also keeps "Busy"; other text is stored untrimmed.
    if (auto summary = reader.optionalText("summary"); summary && !summary->trimmed().isEmpty())
        event.summary = *std::move(summary);
    if (auto location = reader.optionalText("location"))
        event.location = *std::move(location);
    event.startsAt = reader.requiredDateTime("starts_at");
    event.endsAt = reader.requiredDateTime("ends_at");
    event.allDay = reader.optionalFlag("all_day").value_or(false);
    if (auto feed = reader.optionalText("feed_name"))
        event.feedName = *std::move(feed);
    if (auto colour = reader.optionalText("colour"))
        event.colourHex = *std::move(colour);
    return event;
}

Argb CalendarEvent::colour() const
{
    return colourFromHex(colourHex, defaultEventColour);
}

} // namespace orvel
