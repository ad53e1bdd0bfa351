// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

// Helpers shared by the scheduling functions; not for use outside models/schedule.

#include "models/schedule/local_time_cache.h"
#include "models/schedule/task_window.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace orvel::schedule_internal {

inline constexpr int assumedHour = 17;
inline constexpr int assumedMinutes = 30;

// A window held as instants, so that planning compares integers and makes local
// date-times only for what it returns.
struct Span {
    std::int64_t start = 0;
    std::int64_t deadline = 0;
    int minutes = 0;
    bool timeAssumed = false;
    bool estimateAssumed = false;

    [[nodiscard]] bool contains(std::int64_t t) const { return start <= t && t < deadline; }
};

// The window length of a task: its estimate, 30 without one, never below 0.
[[nodiscard]] inline int windowMinutes(const Todo& todo)
{
    return todo.estimatedMinutes ? std::max(0, *todo.estimatedMinutes) : assumedMinutes;
}

// The span of a task with a due date; dueMinute is dueMinuteOfDay(todo).
[[nodiscard]] inline Span spanFor(const Todo& todo, std::optional<int> dueMinute, LocalTimeCache& clock)
{
    Span s;
    s.timeAssumed = !dueMinute.has_value();
    s.estimateAssumed = !todo.estimatedMinutes.has_value();
    s.minutes = windowMinutes(todo);
    s.deadline = clock.instantAt(*todo.dueDate, dueMinute.value_or(assumedHour * 60));
    s.start = s.deadline - std::int64_t(s.minutes) * LocalTimeCache::msPerMinute;
    return s;
}

[[nodiscard]] inline TaskWindow windowOf(const Span& s, LocalTimeCache& clock)
{
    return TaskWindow{clock.localAt(s.start), clock.localAt(s.deadline), s.minutes, s.timeAssumed,
                      s.estimateAssumed};
}

// False when the window of a task due on dueDay (a Julian day) with the given length can
// neither end after `after` nor start by `by`, judged from the calendar alone. Lets a scan
// over many tasks skip the exact conversion for nearly all of them.
[[nodiscard]] inline bool mayOverlap(std::int64_t dueDay, int minutes, std::int64_t afterDay, std::int64_t byDay)
{
    // A deadline lies before the midnight after its day, so one due before afterDay has passed.
    if (dueDay < afterDay)
        return false;
    // Local offsets lie within 26 hours of each other, so whole days ahead shrink by no more.
    const std::int64_t daysAhead = dueDay - byDay - 1;
    return daysAhead <= 0 || std::int64_t(minutes) > daysAhead * 1440 - 26 * 60;
}

} // namespace orvel::schedule_internal
