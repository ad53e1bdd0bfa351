// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/task_window.h"
#include "models/todo.h"

#include <QDateTime>
#include <QList>

namespace orvel {

// One stretch of time with one task in front: the open window with the earliest deadline.
struct NowSlice {
    QDateTime from;  // inclusive
    QDateTime until; // exclusive
    Todo todo;
    TaskWindow window;
    int others = 0; // other windows open at `from`

    bool operator==(const NowSlice&) const = default;
};

// What runs over the next 18 hours from now, at most 24 slices in time order. Stretches in
// which no open task's window is open make no slice, so slices need not touch.
[[nodiscard]] QList<NowSlice> nowSlices(const QList<Todo>& todos, const QDateTime& now);

// Open tasks due on a day from `from` (inclusive) to the local midnight span calendar days
// after it (exclusive); the due date alone counts, never the due time.
[[nodiscard]] int countDeadlines(const QList<Todo>& todos, const QDateTime& from, int span = 7);

} // namespace orvel
