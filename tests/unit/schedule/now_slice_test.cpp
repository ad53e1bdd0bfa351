// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/now_slice.h"

#include "schedule_fixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

const QDate wed(2025, 6, 4);
const QDate thu(2025, 6, 5);

struct Expected {
    QDateTime from;
    QDateTime until;
    std::int64_t id;
    // Leaves out the task in front, so two open windows give 1 and a lone one gives 0.
    int others;
};

// The ASSERT in here returns from this helper alone, so a caller with several cases goes on to its
// next one.
void expectSlices(const QList<NowSlice>& slices, const std::vector<Expected>& expected)
{
    // The sizes must match before the loop, because it uses the indexes of expected to read
    // slices.
    ASSERT_EQ(slices.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "slice " << i);
        const NowSlice& s = slices[qsizetype(i)];
        EXPECT_EQ(s.from, expected[i].from);
        EXPECT_EQ(s.until, expected[i].until);
        EXPECT_EQ(s.todo.id, expected[i].id);
        EXPECT_EQ(s.others, expected[i].others);
        EXPECT_EQ(s.window, *windowFor(s.todo));
    }
}

TEST(NowSlices, OverlappingWindowsHandOverAtTheEarlierDeadline)
{
    // The windows are 10:00 to 11:00 and 10:30 to 12:00. From 10:30 both are open and task 1 stays
    // in front because it is due first, so the change at 10:30 alters the count and not the task.
    const QList<Todo> todos{task(1, wed, QStringLiteral("11:00"), 60), task(2, wed, QStringLiteral("12:00"), 90)};
    expectSlices(nowSlices(todos, at(2025, 6, 4, 9, 0)), {
                                                             {at(2025, 6, 4, 10, 0), at(2025, 6, 4, 10, 30), 1, 0},
                                                             {at(2025, 6, 4, 10, 30), at(2025, 6, 4, 11, 0), 1, 1},
                                                             {at(2025, 6, 4, 11, 0), at(2025, 6, 4, 12, 0), 2, 0},
                                                         });
}

TEST(NowSlices, EqualDeadlinesPutTheEarlierTaskOfTheListInFront)
{
    // Task 2 opens first, then task 1 joins with the same deadline and takes the front.
    const QList<Todo> todos{task(1, wed, QStringLiteral("11:00"), 60), task(2, wed, QStringLiteral("11:00"), 90)};
    expectSlices(nowSlices(todos, at(2025, 6, 4, 9, 0)), {
                                                             {at(2025, 6, 4, 9, 30), at(2025, 6, 4, 10, 0), 2, 0},
                                                             {at(2025, 6, 4, 10, 0), at(2025, 6, 4, 11, 0), 1, 1},
                                                         });
}

TEST(NowSlices, StartAtNowInsideARunningWindowAndSkipGaps)
{
    // The odd 15 seconds show that the first slice starts at now itself and not at a rounded
    // minute.
    const QDateTime now = at(2025, 6, 4, 9, 20, 15);
    // The windows are 09:00 to 10:00, 13:00 to 14:00, 16:30 to 17:00 by the assumed time and
    // estimate, and 07:45 to 09:45. At now tasks 4 and 1 are both open, and task 4 leads with the
    // earlier deadline.
    const QList<Todo> todos{task(1, wed, QStringLiteral("10:00"), 60), task(2, wed, QStringLiteral("14:00"), 60),
                            task(3, wed), task(4, wed, QStringLiteral("09:45"), 120)};
    expectSlices(nowSlices(todos, now), {
                                            {now, at(2025, 6, 4, 9, 45), 4, 1},
                                            {at(2025, 6, 4, 9, 45), at(2025, 6, 4, 10, 0), 1, 0},
                                            {at(2025, 6, 4, 13, 0), at(2025, 6, 4, 14, 0), 2, 0},
                                            {at(2025, 6, 4, 16, 30), at(2025, 6, 4, 17, 0), 3, 0},
                                        });
}

