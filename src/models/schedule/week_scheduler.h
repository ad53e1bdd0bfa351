// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/calendar_event.h"
#include "models/schedule/task_window.h"
#include "models/todo.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

// The hours of a shown day in which work is placed, as minutes of the local day
// (start inclusive, end exclusive); valid when 0 <= start < end <= 1439.
struct WorkingHours {
    int start = 9 * 60;
    int end = 17 * 60;

    [[nodiscard]] bool isValid() const { return start >= 0 && start < end && end <= 23 * 60 + 59; }
    bool operator==(const WorkingHours&) const = default;
};

// Reads "HH:MM-HH:MM"; none when either time does not read or the span is empty.
[[nodiscard]] std::optional<WorkingHours> parseWorkingHours(const QString& text);
[[nodiscard]] QString workingHoursText(const WorkingHours& hours);

// What the planner plans: the days shown from the local midnight of firstDay, their tasks
// and events, and the user's working hours and the gap kept between blocks.
struct ScheduleInput {
    QList<Todo> todos;
    QList<CalendarEvent> events;
    QDateTime firstDay;
    int dayCount = 7;
    bool showWeekend = true;
    QDateTime now;
    WorkingHours hours;
    int gapMinutes = 0;
};

// One proposed change: a dated task moved earlier, or an undated task given its first date.
struct ScheduleMove {
    enum class Kind { earlier, scheduled };

    Todo todo;
    Kind kind = Kind::earlier;
    std::optional<TaskWindow> from; // none for a scheduled task
    TaskWindow to;                  // its deadline is the new due date and time

    bool operator==(const ScheduleMove&) const = default;
};

struct UnplacedTask {
    enum class Reason { beforeDeadline, inRange };

    Todo todo;
    Reason reason = Reason::beforeDeadline;

    bool operator==(const UnplacedTask&) const = default;
};

struct ScheduleProposal {
    QList<ScheduleMove> moves;     // by new start, then task id
    QList<UnplacedTask> unplaced;  // tasks that did not fit by deadline, then undated ones

    [[nodiscard]] int earlierCount() const;
    [[nodiscard]] int scheduledCount() const;
    [[nodiscard]] bool isEmpty() const { return moves.isEmpty() && unplaced.isEmpty(); }

    bool operator==(const ScheduleProposal&) const = default;
};

// One line that sums a proposal up: "Moves 4 tasks earlier · schedules 3 undated tasks ·
// 1 cannot fit before its deadline"; parts with nothing in them are left out.
[[nodiscard]] QString proposalSummary(const ScheduleProposal& proposal);

// "no free time before its deadline" / "no free time in this range".
[[nodiscard]] QString unplacedReasonText(UnplacedTask::Reason reason);

// Proposes when the work of the shown days happens. Blocks of open timed tasks the user may
// edit that have not started yet move when they overlap another open block or an event (or
// come within the gap of one) or leave the working hours: latest deadline first, each to the
// latest free place that ends by its deadline, starts no earlier than now and lies inside one
// shown day's working hours; of two overlapping blocks the one with the earlier deadline gives
// way. A task that finds no place stays where it is and is reported. Then the open undated
// tasks the user may edit take the earliest free places from now, highest priority first,
// then in list order.
// Done tasks take no time; read-only and started blocks, and tasks without a due time (the
// all-day strip), stay as they are. Deterministic; planning the result again moves nothing,
// except on a week with far more work than working time, where it may move a few more blocks
// earlier.
[[nodiscard]] ScheduleProposal planSchedule(const ScheduleInput& input);

// The due date and the due time ("HH:MM") a move gives its task: its new deadline in local time.
[[nodiscard]] QDate moveDueDate(const ScheduleMove& move);
[[nodiscard]] QString moveDueTime(const ScheduleMove& move);

} // namespace orvel
