// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/task_window.h"

#include "schedule_fixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

const QDate wed(2025, 6, 4);

TEST(WindowFor, EndsAtTheDueTimeAndSpansTheEstimate)
{
    struct Case {
        const char* name;
        Todo todo;
        QDateTime start;
        QDateTime deadline;
        int minutes;
        bool timeAssumed;
        bool estimateAssumed;
    };
    // An unreadable time falls back to 17:00 and sets timeAssumed, whereas an estimate that is
    // given counts as given even when it is zero or negative. So 25:00 with 60 minutes becomes
    // 16:00 to 17:00 with just the time assumed, and -45 gives an empty window with neither flag
    // set.
    const Case cases[] = {
        {"date only: 17:00 and 30 minutes assumed", task(1, wed), at(2025, 6, 4, 16, 30), at(2025, 6, 4, 17, 0), 30,
         true, true},
        {"long estimate starts the day before", task(2, wed, QStringLiteral("09:00"), 600), at(2025, 6, 3, 23, 0),
         at(2025, 6, 4, 9, 0), 600, false, false},
        {"seconds of the due time are ignored", task(3, wed, QStringLiteral("14:30:45"), 45), at(2025, 6, 4, 13, 45),
         at(2025, 6, 4, 14, 30), 45, false, false},
        {"estimate without time", task(4, wed, std::nullopt, 90), at(2025, 6, 4, 15, 30), at(2025, 6, 4, 17, 0), 90,
         true, false},
        {"time without estimate", task(5, wed, QStringLiteral("08:15")), at(2025, 6, 4, 7, 45), at(2025, 6, 4, 8, 15),
         30, false, true},
        {"completed tasks have windows too", task(6, wed, QStringLiteral("10:00"), 60, true), at(2025, 6, 4, 9, 0),
         at(2025, 6, 4, 10, 0), 60, false, false},
        {"estimate of zero is an empty window", task(7, wed, QStringLiteral("10:00"), 0), at(2025, 6, 4, 10, 0),
         at(2025, 6, 4, 10, 0), 0, false, false},
        {"negative estimate is held at zero", task(8, wed, QStringLiteral("10:00"), -45), at(2025, 6, 4, 10, 0),
         at(2025, 6, 4, 10, 0), 0, false, false},
        {"unreadable hour counts as no time", task(9, wed, QStringLiteral("xx:15")), at(2025, 6, 4, 16, 30),
         at(2025, 6, 4, 17, 0), 30, true, true},
        {"hour past the day counts as no time", task(10, wed, QStringLiteral("25:00"), 60), at(2025, 6, 4, 16, 0),
         at(2025, 6, 4, 17, 0), 60, true, false},
        {"minute past the hour counts as no time", task(11, wed, QStringLiteral("09:75")), at(2025, 6, 4, 16, 30),
         at(2025, 6, 4, 17, 0), 30, true, true},
        {"midnight deadline", task(12, wed, QStringLiteral("00:00"), 30), at(2025, 6, 3, 23, 30),
         at(2025, 6, 4, 0, 0), 30, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = windowFor(c.todo);
        // Stops before the dereferences below, which would be undefined on an empty optional.
        ASSERT_TRUE(window.has_value());
        EXPECT_EQ(*window, (TaskWindow{c.start, c.deadline, c.minutes, c.timeAssumed, c.estimateAssumed}));
        // QDateTime compares moments whatever their time spec, so a UTC result would pass the
        // comparison above. These two checks make sure the window is in local time.
        EXPECT_EQ(window->start.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(window->deadline.timeSpec(), Qt::LocalTime);
    }
}

TEST(WindowFor, NoDueDateGivesNoWindow)
{
    EXPECT_FALSE(windowFor(task(1, std::nullopt, QStringLiteral("09:00"), 30)).has_value());
    // Here the optional does hold a date, but an invalid one, and that has to count as no date
    // too.
    EXPECT_FALSE(windowFor(task(2, QDate())).has_value());
}

// The start is an exact span before the deadline, so across a clock change it shows a wall
// time that differs from naive clock arithmetic by the hour gained or lost.
TEST(WindowFor, StartIsAnExactSpanAcrossClockChanges)
{
    struct Case {
        const char* name;
        Todo todo;
        QDateTime start;
        int startOffset;
        int deadlineOffset;
    };
    // The last case goes back 1440 minutes from 12:00 CET. The day of the change has 25 hours, so
    // that lands on 13:00 CEST the day before and not on 12:00.
    const Case cases[] = {
        // 03:30 CEST minus 90 minutes is 01:00 CET, not the skipped 02:00.
        {"spring forward", task(1, QDate(2025, 3, 30), QStringLiteral("03:30"), 90), at(2025, 3, 30, 1, 0), 3600, 7200},
        // 03:30 CET minus 120 minutes is the first 02:30 (still CEST), not 01:30.
        {"fall back", task(2, QDate(2025, 10, 26), QStringLiteral("03:30"), 120), at(2025, 10, 26, 2, 30), 7200, 3600},
        {"a whole day across fall back", task(3, QDate(2025, 10, 26), QStringLiteral("12:00"), 1440),
         at(2025, 10, 25, 13, 0), 7200, 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = windowFor(c.todo);
        ASSERT_TRUE(window.has_value());
        // Measured in epoch milliseconds, which no clock change affects: 90 minutes must be
        // 5,400,000. The estimate is dereferenced, so each case in this table has to give one.
        EXPECT_EQ(window->deadline.toMSecsSinceEpoch() - window->start.toMSecsSinceEpoch(),
                  std::int64_t(*c.todo.estimatedMinutes) * 60'000);
        // The text and the offset together fix the moment. An expected 02:30 on 26 October is
        // ambiguous by itself, so comparing the QDateTime values directly would depend on which
        // pass the fixture picked.
        EXPECT_EQ(hhmm(window->start), hhmm(c.start));
        EXPECT_EQ(window->start.offsetFromUtc(), c.startOffset);
        EXPECT_EQ(window->deadline.offsetFromUtc(), c.deadlineOffset);
    }
}

TEST(WindowFor, WallTimesTheClockSkipsOrRepeatsResolveTheSameEveryTime)
{
    // 02:30 does not exist on 30 March: the deadline moves past the gap to 03:30 CEST.
    const auto skipped = windowFor(task(1, QDate(2025, 3, 30), QStringLiteral("02:30"), 30));
    ASSERT_TRUE(skipped.has_value());
    EXPECT_TRUE(skipped->deadline.isValid());
    EXPECT_EQ(hhmm(skipped->deadline), QStringLiteral("2025-03-30 03:30"));
    // Counted back from the moved deadline, so the 30 minutes end up at 03:00 CEST, the first
    // minute after the gap.
    EXPECT_EQ(hhmm(skipped->start), QStringLiteral("2025-03-30 03:00"));

    // 02:30 happens twice on 26 October: the first one (CEST) is meant, whatever ran before.
    for (int round = 0; round < 3; ++round) {
        (void)windowFor(task(2, QDate(2025, 10, 26), QStringLiteral("03:30"), 60));
        // The call before this one goes back 60 minutes from 03:30 CET to the second 02:30. The
        // answer here must still be the first, which would show up as wrong if anything carried
        // over between calls.
        const auto repeated = windowFor(task(3, QDate(2025, 10, 26), QStringLiteral("02:30"), 30));
        ASSERT_TRUE(repeated.has_value());
        EXPECT_EQ(hhmm(repeated->deadline), QStringLiteral("2025-10-26 02:30"));
        // The wall time is the same for both passes; 7200 seconds marks the summer-time one.
        EXPECT_EQ(repeated->deadline.offsetFromUtc(), 7200);
    }
}

TEST(TaskWindow, ContainsIncludesTheStartAndExcludesTheDeadline)
{
    const TaskWindow w{at(2025, 6, 4, 9, 0), at(2025, 6, 4, 10, 0), 60, false, false};
    struct Case {
        QDateTime t;
        bool inside;
    };
    // The window is half open, so back-to-back windows never share a moment. The UTC case is 07:30
    // UTC, the same moment as 09:30 local, and an invalid moment is outside.
    const Case cases[] = {
        {at(2025, 6, 4, 8, 59, 59), false},
        {at(2025, 6, 4, 9, 0), true},
        {at(2025, 6, 4, 9, 59, 59), true},
        {at(2025, 6, 4, 10, 0), false},
        {at(2025, 6, 4, 9, 30).toUTC(), true},
        {QDateTime(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.contains(c.t), c.inside) << hhmm(c.t).toStdString();
}

TEST(TaskWindow, MinutesLeftTruncatesTowardZero)
{
    const TaskWindow w{at(2025, 6, 4, 9, 0), at(2025, 6, 4, 10, 0), 60, false, false};
    struct Case {
        QDateTime t;
        int left;
    };
    // The time left runs to the deadline and isn't capped at the window's length: 25 hours before
    // it gives 1500 although the window has 60 minutes. Part minutes are dropped, so 90 seconds
    // give 1 and 30 seconds give 0, and after the deadline the result stays at 0 instead of going
    // negative.
    const Case cases[] = {
        {at(2025, 6, 4, 9, 0), 60},         {at(2025, 6, 4, 9, 59, 30), 0}, {at(2025, 6, 4, 9, 58, 30), 1},
        {at(2025, 6, 4, 10, 0), 0},         {at(2025, 6, 4, 11, 0), 0},     {at(2025, 6, 3, 9, 0), 1500},
        {at(2025, 6, 4, 9, 15).toUTC(), 45},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.minutesLeft(c.t), c.left) << c.t.toString(Qt::ISODate).toStdString();
}

TEST(IsLate, FromTheDueMinuteOrFromTheNextMidnight)
{
    struct Case {
        const char* name;
        Todo todo;
        QDateTime now;
        bool late;
    };
    // Without a readable time the task isn't late at the 17:00 that windowFor assumes, but from
    // the midnight after the due date. Moments are judged in local time: 22:30 UTC on 4 June is
    // 00:30 on 5 June in Berlin, so the untimed task is already late.
    const Case cases[] = {
        {"no time, last minute of the day", task(1, wed), at(2025, 6, 4, 23, 59, 59), false},
        {"no time, next midnight", task(1, wed), at(2025, 6, 5, 0, 0), true},
        {"no time, days later", task(1, wed), at(2025, 6, 20, 8, 0), true},
        {"no time, day before", task(1, wed), at(2025, 6, 3, 23, 0), false},
        {"due minute not reached", task(2, wed, QStringLiteral("14:30")), at(2025, 6, 4, 14, 29, 59), false},
        {"due minute itself", task(2, wed, QStringLiteral("14:30")), at(2025, 6, 4, 14, 30), true},
        {"due minute, now given in UTC", task(2, wed, QStringLiteral("14:30")), at(2025, 6, 4, 14, 30).toUTC(), true},
        {"just before, now given in UTC", task(2, wed, QStringLiteral("14:30")), at(2025, 6, 4, 14, 29).toUTC(),
         false},
        {"late evening in UTC is the next local day", task(1, wed),
         QDateTime(QDate(2025, 6, 4), QTime(22, 30), Qt::UTC), true},
        {"completed is never late", task(3, wed, QStringLiteral("09:00"), 30, true), at(2025, 7, 1), false},
        {"undated is never late", task(4, std::nullopt), at(2030, 1, 1), false},
        {"unreadable time counts as none", task(5, wed, QStringLiteral("99:00")), at(2025, 6, 4, 23, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isLate(c.todo, c.now), c.late);
    }
}

// Gives the first moment that counts as late, in step with isLate, which is already true at the
// due minute itself.
TEST(LateAfter, IsTheDueMomentOrTheFollowingMidnight)
{
    EXPECT_EQ(lateAfter(task(1, wed)), at(2025, 6, 5, 0, 0));
    // The estimate of 600 minutes moves the start of the window but has no effect on this moment.
    EXPECT_EQ(lateAfter(task(2, wed, QStringLiteral("14:30"), 600)), at(2025, 6, 4, 14, 30));
    // A completed task has no such moment even with a date and time, and neither does an undated
    // one that has a time.
    EXPECT_EQ(lateAfter(task(3, wed, QStringLiteral("14:30"), 600, true)), std::nullopt);
    EXPECT_EQ(lateAfter(task(4, std::nullopt, QStringLiteral("14:30"))), std::nullopt);
    // The day after a spring-forward Sunday still begins at 00:00.
    EXPECT_EQ(hhmm(*lateAfter(task(5, QDate(2025, 3, 29)))), QStringLiteral("2025-03-30 00:00"));
}

} // namespace
