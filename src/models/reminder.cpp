// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/reminder.h"

#include "models/json_read.h"

namespace orvel {

Reminder Reminder::fromJson(const boost::json::value& json)
{
    const RecordReader reader(json, "Reminder");
    Reminder reminder;
    reminder.id = reader.requiredInt64("id");
    reminder.remindAt = reader.requiredDateTime("remind_at").toLocalTime();
    return reminder;
}

QString Reminder::labelFor(int index, int count)
{
    if (std::int64_t{index} >= std::int64_t{count} - 1)
        return QStringLiteral("Final reminder");
    const std::int64_t n = std::int64_t{index} + 1;
    const std::int64_t lastTwo = ((n % 100) + 100) % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (lastTwo % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(n) + QLatin1String(suffix) + QLatin1String(" reminder");
}

} // namespace orvel
