// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/calendar_event.h"
#include "models/schedule/task_window.h"
#include "models/shared_record.h"
#include "models/todo.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace orvel {

// One task or one event placed on a day, over its window. Exactly one of todo and event is
// set; both share the record of the list the plan was made from rather than copy it. lane
// and lanes are its position within its overlap cluster: it takes the width of one lane out
// of lanes.
struct PlacedTask {
    SharedRecord<Todo> todo;
    SharedRecord<CalendarEvent> event;
    TaskWindow window;
    int lane = 0;
    int lanes = 1;

    bool operator==(const PlacedTask&) const = default;
};

// One shown day: timed items packed into lanes and ordered by start, then deadline; tasks
// without a due time in allDay, open ones first.
struct DayPlan {
    QDateTime date; // local midnight at the start of the day
    QList<PlacedTask> timed;
    QList<PlacedTask> allDay;

    [[nodiscard]] bool isWeekend() const;

    bool operator==(const DayPlan&) const = default;
};

// A run of days with their tasks and events, and what is running now.
struct WeekPlan {
    QList<DayPlan> days;   // the shown days in date order
    QList<Todo> undated;   // open tasks without a due date, in input order
    int dueCount = 0;      // open tasks due in the planned range, hidden days included
    std::optional<PlacedTask> now; // the running item with the earliest deadline
    int alsoNow = 0;       // other running items

    // The date of the first and of the last shown day (not the day after it).
    [[nodiscard]] QDateTime first() const;
    [[nodiscard]] QDateTime end() const;

    bool operator==(const WeekPlan&) const = default;
};

// The local midnight of the first day of the week holding date; weekStartsOn runs from
// 1 (Monday) to 7 (Sunday).
[[nodiscard]] QDateTime weekStartFor(const QDateTime& date, int weekStartsOn);

// Plans dayCount days from the local midnight of firstDay. Without showWeekend a run of two
// or more days leaves out Saturdays and Sundays, whose tasks still count in dueCount. Each
// task lands on the day of its due date, each event on the day its end falls on; an item
// running at now is a candidate for WeekPlan::now even when it lies outside the range.
[[nodiscard]] WeekPlan buildWeek(const QList<Todo>& todos, const QDateTime& firstDay,
                                 const QList<CalendarEvent>& events, const QDateTime& now, int dayCount,
                                 bool showWeekend);

// One day's timed items ordered by start, then deadline (ties keep their order), with lane
// and lanes assigned per overlap cluster. Items that only touch are not in one cluster.
[[nodiscard]] QList<PlacedTask> packDay(QList<PlacedTask> items);

} // namespace orvel
