// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"

#include <QDateTime>

#include <optional>

namespace orvel {

// The span just before a deadline in which work on a task (or an event) takes place.
// start and deadline are local date-times; start is deadline minus exactly minutes.
struct TaskWindow {
    QDateTime start;
    QDateTime deadline;
    int minutes = 0;
    bool timeAssumed = false;     // no due time, so 17:00 was taken
    bool estimateAssumed = false; // no estimate, so 30 minutes were taken

    // start <= t < deadline.
    [[nodiscard]] bool contains(const QDateTime& t) const;
    // Whole minutes from t to the deadline, truncated; 0 at or after the deadline.
    [[nodiscard]] int minutesLeft(const QDateTime& t) const;

    bool operator==(const TaskWindow&) const = default;
};

// The minute of the day a task is due (hour * 60 + minute), or none when it has no due time
// or its time names no time of day (hour outside 0..23, minute outside 0..59).
[[nodiscard]] std::optional<int> dueMinuteOfDay(const Todo& todo);

// The window of a dated task: its estimate (or 30 minutes) ending at its due time (or 17:00)
// on its due date. None without a due date; completed tasks have windows too.
[[nodiscard]] std::optional<TaskWindow> windowFor(const Todo& todo);

// The moment from which an open dated task is late: its due time, or the midnight after its
// due date when it has no due time. None for completed and undated tasks.
[[nodiscard]] std::optional<QDateTime> lateAfter(const Todo& todo);

// The one test for lateness.
[[nodiscard]] bool isLate(const Todo& todo, const QDateTime& now);

} // namespace orvel
