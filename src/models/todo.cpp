// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/todo.h"

#include "models/iso_time.h"
#include "models/json_read.h"

#include <limits>

namespace orvel {

namespace {

constexpr Argb noGroupColour = 0xFF94A3B8;

// An optional sign and ASCII digits that fit an int; anything else is not an integer.
std::optional<int> readInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Catches both empty text and a lone sign, which would otherwise come out as 0.
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Tested after each digit, so value is within int range before the next multiplication by
        // ten and the 64-bit arithmetic cannot overflow, however long the text.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

// Either half is absent when it does not read as an integer, the minute also when there is no
// colon. Values are not limited to a clock's range: 25 or -1 passes through.
struct TimePieces {
    std::optional<int> hour;
    std::optional<int> minute;
};

int digit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9' ? u - u'0' : -1;
}

TimePieces splitTime(const QString& dueTime)
{
    // Planning reads the due time of every task: take "HH:MM" and "HH:MM:..." directly.
    if (dueTime.size() >= 5 && dueTime[2] == QLatin1Char(':')
        && (dueTime.size() == 5 || dueTime[5] == QLatin1Char(':'))) {
        const int h1 = digit(dueTime[0]);
        const int h2 = digit(dueTime[1]);
        const int m1 = digit(dueTime[3]);
        const int m2 = digit(dueTime[4]);
        // digit gives -1 for a non-digit, which makes the whole OR negative, so one bad character
        // sends the text on to the general parsing below.
        if ((h1 | h2 | m1 | m2) >= 0)
            return {h1 * 10 + h2, m1 * 10 + m2};
    }
    const qsizetype firstColon = dueTime.indexOf(QLatin1Char(':'));
    if (firstColon < 0)
        return {readInteger(dueTime), std::nullopt};
    // A second colon ends the minute: "9:05:30" gives 9 and 5, and the seconds are ignored.
    const qsizetype secondColon = dueTime.indexOf(QLatin1Char(':'), firstColon + 1);
    const QStringView rest = QStringView(dueTime).mid(firstColon + 1);
    return {readInteger(QStringView(dueTime).left(firstColon)),
            readInteger(secondColon < 0 ? rest : rest.left(secondColon - firstColon - 1))};
}

// Rounds towards minus infinity, where C++ division rounds towards zero: -30 over 1440 gives -1
// here, not 0.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

Todo Todo::fromJson(const boost::json::value& json)
{
    const RecordReader reader(json, "Todo");
    Todo todo;
    todo.id = reader.requiredInt64("id");
    todo.title = reader.requiredText("title");
    if (auto notes = reader.optionalText("notes"))
        todo.notes = *std::move(notes);
    todo.category = reader.optionalInt64("category");
    todo.categoryName = reader.optionalText("category_name");
    todo.categoryColor = reader.optionalText("category_color");
    // Assigned only when present, so that the default priority of 2 survives a record without one.
    if (const auto priority = reader.optionalInt("priority"))
        todo.priority = *priority;
    if (auto label = reader.optionalText("priority_label"))
        todo.priorityLabel = *std::move(label);
    todo.dueDate = reader.lenientDay("due_date");
    todo.dueTime = reader.optionalText("due_time");
    // Empty text becomes "no due time", so the methods below need only test the optional.
    if (todo.dueTime && todo.dueTime->isEmpty())
        todo.dueTime.reset();
    todo.completed = reader.optionalFlag("completed").value_or(false);
    todo.autoComplete = reader.optionalFlag("auto_complete").value_or(false);
    todo.estimatedMinutes = reader.optionalInt("estimated_minutes");
    if (auto access = reader.optionalText("access"))
        todo.access = *std::move(access);
    todo.isShared = reader.optionalFlag("is_shared").value_or(false);
    todo.ownerName = reader.optionalText("owner_name");
    todo.reminders = reader.list<Reminder>("reminders");
    todo.attachments = reader.list<Attachment>("attachments");
    return todo;
}

bool Todo::canEdit() const
{
    return access == QLatin1String("owner") || access == QLatin1String("write");
}

bool Todo::isMine() const
{
    return access == QLatin1String("owner");
}

std::optional<QDateTime> Todo::dueAt() const
{
    if (!dueDate || !dueTime)
        return std::nullopt;
    const TimePieces pieces = splitTime(*dueTime);
    // Hours or minutes beyond one day carry into the next (or previous) days.
    const std::int64_t total = std::int64_t{pieces.hour.value_or(0)} * 60 + pieces.minute.value_or(0);
    // Flooring keeps minuteOfDay within 0 to 1439, as QTime needs. "25:30" is 1530 minutes: one
    // day on, minute 90, 01:30. "-1:30" is -60 + 30 = -30: one day back, minute 1410, 23:30.
    const std::int64_t days = floorDiv(total, 24 * 60);
    const auto minuteOfDay = static_cast<int>(total - days * 24 * 60);
    const QDate day = dueDate->addDays(days);
    // Covers a dueDate that was invalid to begin with as well as a shift past the dates QDate can
    // hold.
    if (!day.isValid())
        return std::nullopt;
    return localDateTime(day, QTime(minuteOfDay / 60, minuteOfDay % 60));
}

std::optional<std::pair<int, int>> Todo::dueTimeParts() const
{
    if (!dueTime)
        return std::nullopt;
    const TimePieces pieces = splitTime(*dueTime);
    if (!pieces.hour)
        return std::nullopt;
    return std::pair{*pieces.hour, pieces.minute.value_or(0)};
}

std::optional<QString> Todo::dueTimeLabel() const
{
    if (!dueTime)
        return std::nullopt;
    return dueTime->left(5);
}

Argb Todo::categoryColorValue() const
{
    return categoryColor ? colourFromHex(*categoryColor, noGroupColour) : noGroupColour;
}

Todo Todo::copyWith(bool completedNow) const
{
    Todo copy = *this;
    copy.completed = completedNow;
    return copy;
}

} // namespace orvel
