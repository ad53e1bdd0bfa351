// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/week_plan.h"

#include "schedule_fixtures.h"

#include "models/schedule/local_time_cache.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <random>
#include <vector>

using namespace orvel;
using namespace orvel::test;

namespace {

const QDate mon(2025, 6, 2);
const QDate wed(2025, 6, 4);
const QDate thu(2025, 6, 5);
const QDate sat(2025, 6, 7);
// Monday at midnight, so in a full week plan.days[2] is Wednesday, [3] Thursday, [5] Saturday and
// [6] Sunday. The tests below use these indexes directly.
const QDateTime week = at(2025, 6, 2);
// The usual current time, in the middle of the shown week, so that items around Wednesday midday
// can be running.
const QDateTime noon = at(2025, 6, 4, 12, 0);

// Reduces a list to its ids in the order it holds them, so one comparison checks both membership
// and order. Events, which have no task id, come out as -1.
std::vector<std::int64_t> ids(const QList<PlacedTask>& items)
{
    std::vector<std::int64_t> out;
    for (const auto& item : items)
        out.push_back(item.todo ? item.todo->id : -1);
    return out;
}

// Builds an item whose task agrees with its window: 09:00 to 10:30 gives a task due at 10:30 with
// an estimate of 90 minutes. Lane 0 of 1 is just a starting value; the packing tests check what
// packDay makes of it.
PlacedTask placed(std::int64_t id, const QDateTime& start, const QDateTime& deadline)
{
    Todo todo = task(id, deadline.date(), deadline.toString(QStringLiteral("HH:mm")),
                     int(start.secsTo(deadline) / 60));
    return PlacedTask{todo, std::nullopt, TaskWindow{start, deadline, todo.estimatedMinutes.value(), false, false}, 0,
                      1};
}

TEST(WeekStartFor, GoesBackToTheFirstDayOfTheWeek)
{
    struct Case {
        QDateTime date;
        // Weekdays are numbered as Qt does, from 1 for Monday to 7 for Sunday.
        int weekStartsOn;
        QDateTime start;
    };
    // The expected start lies (weekday - weekStartsOn + 7) % 7 days back. Thursday 5 June with
    // weeks from Saturday gives (4 - 6 + 7) % 7 = 5 days, hence 31 May. The UTC row is Sunday by
    // its own clock but already Monday locally, so the conversion has to come before the weekday
    // is read.
    const Case cases[] = {
        {at(2025, 6, 4, 15, 45), 1, at(2025, 6, 2)}, // Wednesday, Monday weeks
        {at(2025, 6, 4, 15, 45), 7, at(2025, 6, 1)}, // Wednesday, Sunday weeks
        {at(2025, 6, 2, 9, 0), 1, at(2025, 6, 2)},   // a Monday is its own start, at midnight
        {at(2025, 6, 8, 23, 0), 1, at(2025, 6, 2)},  // Sunday ends a Monday week
        {at(2025, 6, 8, 23, 0), 7, at(2025, 6, 8)},  // and starts a Sunday week
        {at(2025, 6, 5, 12, 0), 6, at(2025, 5, 31)}, // any weekday works
        {QDateTime(QDate(2025, 6, 1), QTime(23, 30), Qt::UTC), 1, at(2025, 6, 2)}, // the local day counts
        {at(2025, 3, 31, 8, 0), 7, at(2025, 3, 30)}, // a Sunday of 23 hours still starts at 00:00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hhmm(c.date).toStdString() + " weeks from " + std::to_string(c.weekStartsOn));
        const QDateTime start = weekStartFor(c.date, c.weekStartsOn);
        EXPECT_EQ(start, c.start);
        // QDateTime compares instants, so a result in UTC could pass the check above. Callers read
        // dates from it, which needs local time.
        EXPECT_EQ(start.timeSpec(), Qt::LocalTime);
    }
}

TEST(BuildWeek, EmptyInputsGiveEmptyDays)
{
    struct Case {
        QDateTime first;
        int dayCount;
        bool showWeekend;
        int days;
    };
    // Hiding the weekend takes two days from the week. A single day is still one day, and a count
    // of zero gives a plan without days, on which the rest of the plan must be empty too.
    const Case cases[] = {{week, 7, true, 7}, {week, 7, false, 5}, {week, 1, false, 1}, {week, 0, true, 0}};
    for (const auto& c : cases) {
        const WeekPlan plan = buildWeek({}, c.first, {}, noon, c.dayCount, c.showWeekend);
        EXPECT_EQ(plan.days.size(), c.days);
        for (const auto& day : plan.days) {
            EXPECT_TRUE(day.timed.isEmpty());
            EXPECT_TRUE(day.allDay.isEmpty());
        }
        EXPECT_FALSE(plan.now.has_value());
        EXPECT_EQ(plan.alsoNow, 0);
        EXPECT_EQ(plan.dueCount, 0);
        EXPECT_TRUE(plan.undated.isEmpty());
    }
}

TEST(BuildWeek, WithoutWeekendHidesSaturdayButCountsItsTasks)
{
    const QList<Todo> todos{task(1, sat, QStringLiteral("10:00")), task(2, wed), task(3, std::nullopt)};
    const WeekPlan plan = buildWeek(todos, week, {}, noon, 7, false);
    // Stops the test on a wrong size, before any day is used.
    ASSERT_EQ(plan.days.size(), 5);
    EXPECT_EQ(plan.first(), at(2025, 6, 2));
    // end() is the midnight of the last shown day, not the one after it: Friday 6 June here,
    // Sunday 8 June once the weekend is shown.
    EXPECT_EQ(plan.end(), at(2025, 6, 6));
    for (const auto& day : plan.days)
        EXPECT_FALSE(day.isWeekend());
    // Saturday's task and Wednesday's. The task without a date is listed in undated instead and
    // does not count as due.
    EXPECT_EQ(plan.dueCount, 2);
    EXPECT_EQ(plan.undated.size(), 1);
    EXPECT_EQ(plan.undated.first().id, 3);
    int placedItems = 0;
    for (const auto& day : plan.days)
        placedItems += int(day.timed.size() + day.allDay.size());
    // Just Wednesday's task is drawn; Saturday's must not slip onto a neighbouring day when its
    // own is hidden.
    EXPECT_EQ(placedItems, 1);

    const WeekPlan withWeekend = buildWeek(todos, week, {}, noon, 7, true);
    ASSERT_EQ(withWeekend.days.size(), 7);
    EXPECT_TRUE(withWeekend.days[5].isWeekend());
    EXPECT_EQ(ids(withWeekend.days[5].timed), std::vector<std::int64_t>{1});
    EXPECT_EQ(withWeekend.end(), at(2025, 6, 8));
}

TEST(BuildWeek, ASingleDayIsShownEvenOnASunday)
{
    const QDateTime sunday = at(2025, 6, 8);
    // The weekend is switched off here as well. Applying that to a plan of one day would leave
    // nothing to show, so the setting has no effect on it.
    const WeekPlan plan = buildWeek({task(1, QDate(2025, 6, 8))}, sunday, {}, noon, 1, false);
    ASSERT_EQ(plan.days.size(), 1);
    EXPECT_EQ(plan.days[0].date, sunday);
    EXPECT_TRUE(plan.days[0].isWeekend());
    EXPECT_EQ(ids(plan.days[0].allDay), std::vector<std::int64_t>{1});
}

TEST(BuildWeek, TasksLandOnTheirDueDayTimedOrAllDay)
{
    const QList<Todo> todos{
        task(1, wed, std::nullopt, 60, true), // completed, no time
        task(2, wed, QStringLiteral("09:00")),
        task(3, wed),                         // open, no time
        task(4, std::nullopt, std::nullopt, std::nullopt, true),
        task(5, std::nullopt),
        task(6, wed, QStringLiteral("bad")),  // no usable time
        task(7, QDate(2025, 6, 9), QStringLiteral("09:00")), // next week
        task(8, thu, QStringLiteral("08:00"), 30, true),
        task(9, std::nullopt),
    };
    const WeekPlan plan = buildWeek(todos, week, {}, noon, 7, true);
    const DayPlan& wednesday = plan.days[2];
    EXPECT_EQ(wednesday.date, at(2025, 6, 4));
    EXPECT_EQ(ids(wednesday.timed), std::vector<std::int64_t>{2});
    // Open tasks come first, in the order of the input, and the completed one follows although it
    // heads the list. The unusable time puts task 6 here rather than on the grid.
    EXPECT_EQ(ids(wednesday.allDay), (std::vector<std::int64_t>{3, 6, 1}));
    // Being completed does not take a task with a time off the grid.
    EXPECT_EQ(ids(plan.days[3].timed), std::vector<std::int64_t>{8});
    // Tasks 2, 3 and 6. Tasks 1 and 8 are completed and task 7 is due after the shown range.
    EXPECT_EQ(plan.dueCount, 3);
    // Tasks 5 and 9 in input order. Task 4 has no date either but is completed, so it is left out.
    ASSERT_EQ(plan.undated.size(), 2);
    EXPECT_EQ(plan.undated[0].id, 5);
    EXPECT_EQ(plan.undated[1].id, 9);
    // Items in the all-day row carry the window that windowFor works out for the task, as timed
    // ones do.
    for (const auto& item : wednesday.allDay)
        EXPECT_EQ(item.window, *windowFor(*item.todo));
}

TEST(BuildWeek, TimedEventsShowOnEveryDayTheyCover)
{
    const QDateTime utcLate(QDate(2025, 6, 4), QTime(22, 30), Qt::UTC); // 00:30 on Thursday here
    struct Case {
        const char* name;
        CalendarEvent event;
        std::vector<int> days; // the shown days (Monday to Friday) it is drawn on
        // Length of the whole event, not of the piece on one day: Monday 09:00 to Wednesday 17:00
        // is 56 hours, or 3360 minutes. It is at least 1, even for 40 seconds or a reversed event.
        // Where days is empty, the value is not checked.
        int minutes;
    };
    const Case cases[] = {
        {"across midnight", event(QStringLiteral("late"), at(2025, 6, 3, 22, 0), at(2025, 6, 4, 1, 30)), {1, 2}, 210},
        {"given in UTC", event(QStringLiteral("utc"), utcLate.addSecs(-3600), utcLate), {2, 3}, 60},
        {"three days", event(QStringLiteral("fair"), at(2025, 6, 2, 9, 0), at(2025, 6, 4, 17, 0)), {0, 1, 2}, 3360},
        {"ends at midnight, which it does not cover", event(QStringLiteral("eve"), at(2025, 6, 3, 20, 0), at(2025, 6, 4)),
         {1}, 240},
        {"on the hidden Saturday", event(QStringLiteral("sat"), at(2025, 6, 7, 9, 0), at(2025, 6, 7, 10, 0)), {}, 0},
        {"Friday night into the next week", event(QStringLiteral("next"), at(2025, 6, 6, 23, 0), at(2025, 6, 9, 0, 30)),
         {4}, 2970},
        {"from the week before", event(QStringLiteral("edge"), at(2025, 6, 1, 23, 0), at(2025, 6, 2, 1, 0)), {0}, 120},
        {"ends at the first midnight of the range", event(QStringLiteral("sun"), at(2025, 6, 1, 23, 0), week), {}, 0},
        {"ends before it starts", event(QStringLiteral("odd"), at(2025, 6, 4, 10, 0), at(2025, 6, 4, 9, 0)), {2}, 1},
        {"shorter than a minute", event(QStringLiteral("blip"), at(2025, 6, 4, 10, 0), at(2025, 6, 4, 10, 0, 40)),
         {2}, 1},
        {"without times", CalendarEvent{}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The weekend is hidden, so the indexes run from 0 to 4 and the event from Friday night to
        // Monday shows on Friday alone.
        const WeekPlan plan = buildWeek({}, week, {c.event}, noon, 7, false);
        std::vector<int> shownOn;
        for (int d = 0; d < plan.days.size(); ++d) {
            EXPECT_TRUE(plan.days[d].allDay.isEmpty());
            const auto& timed = plan.days[d].timed;
            if (timed.isEmpty())
                continue;
            shownOn.push_back(d);
            // One piece per day: an event that covers several days must not be added twice to the
            // same one.
            ASSERT_EQ(timed.size(), 1);
            const PlacedTask& item = timed[0];
            EXPECT_EQ(item.event, c.event);
            EXPECT_FALSE(item.todo);
            // Every piece keeps the whole window; the grid cuts it at the day's edges.
            EXPECT_EQ(item.window.start, c.event.startsAt);
            EXPECT_EQ(item.window.deadline, c.event.endsAt);
            // The comparisons above hold for equal instants in any zone, so this is what shows
            // that an event given in UTC was converted to local time.
            EXPECT_EQ(item.window.deadline.timeSpec(), Qt::LocalTime);
            EXPECT_EQ(item.window.minutes, c.minutes);
            EXPECT_FALSE(item.window.timeAssumed || item.window.estimateAssumed);
        }
        EXPECT_EQ(shownOn, c.days);
    }
}

TEST(BuildWeek, AllDayEventsShowInTheAllDayRowOfEachDayTheyCover)
{
    // Takes the ordinary event from the fixture and marks it as lasting whole days, so the cases
    // differ from timed events in nothing but the flag and their dates.
    const auto allDay = [](const QString& summary, const QDateTime& start, const QDateTime& end) {
        CalendarEvent e = event(summary, start, end);
        e.allDay = true;
        return e;
    };
    struct Case {
        const char* name;
        CalendarEvent event;
        std::vector<int> days;
    };
    // The end date is not included: 3 June to 4 June covers Tuesday only, index 1. An event that
    // ends on its start date still gets that day. In the UTC case both ends are at local noon, yet
    // 5 June is left out, because dates decide here and not times of day.
    const Case cases[] = {
        {"one day", allDay(QStringLiteral("holiday"), at(2025, 6, 3), at(2025, 6, 4)), {1}},
        {"three days", allDay(QStringLiteral("conference"), at(2025, 6, 3), at(2025, 6, 6)), {1, 2, 3}},
        {"no end of its own", allDay(QStringLiteral("birthday"), at(2025, 6, 5), at(2025, 6, 5)), {3}},
        {"over the weekend into Monday", allDay(QStringLiteral("trip"), at(2025, 6, 5), at(2025, 6, 10)), {3, 4, 5, 6}},
        {"from the week before", allDay(QStringLiteral("leave"), at(2025, 5, 28), at(2025, 6, 3)), {0}},
        {"given in UTC", allDay(QStringLiteral("utc"), at(2025, 6, 4, 12).toUTC(), at(2025, 6, 5, 12).toUTC()), {2}},
        {"after the week", allDay(QStringLiteral("later"), at(2025, 6, 9), at(2025, 6, 10)), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The task has no time, so it goes to Thursday's all-day row and the grid must stay empty
        // on all days.
        const WeekPlan plan = buildWeek({task(1, thu)}, week, {c.event}, noon, 7, true);
        std::vector<int> shownOn;
        for (int d = 0; d < plan.days.size(); ++d) {
            EXPECT_TRUE(plan.days[d].timed.isEmpty());
            for (const PlacedTask& item : plan.days[d].allDay) {
                if (!item.event)
                    continue;
                shownOn.push_back(d);
                EXPECT_EQ(item.event, c.event);
                EXPECT_TRUE(item.event->allDay);
            }
        }
        EXPECT_EQ(shownOn, c.days);
        // Thursday's task shares the row with the event where it covers Thursday.
        const bool onThursday = std::find(c.days.begin(), c.days.end(), 3) != c.days.end();
        EXPECT_EQ(plan.days[3].allDay.size(), onThursday ? 2 : 1);
        // The three-day conference covers Wednesday noon, so it would be reported as running if
        // whole-day events were treated like timed ones.
        EXPECT_FALSE(plan.now.has_value()) << "a whole day is not a running item";
    }
}

TEST(BuildWeek, ATaskWindowFromTheDayBeforeShowsItsEveningPartThere)
{
    // Due 00:15 on Thursday with 30 minutes: 23:45 to 24:00 on Wednesday, 00:00 to 00:15 on Thursday.
    const Todo late = task(1, thu, QStringLiteral("00:15"), 30);
    // Due Monday 00:30 of the next week with an hour: its evening part is on the shown Sunday.
    const Todo sunday = task(2, QDate(2025, 6, 9), QStringLiteral("00:30"), 60);
    // Three days of work ending Wednesday 10:00: on Sunday the week before, Monday, Tuesday, Wednesday.
    const Todo long_ = task(3, wed, QStringLiteral("10:00"), 3 * 1440);
    const WeekPlan plan = buildWeek({late, sunday, long_}, week, {}, noon, 7, true);
    std::vector<std::vector<std::int64_t>> byDay;
    for (const DayPlan& day : plan.days) {
        byDay.push_back(ids(day.timed));
        for (const PlacedTask& item : day.timed)
            EXPECT_EQ(item.window, *windowFor(*item.todo));
    }
    // Wednesday lists task 3 first because its window began earlier, on Sunday at 10:00. Task 1
    // starts there at 23:45.
    EXPECT_EQ(byDay, (std::vector<std::vector<std::int64_t>>{{3}, {3}, {3, 1}, {1}, {}, {}, {2}}));
    // Tasks 1 and 3 are due within the week. Task 2 shows on Sunday but is due on the Monday
    // after, so it does not add to the count.
    EXPECT_EQ(plan.dueCount, 2) << "the tasks count on the day they are due";
    // Without the weekend the Sunday part is on no shown day.
    const WeekPlan workWeek = buildWeek({late, sunday}, week, {}, noon, 7, false);
    EXPECT_EQ(workWeek.days.size(), 5);
    for (const DayPlan& day : workWeek.days)
        for (const PlacedTask& item : day.timed)
            EXPECT_EQ(item.todo->id, 1);
}

TEST(BuildWeek, NowIsTheRunningItemThatEndsFirst)
{
    const QList<Todo> todos{
        task(1, wed, QStringLiteral("13:00"), 90),                // 11:30 to 13:00
        task(2, wed, QStringLiteral("12:30"), 60),                // 11:30 to 12:30, and tied with the event
        task(3, QDate(2025, 6, 10), QStringLiteral("09:00"), 20000), // next week, open since last week
        task(4, wed, QStringLiteral("12:00"), 60),                // ended exactly at now
        task(5, wed, QStringLiteral("12:45"), 120, true),         // completed tasks run too
    };
    const QList<CalendarEvent> events{
        event(QStringLiteral("call"), at(2025, 6, 4, 12, 0), at(2025, 6, 4, 12, 30)),
        event(QStringLiteral("hidden"), at(2025, 6, 7, 11, 0), at(2025, 6, 7, 12, 0)),
    };
    const WeekPlan plan = buildWeek(todos, week, events, noon, 7, true);
    ASSERT_TRUE(plan.now.has_value());
    ASSERT_TRUE(plan.now->todo);
    // Task 2 and the call both end at 12:30, and the task is the one reported.
    EXPECT_EQ(plan.now->todo->id, 2);
    // Five items run at noon: tasks 1, 2, 3 and 5 and the call. Task 4 does not, as a window
    // excludes its own deadline. Leaving out the one reported as now gives 4.
    EXPECT_EQ(plan.alsoNow, 4);
    // It is the very item that Wednesday shows, lanes included.
    const auto& timed = plan.days[2].timed;
    const auto shown = std::find_if(timed.begin(), timed.end(),
                                    [](const PlacedTask& p) { return p.todo && p.todo->id == 2; });
    ASSERT_NE(shown, timed.end());
    // The whole item is compared, so now has to carry the lane and lane count that packing gave
    // it, not the values from before.
    EXPECT_EQ(*plan.now, *shown);
    // The call, tasks 1, 2 and 5, and the part of task 3's long window that covers Wednesday.
    EXPECT_EQ(plan.now->lanes, 5);

    // Without the tasks the event runs now; an event on a hidden day never does.
    const WeekPlan eventsOnly = buildWeek({}, week, events, at(2025, 6, 7, 11, 30), 7, false);
    EXPECT_FALSE(eventsOnly.now.has_value());
    // The same event list at a time when the call runs, on a shown day: the event becomes now with
    // nothing beside it.
    const WeekPlan call = buildWeek({}, week, events, at(2025, 6, 4, 12, 10), 7, false);
    ASSERT_TRUE(call.now.has_value());
    EXPECT_EQ(call.now->event, events[0]);
    EXPECT_EQ(call.alsoNow, 0);
}

TEST(BuildWeek, ATaskDueOnAHiddenWeekendDayIsStillNowWhileItRuns)
{
    // Due Saturday 10:00 with an hour's work; the week is shown without its weekend.
    const Todo chores = task(1, QDate(2025, 6, 7), QStringLiteral("10:00"), 60);
    // The window is 09:00 to 10:00 and now lies inside it. Events differ here: one on a hidden day
    // is not reported as running, but a task is, although none of the five days shows it.
    const WeekPlan plan = buildWeek({chores}, week, {}, at(2025, 6, 7, 9, 30), 7, false);
    ASSERT_TRUE(plan.now.has_value());
    EXPECT_EQ(plan.now->todo, chores);
    EXPECT_EQ(plan.alsoNow, 0);
    EXPECT_EQ(plan.days.size(), 5);

    // Half an hour after the deadline the same task no longer runs, so overdue work does not stay
    // as now.
    const WeekPlan later = buildWeek({chores}, week, {}, at(2025, 6, 7, 10, 30), 7, false);
    EXPECT_FALSE(later.now.has_value());
}

TEST(BuildWeek, ATaskDueNextWeekIsNowAndShowsOnEveryDayItsWindowCovers)
{
    // Fourteen days of work before 11 June 09:00 start on 28 May at 09:00, so the window covers
    // the shown week from end to end.
    const Todo essay = task(1, QDate(2025, 6, 11), QStringLiteral("09:00"), 14 * 24 * 60);
    const WeekPlan plan = buildWeek({essay}, week, {}, noon, 7, true);
    ASSERT_TRUE(plan.now.has_value());
    EXPECT_EQ(plan.now->todo, essay);
    EXPECT_EQ(plan.now->window, *windowFor(essay));
    EXPECT_EQ(plan.alsoNow, 0);
    // Being drawn and running does not make a task due: its date lies after the last shown day.
    EXPECT_EQ(plan.dueCount, 0);
    for (const auto& day : plan.days) {
        EXPECT_TRUE(day.allDay.isEmpty());
        ASSERT_EQ(day.timed.size(), 1);
        // Each day holds the full window, not a piece cut at midnight, so the days can be checked
        // against the same value.
        EXPECT_EQ(day.timed[0].window, *windowFor(essay));
    }
}

TEST(PackDay, SharesLanesWithinOverlapClusters)
{
    struct Item {
        std::int64_t id;
        int startHour, startMinute, endHour, endMinute;
    };
    struct Expected {
        std::int64_t id;
        int lane;
        int lanes;
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        std::vector<Expected> packed; // in packed order
    };
    // In the lowest-lane case, items 1, 3 and 2 start together and sort by deadline into lanes 0,
    // 1 and 2. Item 4 reuses lane 0 at 10:00 and item 5 lane 1 at 11:00. At 12:00 lanes 1 and 2
    // are both free and item 6 takes 1. Item 4, running until 13:00, keeps the cluster open, so
    // all six report 3 lanes.
    const Case cases[] = {
        {"a lane frees when its end is not after the start",
         {{1, 9, 0, 10, 0}, {2, 9, 30, 10, 30}, {3, 10, 0, 11, 0}},
         {{1, 0, 2}, {2, 1, 2}, {3, 0, 2}}},
        {"touching windows are separate clusters", {{1, 9, 0, 10, 0}, {2, 10, 0, 11, 0}}, {{1, 0, 1}, {2, 0, 1}}},
        {"an item starting as the cluster ends opens a new one",
         {{1, 9, 0, 10, 0}, {2, 9, 30, 10, 0}, {3, 10, 0, 11, 0}},
         {{1, 0, 2}, {2, 1, 2}, {3, 0, 1}}},
        {"same start: the earlier deadline first", {{1, 9, 0, 11, 0}, {2, 9, 0, 10, 0}}, {{2, 0, 2}, {1, 1, 2}}},
        {"equal windows keep their order", {{2, 9, 0, 10, 0}, {1, 9, 0, 10, 0}}, {{2, 0, 2}, {1, 1, 2}}},
        {"sorted by start whatever the input order",
         {{1, 14, 0, 15, 0}, {2, 8, 0, 9, 0}, {3, 8, 30, 9, 30}},
         {{2, 0, 2}, {3, 1, 2}, {1, 0, 1}}},
        {"a long item keeps its cluster open",
         {{1, 8, 0, 12, 0}, {2, 8, 0, 9, 0}, {3, 10, 0, 11, 0}, {4, 10, 30, 11, 30}},
         {{2, 0, 3}, {1, 1, 3}, {3, 0, 3}, {4, 2, 3}}},
        {"the lowest free lane is taken",
         {{1, 9, 0, 10, 0}, {2, 9, 0, 12, 0}, {3, 9, 0, 11, 0}, {4, 10, 0, 13, 0}, {5, 11, 0, 12, 0}, {6, 12, 0, 13, 30}},
         {{1, 0, 3}, {3, 1, 3}, {2, 2, 3}, {4, 0, 3}, {5, 1, 3}, {6, 1, 3}}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PlacedTask> items;
        for (const auto& i : c.items)
            items.append(placed(i.id, at(2025, 6, 4, i.startHour, i.startMinute), at(2025, 6, 4, i.endHour, i.endMinute)));
        const QList<PlacedTask> packed = packDay(items);
        // Stops the test before the loop indexes into a list that may be too short.
        ASSERT_EQ(packed.size(), qsizetype(c.packed.size()));
        for (std::size_t k = 0; k < c.packed.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "position " << k);
            EXPECT_EQ(packed[qsizetype(k)].todo->id, c.packed[k].id);
            EXPECT_EQ(packed[qsizetype(k)].lane, c.packed[k].lane);
            EXPECT_EQ(packed[qsizetype(k)].lanes, c.packed[k].lanes);
        }
    }
}

// The expected lanes are recomputed here in one pass over the packed order, with a plain search
// from lane 0. Any faster way of finding a free lane in packDay has to give the same answer.
TEST(PackDay, WideClustersTakeTheLowestFreeLane)
{
    // Clusters many lanes wide, checked against the rule applied naively: in packed order,
    // each item takes the lowest lane whose last item ended by its start.
    std::mt19937 rng(7);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (const int count : {40, 300}) {
        QList<PlacedTask> items;
        for (int i = 0; i < count; ++i) {
            // Starts fall on five-minute steps and lengths run from 10 minutes to 4 hours. With
            // 300 items the starts spread over at most 12.5 hours from 06:00, so many windows
            // overlap and equal starts are common.
            const QDateTime start = at(2025, 6, 4, 6).addSecs(pick(0, count / 2) * 300);
            items.append(placed(i, start, start.addSecs(pick(1, 24) * 600)));
        }
        const QList<PlacedTask> packed = packDay(items);
        ASSERT_EQ(packed.size(), items.size());
        // Deadline of the last item in each lane of the current cluster. Its size is therefore the
        // number of lanes opened so far.
        std::vector<QDateTime> laneEnds;
        QDateTime clusterEnd;
        qsizetype clusterBegin = 0;
        int widest = 0;
        // The lane count is known only when a cluster is complete, since its last item may still
        // open a lane. The check therefore goes back over the items from clusterBegin up to, but
        // not including, end.
        const auto closeCluster = [&](qsizetype end) {
            for (qsizetype k = clusterBegin; k < end; ++k)
                EXPECT_EQ(packed[k].lanes, int(laneEnds.size())) << "item " << packed[k].todo->id;
            widest = std::max(widest, int(laneEnds.size()));
        };
        for (qsizetype k = 0; k < packed.size(); ++k) {
            const TaskWindow& w = packed[k].window;
            if (k > 0) {
                // The pass below relies on ascending starts: without them a lane could look free
                // for an item that overlaps its last one.
                ASSERT_LE(packed[k - 1].window.start, w.start);
                if (w.start >= clusterEnd) {
                    // Has to run before the lanes are cleared and clusterBegin moves, because it
                    // reads both.
                    closeCluster(k);
                    laneEnds.clear();
                    clusterBegin = k;
                }
            }
            // The first item of a cluster sets the end afresh. Later ones can only extend it, as
            // an item that starts later may well end earlier.
            clusterEnd = k == clusterBegin ? w.deadline : std::max(clusterEnd, w.deadline);
            std::size_t lane = 0;
            // A lane whose last item ends exactly at this start counts as free, in line with
            // windows that exclude their deadline.
            while (lane < laneEnds.size() && laneEnds[lane] > w.start)
                ++lane;
            if (lane == laneEnds.size())
                laneEnds.push_back(w.deadline);
            else
                laneEnds[lane] = w.deadline;
            EXPECT_EQ(packed[k].lane, int(lane)) << "item " << packed[k].todo->id;
        }
        // No later item closes the last cluster, so it is checked here.
        closeCluster(packed.size());
        EXPECT_GT(widest, 16) << "the cases must be wider than the packing starts";
    }
}

TEST(BuildWeek, PlacedRecordsOutliveTheListsTheyCameFrom)
{
    // Declared outside the block so that it is read after both source lists are gone. A plan that
    // referred to their elements would then be reading destroyed records.
    WeekPlan plan;
    {
        QList<Todo> todos{task(1, wed, QStringLiteral("10:00"), 60), task(2, std::nullopt)};
        const QList<CalendarEvent> events{event(QStringLiteral("Standup"), at(2025, 6, 4, 9), at(2025, 6, 4, 9, 15))};
        plan = buildWeek(todos, week, events, noon, 7, true);
        // The caller changes its list afterwards: the plan keeps what it was made from.
        todos[0].title = QStringLiteral("renamed");
        todos.clear();
    }
    const DayPlan& wednesday = plan.days[2];
    // Both start at 09:00. The event ends at 09:15 and the task at 10:00, so the event sorts
    // first.
    ASSERT_EQ(wednesday.timed.size(), 2);
    EXPECT_EQ(wednesday.timed[0].event->summary, QStringLiteral("Standup"));
    EXPECT_EQ(wednesday.timed[1].todo->title, QStringLiteral("task 1"));
    ASSERT_EQ(plan.undated.size(), 1);
    EXPECT_EQ(plan.undated[0].id, 2);
}

TEST(BuildWeek, PlansCompareByContentNotByWhereRecordsLive)
{
    const QList<Todo> todos{task(1, wed, QStringLiteral("10:00"), 60), task(2, thu)};
    const QList<CalendarEvent> events{event(QStringLiteral("Standup"), at(2025, 6, 4, 9), at(2025, 6, 4, 9, 15))};
    QList<Todo> copy = todos;
    // QList shares its storage between copies until one is changed. Detaching gives the copy
    // records at other addresses, so the comparison below cannot succeed through shared storage.
    copy.detach();
    const WeekPlan plan = buildWeek(todos, week, events, noon, 7, true);
    EXPECT_EQ(plan, buildWeek(copy, week, QList<CalendarEvent>(events.begin(), events.end()), noon, 7, true));

    // The opposite check: a changed title alone has to make two plans unequal, although ids, dates
    // and windows still match.
    copy[1].title = QStringLiteral("renamed");
    EXPECT_NE(plan, buildWeek(copy, week, events, noon, 7, true));
    PlacedTask alone = plan.days[3].allDay[0];
    // Takes the same task from the caller's list instead of the plan. Equal content has to be
    // enough for equal items.
    alone.todo = todos[1];
    EXPECT_EQ(alone, plan.days[3].allDay[0]);
    // An item without its task differs from one that has it, even when window and lanes are the
    // same.
    alone.todo = {};
    EXPECT_NE(alone, plan.days[3].allDay[0]);
}

TEST(BuildWeek, FloatingEventsNearTheWeekEdgesLandOnTheDaysTheyCover)
{
    // Floating events far off are left out by their date alone; those around the edges
    // still go through the exact conversion.
    const QList<CalendarEvent> events{
        event(QStringLiteral("before"), at(2025, 6, 1, 23, 0), at(2025, 6, 1, 23, 59)),
        event(QStringLiteral("into monday"), at(2025, 6, 1, 23, 30), at(2025, 6, 2, 0, 30)),
        event(QStringLiteral("sunday night"), at(2025, 6, 8, 23, 0), at(2025, 6, 8, 23, 59)),
        event(QStringLiteral("after"), at(2025, 6, 8, 23, 30), at(2025, 6, 9, 0, 0)),
        event(QStringLiteral("far"), at(2025, 7, 1, 9, 0), at(2025, 7, 1, 10, 0)),
    };
    const WeekPlan plan = buildWeek({}, week, events, noon, 7, true);
    // One line per drawn item, made of the day's date and the summary, so a single comparison
    // covers the day, the order and what was left out.
    QStringList placedSummaries;
    for (const DayPlan& day : plan.days)
        for (const PlacedTask& item : day.timed)
            placedSummaries << LocalTimeCache::localDate(day.date).toString(Qt::ISODate) + QLatin1Char(' ')
                                   + item.event->summary;
    // The event ending at midnight on 9 June still belongs to Sunday 8 June, after the one that
    // starts half an hour earlier. The one that ends at 23:59 on 1 June misses the week by a
    // minute.
    EXPECT_EQ(placedSummaries, (QStringList{QStringLiteral("2025-06-02 into monday"),
                                            QStringLiteral("2025-06-08 sunday night"),
                                            QStringLiteral("2025-06-08 after")}));
}

TEST(BuildWeek, DaysStartAtLocalMidnightAcrossClockChanges)
{
    struct Case {
        QDateTime first;
        int changeDay;       // index of the day whose clock changes
        std::int64_t hours;  // its length
    };
    // The clocks change on 30 March and 26 October: 24 March plus 6 days, 20 October plus 6 and 23
    // October plus 3. The last case puts the change in the middle of the range.
    const Case cases[] = {{at(2025, 3, 24), 6, 23}, {at(2025, 10, 20), 6, 25}, {at(2025, 10, 23), 3, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(hhmm(c.first).toStdString());
        const QDate changeDate = c.first.date().addDays(c.changeDay);
        // The 90 minutes are real time. Where the clock skips from 02:00 to 03:00, work due at
        // 03:30 began at 01:00, not at the missing 02:00.
        const QList<Todo> todos{task(1, changeDate, QStringLiteral("03:30"), 90),
                                task(2, changeDate.addDays(1), QStringLiteral("00:30"), 60)};
        // Eight days rather than seven, so that a change on day 6 still has a following day, which
        // is needed to measure its length and to hold the second task.
        const WeekPlan plan = buildWeek(todos, c.first, {}, c.first, 8, true);
        ASSERT_EQ(plan.days.size(), 8);
        for (int d = 0; d < plan.days.size(); ++d) {
            EXPECT_EQ(plan.days[d].date.date(), c.first.date().addDays(d));
            EXPECT_EQ(plan.days[d].date.time(), QTime(0, 0));
        }
        for (int d = 0; d + 1 < plan.days.size(); ++d) {
            // secsTo counts elapsed seconds, so the midnights around the spring change are 82800
            // seconds apart, which is 23 hours.
            const auto length = plan.days[d].date.secsTo(plan.days[d + 1].date) / 3600;
            EXPECT_EQ(length, d == c.changeDay ? c.hours : 24) << "day " << d;
        }
        // Each task is on the day of its deadline with an exact window; the one due at 00:30
        // began at 23:30 on the day of the change and shows there too.
        const auto& change = plan.days[c.changeDay].timed;
        ASSERT_EQ(change.size(), 2);
        EXPECT_EQ(change[0].window.start.secsTo(change[0].window.deadline), 90 * 60);
        EXPECT_EQ(change[0].window, *windowFor(todos[0]));
        EXPECT_EQ(change[1].window, *windowFor(todos[1]));
        ASSERT_EQ(plan.days[c.changeDay + 1].timed.size(), 1);
        EXPECT_EQ(plan.days[c.changeDay + 1].timed[0].window, *windowFor(todos[1]));
    }
}

} // namespace