TEST(NowSlices, OnlyOpenWindowsThatEndAfterNowAndStartByTheHorizon)
{
    const QDateTime now = at(2025, 6, 4, 9, 0); // the horizon is 03:00 tomorrow
    struct Case {
        const char* name;
        QList<Todo> todos;
        std::vector<Expected> slices;
    };
    // The horizon limits where a window starts, not where it ends: due 03:30 with 30 minutes
    // starts at 03:00 and is left out, while due 03:29 starts at 02:59 and keeps its full length.
    // The 6000 minutes of the last case are 100 hours, so that window opened at 08:00 on 4 June,
    // an hour before now.
    const Case cases[] = {
        {"no tasks", {}, {}},
        {"completed and undated tasks", {task(1, wed, QStringLiteral("10:00"), 60, true), task(2, std::nullopt)}, {}},
        {"a window that ended exactly at now", {task(3, wed, QStringLiteral("09:00"), 60)}, {}},
        {"a window that begins exactly at the horizon", {task(4, thu, QStringLiteral("03:30"), 30)}, {}},
        {"a window that begins a minute before the horizon runs to its deadline",
         {task(5, thu, QStringLiteral("03:29"), 30)},
         {{at(2025, 6, 5, 2, 59), at(2025, 6, 5, 3, 29), 5, 0}}},
        {"a window due days ahead that is open now",
         {task(6, QDate(2025, 6, 8), QStringLiteral("12:00"), 6000)},
         {{now, at(2025, 6, 8, 12, 0), 6, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSlices(nowSlices(c.todos, now), c.slices);
    }
}

TEST(NowSlices, StopAfterTwentyFourSlices)
{
    // 28 back-to-back half-hour windows from 09:00, all within the horizon.
    QList<Todo> todos;
    // Task i is due i half hours after 09:00, so task 24 ends at 21:00 and task 28 at 23:00.
    for (int i = 1; i <= 28; ++i) {
        const QTime due = QTime(9, 0).addSecs(i * 30 * 60);
        todos.append(task(i, wed, due.toString(QStringLiteral("HH:mm")), 30));
    }
    const auto slices = nowSlices(todos, at(2025, 6, 4, 8, 0));
    // Has to stop the test on a mismatch, since first() and last() need a list that isn't empty.
    ASSERT_EQ(slices.size(), 24);
    EXPECT_EQ(slices.first().from, at(2025, 6, 4, 9, 0));
    EXPECT_EQ(slices.last().todo.id, 24);
    EXPECT_EQ(slices.last().until, at(2025, 6, 4, 21, 0));
}

TEST(CountDeadlines, CountsOpenTasksByDueDateWithinTheSpan)
{
    const QList<Todo> todos{
        task(1, QDate(2025, 6, 2)),                           // first day of the span
        task(2, QDate(2025, 6, 8), QStringLiteral("23:59")),  // last day; the time plays no part
        task(3, QDate(2025, 6, 9)),                           // the day after the span
        task(4, QDate(2025, 6, 1), QStringLiteral("23:59")),  // the day before
        task(5, QDate(2025, 6, 4), std::nullopt, 30, true),   // completed
        task(6, std::nullopt),                                // undated
        task(7, QDate(2025, 6, 4), QStringLiteral("09:00")),
    };
    struct Case {
        const char* name;
        QDateTime from;
        int span;
        int count;
    };
    // The week holds tasks 1, 2 and 7. Starting at 08:00 drops task 1, whose day began earlier,
    // but doesn't bring in task 3: the span still ends before 9 June. An invalid start counts
    // nothing.
    const Case cases[] = {
        {"a week from Monday midnight", at(2025, 6, 2), 7, 3},
        {"one day", at(2025, 6, 4), 1, 1},
        {"from later than midnight leaves out its own day", at(2025, 6, 2, 8, 0), 7, 2},
        {"an empty span", at(2025, 6, 2), 0, 0},
        {"no start", QDateTime(), 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countDeadlines(todos, c.from, c.span), c.count);
    }
    // With the span left out the result must match seven days: six would miss task 2 and give 2,
    // eight would add task 3 and give 4.
    EXPECT_EQ(countDeadlines(todos, at(2025, 6, 2)), 3);
}

} // namespace
