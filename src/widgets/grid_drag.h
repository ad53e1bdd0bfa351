// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"
#include "services/todo_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace orvel {

class TodoProvider;

// The rules of a drag on the planner grid that do not depend on a widget: how the body scrolls
// while the pointer rests at its top or bottom edge, the readout shown beside the pointer, the
// notice after a change and the change that takes it back.

inline constexpr int edgeScrollZone = 36;     // px at the body's top and bottom edges
inline constexpr int edgeScrollTickMs = 16;   // one step of the scrolling
inline constexpr int edgeScrollRestTicks = 22; // about 350 ms of rest in the zone before it starts
inline constexpr double edgeScrollStartSpeed = 30; // px/s when it starts, at the very edge
inline constexpr double edgeScrollMaxSpeed = 600;  // px/s, reached after about three seconds

// The px the body scrolls on the tick-th tick (from 0) since the pointer came to the edge zone,
// depth px into it (1 at its inner border, edgeScrollZone at the edge itself). Nothing during the
// rest; afterwards a slow start that speeds up gently, and a shallow pointer goes slower.
[[nodiscard]] double edgeScrollStep(int tick, int depth);
// The px ticks steps scroll in all, for the same depth.
[[nodiscard]] double edgeScrollTravel(int ticks, int depth);

// What the pointer's readout says while a block is moved or a chip carried ("14:00 - 15:00"),
// and while an edge is stretched, with the new length ("14:00 - 15:30 · 1h 30m").
[[nodiscard]] QString dragReadout(double fromMinute, double toMinute, bool stretching);

// The notice after a change from the grid: "Moved to Thu 14:00", start being the new start of
// the block; "Moved to Thu" when the task has no time.
[[nodiscard]] QString movedNotice(const QDateTime& start, bool timed = true);

// Whether the local clocks skip minuteOfDay (0..1439) on date, as they do for an hour when summer
// time begins; the first skipped hour of date, if any.
[[nodiscard]] bool clocksSkip(QDate date, int minuteOfDay);
[[nodiscard]] std::optional<int> skippedHour(QDate date);
// "That time does not exist on Sun 28 Mar: the clocks go forward".
[[nodiscard]] QString skippedTimeNotice(QDate date);

// The change that gives a task back the due date, due time, estimate and reminders it had
// before: what is missing now is cleared.
[[nodiscard]] TodoChanges restoreChanges(const Todo& before);
// Sends changes for the task through the provider's edit call.
QCoro::Task<> editSchedule(TodoProvider* todos, std::int64_t id, TodoChanges changes);

} // namespace orvel
