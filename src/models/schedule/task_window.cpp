// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/task_window.h"

#include "models/schedule/schedule_internal.h"

#include <limits>

namespace orvel {

using namespace schedule_internal;

bool TaskWindow::contains(const QDateTime& t) const
{
    // QDateTime compares instants, and local values with the same offset without converting,
    // which keeps this cheap for views that ask it of every block on every paint.
    return t.isValid() && start.isValid() && deadline.isValid() && start <= t && t < deadline;
}

int TaskWindow::minutesLeft(const QDateTime& t) const
{
    if (!t.isValid() || !deadline.isValid())
        return 0;
    const auto left = (deadline.toMSecsSinceEpoch() - t.toMSecsSinceEpoch()) / LocalTimeCache::msPerMinute;
    if (left <= 0)
        return 0;
    return left > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(left);
}

std::optional<int> dueMinuteOfDay(const Todo& todo)
{
    const auto parts = todo.dueTimeParts();
    if (!parts)
        return std::nullopt;
    const auto [hour, minute] = *parts;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

std::optional<TaskWindow> windowFor(const Todo& todo)
{
    if (!todo.dueDate || !todo.dueDate->isValid())
        return std::nullopt;
    LocalTimeCache clock;
    return windowOf(spanFor(todo, dueMinuteOfDay(todo), clock), clock);
}

std::optional<QDateTime> lateAfter(const Todo& todo)
{
    if (!todo.dueDate || !todo.dueDate->isValid() || todo.completed)
        return std::nullopt;
    LocalTimeCache clock;
    if (const auto minute = dueMinuteOfDay(todo))
        return clock.localAt(clock.instantAt(*todo.dueDate, *minute));
    return clock.localAt(clock.midnight(todo.dueDate->addDays(1)));
}

bool isLate(const Todo& todo, const QDateTime& now)
{
    if (!todo.dueDate || !todo.dueDate->isValid() || todo.completed || !now.isValid())
        return false;
    // Rows call this on every paint: decide by the calendar unless now falls on the late day.
    const auto minute = dueMinuteOfDay(todo);
    const QDate lateDay = minute ? *todo.dueDate : todo.dueDate->addDays(1);
    const QDate today = LocalTimeCache::localDate(now);
    if (today != lateDay)
        return today > lateDay;
    if (!minute)
        return true;
    LocalTimeCache clock;
    return clock.instantOf(now) >= clock.instantAt(lateDay, *minute);
}

} // namespace orvel
