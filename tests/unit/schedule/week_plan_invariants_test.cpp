// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/week_plan.h"

#include "schedule_fixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace orvel;
using namespace orvel::test;

namespace {

// Random weeks across 2025 (clock changes included) with random tasks and events.
struct Scenario {
    QList<Todo> todos;
    QList<CalendarEvent> events;
    QDateTime firstDay;
    QDateTime now;
    // The scenarios draw 1 or 7. Both matter because a single day is shown even on a weekend with
    // showWeekend off, while a week then loses its Saturday and Sunday.
    int dayCount = 7;
    bool showWeekend = true;
};

// The fixed seed and the sequence of pick calls decide what is generated, so adding, removing or
// moving a draw changes the scenarios of all later rounds too.
Scenario randomScenario(std::mt19937& rng)
{
    // Both bounds are included: pick(0, 3) yields 0, 1, 2 or 3.
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    Scenario s;
    const QDate first = QDate(2025, 1, 1).addDays(pick(0, 364));
    s.firstDay = at(first.year(), first.month(), first.day());
    s.dayCount = pick(0, 3) == 0 ? 1 : 7;
    s.showWeekend = pick(0, 1) == 1;
    // Runs from two days before the first day to eight after it, so now can also lie outside the
    // shown days.
    const QDate nowDate = first.addDays(pick(-2, 8));
    s.now = at(nowDate.year(), nowDate.month(), nowDate.day(), pick(0, 23), pick(0, 3) * 15, pick(0, 1) * 30);

    // The first three are real clock times, two of them at the edges of a day and 02:30 where a
    // clock change may skip or repeat the hour. The last two are not valid times.
    const QString times[] = {QStringLiteral("00:00"), QStringLiteral("02:30"), QStringLiteral("23:59"),
                             QStringLiteral("bad"), QStringLiteral("25:00")};
    const int taskCount = pick(0, 40);
    for (int i = 0; i < taskCount; ++i) {
        std::optional<QDate> due;
        // About one task in ten stays undated. The others may be due up to three days before the
        // first day or ten after it, so some fall outside the range.
        if (pick(0, 9) > 0)
            due = first.addDays(pick(-3, 10));
        std::optional<QString> time;
        // 0 leaves the task without a time, 1 and 2 take one of the edge cases above, and 3 to 9
        // give an ordinary time in steps of five minutes.
        const int timeKind = pick(0, 9);
        if (timeKind >= 3)
            time = QStringLiteral("%1:%2").arg(pick(0, 23), 2, 10, QLatin1Char('0')).arg(pick(0, 11) * 5, 2, 10,
                                                                                         QLatin1Char('0'));
        else if (timeKind >= 1)
            time = times[pick(0, 4)];
        std::optional<int> estimate;
        // A quarter of the tasks have no estimate. One in ten of the rest may reach 3000 minutes,
        // which is 50 hours, so its window can cover several days; the others stay within three
        // hours and may be zero.
        if (pick(0, 3) > 0)
            estimate = pick(0, 9) == 0 ? pick(0, 3000) : pick(0, 12) * 15;
        s.todos.append(task(i + 1, due, time, estimate, pick(0, 4) == 0));
    }
    const int eventCount = pick(0, 15);
    for (int i = 0; i < eventCount; ++i) {
        const QDate day = first.addDays(pick(-1, 8));
        QDateTime start = at(day.year(), day.month(), day.day(), pick(0, 23), pick(0, 59));
        if (pick(0, 2) == 0)
            start = start.toUTC();
        // The end lies between ten minutes before the start and five hours and 59 seconds after
        // it, so reversed events occur and ends need not fall on a full minute.
        const QDateTime end = start.addSecs(pick(-10, 300) * 60 + pick(0, 59));
        s.events.append(event(QStringLiteral("event %1").arg(i), start, end));
    }
    return s;
}

// Windows are half-open: 09:00 to 10:00 and 10:00 to 11:00 touch but do not overlap, so they may
// share a lane.
bool overlap(const TaskWindow& a, const TaskWindow& b)
{
    return a.start < b.deadline && b.start < a.deadline;
}

TEST(BuildWeek, RandomPlansKeepTheirInvariants)
{
    std::mt19937 rng(20250602);
    for (int round = 0; round < 300; ++round) {
        const Scenario s = randomScenario(rng);
        SCOPED_TRACE(testing::Message() << "round " << round << ", first day " << hhmm(s.firstDay).toStdString()
                                        << ", now " << hhmm(s.now).toStdString());
        const WeekPlan plan = buildWeek(s.todos, s.firstDay, s.events, s.now, s.dayCount, s.showWeekend);

        // Collects what should be running at now straight from the input lists, independently of
        // the plan, to compare with plan.now and plan.alsoNow at the end of the round.
        std::vector<TaskWindow> running;
        int placedTasks = 0;
        int placedEvents = 0;
        for (const DayPlan& day : plan.days) {
            const QDate date = day.date.date();
            EXPECT_EQ(day.date.time(), QTime(0, 0));
            for (const PlacedTask& item : day.allDay) {
                // An assertion that stops the test, because the lines below dereference the task.
                ASSERT_TRUE(item.todo);
                EXPECT_TRUE(item.window.timeAssumed);
                EXPECT_EQ(item.todo->dueDate, date);
                ++placedTasks;
            }
            const auto& timed = day.timed;
            for (qsizetype i = 0; i < timed.size(); ++i) {
                const PlacedTask& item = timed[i];
                // An item holds either a task or an event, not both and not neither.
                EXPECT_NE(bool(item.todo), bool(item.event));
                // Every timed item covers part of its day; a task counts on the day it is due.
                const QDate deadlineDay = item.window.deadline.toLocalTime().date();
                // The deadline's own day is exempt because a task due at 00:00 belongs to that day
                // although its window covers none of it.
                if (deadlineDay != date) {
                    EXPECT_LT(item.window.start.toLocalTime(), QDateTime(date.addDays(1), QTime(0, 0)));
                    EXPECT_GT(item.window.deadline.toLocalTime(), QDateTime(date, QTime(0, 0)));
                }
                EXPECT_GE(item.lane, 0);
                EXPECT_LT(item.lane, item.lanes);
                if (item.todo) {
                    EXPECT_FALSE(item.window.timeAssumed);
                    EXPECT_EQ(item.window, *windowFor(*item.todo));
                    // A task whose window crosses midnight appears on several days, so it is
                    // counted just once, on its deadline's day. Events are counted per day shown,
                    // as placeableEvents does below.
                    placedTasks += deadlineDay == date ? 1 : 0;
                }
                placedEvents += item.event ? 1 : 0;
                if (i > 0) {
                    const auto& before = timed[i - 1].window;
                    EXPECT_TRUE(before.start < item.window.start
                                || (before.start == item.window.start && before.deadline <= item.window.deadline));
                }
            }
            // Clusters as the sorted run cuts them: no two overlapping items share a lane, and
            // every item of a cluster knows how many lanes it opened.
            qsizetype begin = 0;
            // A cluster grows while the next start is before the latest deadline so far. 09:00 to
            // 10:00, 09:30 to 10:30 and 10:00 to 11:00 form one; an item starting at 11:00 begins
            // another.
            while (begin < timed.size()) {
                qsizetype end = begin + 1;
                QDateTime latest = timed[begin].window.deadline;
                while (end < timed.size() && timed[end].window.start < latest) {
                    latest = std::max(latest, timed[end].window.deadline);
                    ++end;
                }
                int maxLane = 0;
                for (qsizetype i = begin; i < end; ++i) {
                    EXPECT_EQ(timed[i].lanes, timed[begin].lanes);
                    maxLane = std::max(maxLane, timed[i].lane);
                    for (qsizetype j = i + 1; j < end; ++j) {
                        if (overlap(timed[i].window, timed[j].window)) {
                            EXPECT_NE(timed[i].lane, timed[j].lane);
                        }
                    }
                }
                EXPECT_EQ(timed[begin].lanes, maxLane + 1);
                begin = end;
            }
        }

        int dueCount = 0;
        int placeable = 0;
        for (const Todo& todo : s.todos) {
            // Tested before the date filters below, since a completed task or one due outside the
            // shown days can still be the running one.
            const auto window = windowFor(todo);
            if (window && window->contains(s.now))
                running.push_back(*window);
            if (!todo.dueDate)
                continue;
            const auto offset = s.firstDay.date().daysTo(*todo.dueDate);
            if (offset < 0 || offset >= s.dayCount)
                continue;
            // The two totals differ on purpose: an open task on a hidden Saturday adds to dueCount
            // but not to placeable, while a completed task on a shown day does the opposite.
            dueCount += todo.completed ? 0 : 1;
            const bool weekend = todo.dueDate->dayOfWeek() >= Qt::Saturday;
            placeable += (s.showWeekend || s.dayCount < 2 || !weekend) ? 1 : 0;
        }
        EXPECT_EQ(plan.dueCount, dueCount);
        EXPECT_EQ(placedTasks, placeable);

        // An event shows on every shown day it covers, its end not included; one that ends as
        // it starts (or before) on the day of its end.
        int placeableEvents = 0;
        for (const CalendarEvent& e : s.events) {
            int covered = 0;
            for (const DayPlan& day : plan.days) {
                const QDateTime midnight = day.date;
                // Built from the next date rather than by adding 24 hours, so days of 23 or 25
                // hours get the right edge.
                const QDateTime next(day.date.date().addDays(1), QTime(0, 0));
                const bool covers = e.endsAt > e.startsAt ? e.startsAt < next && e.endsAt > midnight
                                                          : e.endsAt >= midnight && e.endsAt < next;
                covered += covers ? 1 : 0;
            }
            placeableEvents += covered;
            // Unlike a task, an event has to be on a shown day to count as running. One that ends
            // at or before its start cannot satisfy the time test.
            if (covered > 0 && e.startsAt <= s.now && s.now < e.endsAt)
                running.push_back(TaskWindow{e.startsAt, e.endsAt, 0, false, false});
        }
        EXPECT_EQ(placedEvents, placeableEvents);

        // now is the running item that ends first.
        ASSERT_EQ(plan.now.has_value(), !running.empty());
        EXPECT_EQ(plan.alsoNow, running.empty() ? 0 : int(running.size()) - 1);
        if (plan.now) {
            EXPECT_TRUE(plan.now->window.contains(s.now));
            // Equality is allowed, as several running items may share the earliest deadline.
            for (const TaskWindow& w : running)
                EXPECT_LE(plan.now->window.deadline, w.deadline);
        }
    }
}

} // namespace
