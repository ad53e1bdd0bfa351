// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/user.h"

#include "models/json_read.h"

namespace orvel {

User User::fromJson(const boost::json::value& json)
{
    const RecordReader reader(json, "User");
    User user;
    reader.checkRequiredInt("id");
    user.email = reader.optionalText("email").value_or(QString());
    user.username = reader.optionalText("username").value_or(QString());
    user.name = reader.optionalText("name").value_or(QString());
    // The wire counts 0 (Monday) to 6 (Sunday). A day outside that would throw every week
    // layout off, so it falls back to Monday like a missing one.
    const int wireDay = reader.optionalInt("week_starts_on").value_or(0);
    user.weekStartsOn = wireDay >= 0 && wireDay <= 6 ? wireDay + 1 : 1;
    user.showWeekend = reader.optionalFlag("show_weekend").value_or(false);
    return user;
}

QString User::displayName() const
{
    if (!name.isEmpty())
        return name;
    if (!username.isEmpty())
        return username;
    return email;
}

namespace {

// The position after the first count code points of text (or its end).
qsizetype afterCodePoints(QStringView text, qsizetype count)
{
    qsizetype pos = 0;
    while (count > 0 && pos < text.size()) {
        const bool pair = text[pos].isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate();
        pos += pair ? 2 : 1;
        --count;
    }
    return pos;
}

} // namespace

QString User::initials() const
{
    // Counted in code points so that a letter outside the basic plane is never cut in half.
    const QString display = displayName();
    const bool shortName = afterCodePoints(display, 1) == display.size();
    const QString trimmed = display.trimmed();
    return trimmed.left(afterCodePoints(trimmed, shortName ? 1 : 2)).toUpper();
}

} // namespace orvel
