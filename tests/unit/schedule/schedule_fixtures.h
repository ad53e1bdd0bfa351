// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/calendar_event.h"
#include "models/schedule/task_window.h"
#include "models/todo.h"

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <ostream>

// Readable failures for the Qt values the schedule tests compare.
inline void PrintTo(const QDateTime& t, std::ostream* os)
{
    *os << (t.isValid() ? qPrintable(t.toString(Qt::ISODateWithMs)) : "invalid") << " (offset "
        << t.offsetFromUtc() << ")";
}

// Stands in the global namespace, where QString lives, so that GoogleTest finds it by
// argument-dependent lookup.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << qPrintable(s) << '"';
}

namespace orvel {

// Sits in orvel beside TaskWindow for the same lookup. The qualified calls name the global
// QDateTime printer.
inline void PrintTo(const TaskWindow& w, std::ostream* os)
{
    *os << "{";
    ::PrintTo(w.start, os);
    *os << " to ";
    ::PrintTo(w.deadline, os);
    *os << ", " << w.minutes << " min" << (w.timeAssumed ? ", time assumed" : "")
        << (w.estimateAssumed ? ", estimate assumed" : "") << "}";
}

namespace test {

// A local wall-clock moment (the tests run in Europe/Berlin).
inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // Resolved in the zone of the process, so the offsets the tests expect hold only under the
    // Berlin zone.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

// With the defaults the task is open and has no time or estimate, which makes windowFor assume
// both. An invalid QDate still fills the optional, unlike std::nullopt.
inline Todo task(std::int64_t id, std::optional<QDate> due, std::optional<QString> time = std::nullopt,
                 std::optional<int> estimate = std::nullopt, bool completed = false)
{
    Todo t;
    t.id = id;
    t.title = QStringLiteral("task %1").arg(id);
    t.dueDate = due;
    t.dueTime = time;
    t.estimatedMinutes = estimate;
    t.completed = completed;
    return t;
}

inline CalendarEvent event(const QString& summary, const QDateTime& start, const QDateTime& end)
{
    CalendarEvent e;
    e.summary = summary;
    e.startsAt = start;
    e.endsAt = end;
    return e;
}

inline QString hhmm(const QDateTime& t)
{
    // Drops seconds and the UTC offset, so both passes of a repeated hour read alike; tests that
    // care compare offsetFromUtc as well.
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace test
} // namespace orvel
