// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/week_scheduler.h"

#include "schedule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace orvel;
using namespace orvel::test;

namespace {

// The planned week: Monday 2 June 2025 to Sunday 8 June.
const QDate monday(2025, 6, 2);

// The time is the end of the block, not its start: timed(1, 1, "12:00", 60) takes up Tuesday 11:00
// to 12:00.
Todo timed(std::int64_t id, int dayOffset, const char* time, std::optional<int> estimate)
{
    return task(id, monday.addDays(dayOffset), QString::fromLatin1(time), estimate);
}

// Without a third argument the task lasts an hour; a case about a missing estimate has to pass
// std::nullopt itself.
Todo undated(std::int64_t id, int priority, std::optional<int> estimate = 60)
{
    Todo t = task(id, std::nullopt, std::nullopt, estimate);
    t.priority = priority;
    return t;
}

// Takes a copy, so it can be wrapped around timed() inside the table.
Todo readOnly(Todo t)
{
    t.access = QStringLiteral("read");
    return t;
}

// One move in the order the planner has to return it. The times are text, so a failure shows both
// sides in readable form.
struct Expected {
    std::int64_t id;
    ScheduleMove::Kind kind;
    const char* start; // "yyyy-MM-dd HH:mm"
    const char* end;
};

struct Missing {
    std::int64_t id;
    UnplacedTask::Reason reason;
};

// The table fills this by position: the three numbers after the clock are dayCount, dayOffset and
// gap. Moving a field without changing the rows would swap their meaning without a compile error,
// since all three are ints.
struct Case {
    const char* name;
    QList<Todo> todos;
    QList<CalendarEvent> events;
    QDateTime now;
    int dayCount = 7;
    // Days from Monday to the start of the range; 4 with a dayCount of 1 plans Friday alone.
    int dayOffset = 0;
    int gap = 0;
    QList<Expected> moves;
    QList<Missing> unplaced;
};

constexpr auto earlier = ScheduleMove::Kind::earlier;
constexpr auto scheduled = ScheduleMove::Kind::scheduled;
constexpr auto beforeDeadline = UnplacedTask::Reason::beforeDeadline;
constexpr auto inRange = UnplacedTask::Reason::inRange;

// Working hours and the weekend setting keep the defaults of ScheduleInput. The expected times
// count on a day from 09:00 to 17:00, so a change of those defaults shows up here.
ScheduleInput inputOf(const Case& c)
{
    ScheduleInput in;
    in.todos = c.todos;
    in.events = c.events;
    const QDate first = monday.addDays(c.dayOffset);
    in.firstDay = at(first.year(), first.month(), first.day());
    in.dayCount = c.dayCount;
    in.now = c.now;
    in.gapMinutes = c.gap;
    return in;
}

// Fixed weeks with results worked out by hand, one rule to a row. The order of moves and of
// unplaced tasks is checked too, so a planner that finds the same times in another order fails.
TEST(PlanSchedule, HandCases)
{
    // In the gap row the call starts at 11:00, so task 1 must end by 10:45 and starts at 09:45;
    // task 2 must then end by 09:30 and starts at 09:00. Two rows share a task of 120 minutes due
    // at 10:00 that finds no room. It blocks task 2 when that is due earlier, at 09:45, but not
    // when it is due later, at 11:00.
    const Case cases[] = {
        {"two overlapping tasks: the later deadline keeps its place, the other moves before it",
         {timed(1, 1, "12:00", 60), timed(2, 1, "11:30", 60)},
         {},
         at(2025, 6, 2, 8),
         7, 0, 0,
         {{2, earlier, "2025-06-03 10:00", "2025-06-03 11:00"}},
         {}},
        {"a task behind a meeting goes just before it",
         {timed(1, 1, "15:00", 60)},
         {event(QStringLiteral("Meeting"), at(2025, 6, 3, 14), at(2025, 6, 3, 15))},
         at(2025, 6, 2, 8),
         7, 0, 0,
         {{1, earlier, "2025-06-03 13:00", "2025-06-03 14:00"}},
         {}},
        {"a deadline before working hours moves to the end of the day before",
         {timed(1, 2, "08:00", 60)},
         {},
         at(2025, 6, 2, 8),
         7, 0, 0,
         {{1, earlier, "2025-06-03 16:00", "2025-06-03 17:00"}},
         {}},
        {"a deadline before working hours with no working time left before it cannot fit",
         {timed(1, 2, "08:00", 60)},
         {},
         at(2025, 6, 3, 16, 30),
         7, 0, 0,
         {},
         {{1, beforeDeadline}}},
        {"an undated high-priority task takes the last free hour from a low one listed first",
         {undated(1, 1), undated(2, 3)},
         {},
         at(2025, 6, 6, 16),
         1, 4, 0,
         {{2, scheduled, "2025-06-06 16:00", "2025-06-06 17:00"}},
         {{1, inRange}}},
        {"undated work goes around events from now, in whole minutes, 30 minutes without estimate",
         {undated(1, 2, std::nullopt), undated(2, 2, 45)},
         {event(QStringLiteral("Stand-up"), at(2025, 6, 2, 9, 10, 30), at(2025, 6, 2, 9, 40))},
         at(2025, 6, 2, 8, 59, 20),
         7, 0, 0,
         {{1, scheduled, "2025-06-02 09:40", "2025-06-02 10:10"}, {2, scheduled, "2025-06-02 10:10", "2025-06-02 10:55"}},
         {}},
        {"the gap is kept between blocks and around events",
         {timed(1, 1, "11:00", 60), timed(2, 1, "10:00", 30)},
         {event(QStringLiteral("Call"), at(2025, 6, 3, 11), at(2025, 6, 3, 12))},
         at(2025, 6, 2, 8),
         7, 0, 15,
         {{2, earlier, "2025-06-03 09:00", "2025-06-03 09:30"}, {1, earlier, "2025-06-03 09:45", "2025-06-03 10:45"}},
         {}},
        {"done, read-only and started blocks stay; a read-only block is worked around",
         {task(1, monday.addDays(1), QStringLiteral("10:00"), 60, true), readOnly(timed(2, 1, "10:00", 60)),
          timed(3, 1, "10:30", 60), timed(4, 0, "12:00", 120)},
         {event(QStringLiteral("Lunch"), at(2025, 6, 2, 11), at(2025, 6, 2, 12))},
         at(2025, 6, 2, 10, 30),
         7, 0, 0,
         {{3, earlier, "2025-06-02 16:00", "2025-06-02 17:00"}},
         {}},
        {"a task that cannot fit stays and is reported; one with a later deadline may take its time",
         {timed(1, 1, "10:00", 120), timed(2, 1, "11:00", 60), readOnly(timed(3, 1, "11:30", 60))},
         {},
         at(2025, 6, 2, 16),
         7, 0, 0,
         {{2, earlier, "2025-06-03 09:30", "2025-06-03 10:30"}},
         {{1, beforeDeadline}}},
        {"what is placed after a task that cannot fit keeps clear of it",
         {timed(1, 1, "10:00", 120), timed(2, 1, "09:45", 30)},
         {},
         at(2025, 6, 2, 16, 30),
         7, 0, 0,
         {{2, earlier, "2025-06-02 16:30", "2025-06-02 17:00"}},
         {{1, beforeDeadline}}},
        {"an already planned week proposes nothing",
         {timed(1, 1, "10:00", 60), timed(2, 1, "11:00", 60), task(3, monday.addDays(1), std::nullopt, 600)},
         {event(QStringLiteral("Meeting"), at(2025, 6, 3, 11), at(2025, 6, 3, 12, 0))},
         at(2025, 6, 2, 8),
         7, 0, 0,
         {},
         {}},
    };
    for (const Case& c : cases) {
        // Names the row in every failure message, as all rows run through the same lines.
        SCOPED_TRACE(c.name);
        const ScheduleProposal proposal = planSchedule(inputOf(c));
        QList<Expected> want = c.moves;
        QList<Missing> missing = c.unplaced;
        // Stops before the loop if the counts differ, because the loop indexes both lists by the
        // same number.
        ASSERT_EQ(proposal.moves.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i) {
            const ScheduleMove& move = proposal.moves[i];
            EXPECT_EQ(move.todo.id, want[i].id);
            EXPECT_EQ(move.kind, want[i].kind);
            EXPECT_EQ(hhmm(move.to.start), QString::fromLatin1(want[i].start));
            EXPECT_EQ(hhmm(move.to.deadline), QString::fromLatin1(want[i].end));
            // An old window belongs to a task that is brought forward; a task without a date has
            // none to report.
            EXPECT_EQ(move.from.has_value(), want[i].kind == earlier);
        }
        ASSERT_EQ(proposal.unplaced.size(), missing.size());
        for (qsizetype i = 0; i < missing.size(); ++i) {
            EXPECT_EQ(proposal.unplaced[i].todo.id, missing[i].id);
            // The reason depends on the task: one with a deadline had no room before it, one
            // without had none in the whole range.
            EXPECT_EQ(proposal.unplaced[i].reason, missing[i].reason);
        }
    }
}

} // namespace
