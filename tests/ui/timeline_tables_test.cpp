// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The arithmetic of the planner grids: snapping, drops, drags, zoom, the immersive hours and
// the texts of the bars.
#include "models/schedule/week_plan.h"
#include "support/qt_printers.h"
#include "widgets/timeline_math.h"
#include "widgets/timeline_paint.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Feeds tables of numbers, dates and tasks to the free functions behind the planner and compares
// the results, without building a widget. Times within a day are minutes from midnight, with 1440
// as its end, and the height of an hour in pixels turns positions into minutes. This Monday is the
// usual first day, and it also stands in for the present moment where a test does not care about
// it. Plans from buildWeek are the input for the titles, the hour bounds and the banner texts.
const QDateTime kMonday(QDate(2025, 3, 3), QTime(0, 0));

// The due time is always set, even to an empty text, so a test that needs a task without one has
// to reset it afterwards.
Todo timed(std::int64_t id, QDate due, const QString& time, std::optional<int> estimate)
{
    Todo todo;
    todo.id = id;
    todo.title = QStringLiteral("Task %1").arg(id);
    todo.dueDate = due;
    todo.dueTime = time;
    todo.estimatedMinutes = estimate;
    return todo;
}

TEST(TimelineTables, RulerLabelsThinOutSoThatNoneOverlap)
{
    struct Case {
        double hourHeight;
        double labelHeight;
        int step;
    };
    // The table is stricter than the check below: at 20 px a step of 1 would still leave 20 - 6 =
    // 14 px for a 13 px label, yet a step of 2 is expected. An hour height of 0 gives 24, a whole
    // day.
    const Case cases[] = {{56, 13, 1}, {21, 13, 1}, {20, 13, 2}, {14, 13, 2}, {14, 15, 2}, {7, 13, 3}, {0, 13, 24}};
    for (const Case& c : cases) {
        const int step = rulerLabelStep(c.hourHeight, c.labelHeight);
        EXPECT_EQ(step, c.step) << c.hourHeight;
        // The first label and the next one drawn, raised by 6 px, leave room for a label.
        if (c.hourHeight > 0) {
            EXPECT_GE(step * c.hourHeight - 6, c.labelHeight);
        }
    }
}

TEST(TimelineTables, PointerMinuteSnapsByHourHeight)
{
    struct Case {
        double hourHeight;
        int minute;
    };
    // 100 px below the heads with the body scrolled by 448 px.
    for (const Case c : {Case{56, 585}, Case{60, 550}, Case{14, 2355}}) {
        // The heads above the grid are taken off and the scrolled part is added: 173 - 73 + 448 =
        // 548 px into the day. At 56 px an hour that is minute 587, snapped to 585 in steps of 15;
        // at 60 px it is 548, snapped to 550 in steps of 5. At 14 px it is about 2349, which gives
        // 2355, so the result is not limited to the 1440 minutes of a day.
        const double heads = 48 + 25;
        EXPECT_EQ(minuteAt(heads + 100, 448, heads, c.hourHeight), c.minute) << c.hourHeight;
    }
    EXPECT_EQ(snapMinutes(7.5, 60), 10);  // halves away from zero
    EXPECT_EQ(snapMinutes(-7.5, 60), -10);
    EXPECT_EQ(minuteAt(10, 0, 0, 0), 0);  // no laid-out grid
}

TEST(TimelineTables, DropsStartWhereDroppedAndEndByMidnight)
{
    Todo long90 = timed(1, QDate(2025, 3, 5), {}, 90);
    long90.dueTime.reset();
    ASSERT_EQ(dropLength(long90), 90);
    // 1410 + 90 would run to minute 1500, so the start moves back to 1440 - 90 = 1350, which is
    // 22:30. The deadline is then midnight, written as 00:00 on the following day.
    const Drop late = dropAt(kMonday.addDays(2), 1410, dropLength(long90));
    EXPECT_EQ(late.start, 22 * 60 + 30);
    EXPECT_EQ(late.deadline, QDateTime(QDate(2025, 3, 6), QTime(0, 0)));

    Todo undated;
    EXPECT_EQ(dropLength(undated), 30);
    // An estimate of zero is treated like a missing one, so a drop never gets an empty length
    // here.
    undated.estimatedMinutes = 0;
    EXPECT_EQ(dropLength(undated), 30);
    // Minute 585 is 09:45, and 30 minutes later is the expected 10:15.
    const Drop early = dropAt(kMonday, 585, dropLength(undated));
    EXPECT_EQ(early.deadline, QDateTime(QDate(2025, 3, 3), QTime(10, 15)));
    EXPECT_EQ(early.length, 30);
}

TEST(TimelineTables, ZoomStaysWithinLimits)
{
    // nullopt means there is nowhere further to zoom, which lets the loop below use it as its end.
    EXPECT_EQ(zoomTarget(600, zoomStep), std::nullopt);
    double h = 56;
    int steps = 0;
    while (const auto next = zoomTarget(h, 1 / zoomStep)) {
        h = *next;
        // Stops the test if zooming out never reaches its limit, instead of looping for ever.
        ASSERT_LT(++steps, 20);
    }
    EXPECT_DOUBLE_EQ(h, 14);
    // A step that would pass the limit lands on it: 590 goes to 600 and is not refused.
    EXPECT_EQ(zoomTarget(590, zoomStep), std::optional<double>(600));
    // The hour under the focus stays under it.
    const double scroll = zoomScroll(448, 100, 56, 78.4);
    // The point 100 px down the view is (448 + 100) / 56 = 9.79 hours into the day. At 78.4 px an
    // hour it lies at 767.2 px, so the scroll position has to become 667.2.
    EXPECT_NEAR((scroll + 100) / 78.4, (448 + 100) / 56.0, 1e-9);
}

TEST(TimelineTables, DragsHoldTheirLimits)
{
    struct Case {
        const char* name;
        DragKind kind;
        DragSpan start;
        double dx;
        double dy;
        int dayCount;
        DragSpan expected;
    };
    // With 56 px an hour and columns 100 px wide, 110 px sideways is one column and 56 px down is
    // 60 minutes. A move of 20 px is 21 minutes and snaps to 15. Moves keep their length and stop
    // at the edges: 1380 to 1410 pushed far down ends as 1410 to 1440. Resizing keeps at least 5
    // minutes, and that limit is not snapped to the 15-minute steps, hence 605.
    const Case cases[] = {
        {"resize from the bottom stops at 5 minutes", DragKind::resizeBottom, {0, 600, 610}, 0, -500, 7, {0, 600, 605}},
        {"resize from the top stops at 5 minutes", DragKind::resizeTop, {0, 600, 610}, 0, 500, 7, {0, 605, 610}},
        {"resize from the bottom stops at midnight", DragKind::resizeBottom, {0, 600, 660}, 0, 5000, 7, {0, 600, 1440}},
        {"a move left of the first column stays there", DragKind::move, {0, 600, 660}, -400, 0, 7, {0, 600, 660}},
        {"a move stays within five columns", DragKind::move, {3, 600, 660}, 1000, 0, 5, {4, 600, 660}},
        {"a move by a column and an hour", DragKind::move, {1, 600, 660}, 110, 56, 7, {2, 660, 720}},
        {"a move keeps its length at the end of the day", DragKind::move, {1, 1380, 1410}, 0, 500, 7, {1, 1410, 1440}},
        {"a move snaps to 15 minutes below 60 px an hour", DragKind::move, {0, 600, 630}, 0, 20, 7, {0, 615, 645}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dragSpan(c.kind, c.start, c.dx, c.dy, 56, 100, c.dayCount), c.expected) << c.name;

    // The date passed in is already that of the dragged column, Tuesday 4 March, and the column
    // number 1 is not added to it again. Minute 1440 of that day is Wednesday at 00:00.
    const DragResult result = dragResult(kMonday.addDays(1), DragSpan{1, 1350, 1440});
    EXPECT_EQ(result.deadline, QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
    EXPECT_EQ(result.length, 90);
}

TEST(TimelineTables, ImmersiveHoursGrowToHoldEveryItem)
{
    struct Case {
        const char* name;
        QList<Todo> todos;
        HourBounds expected;
    };
    const QDate wednesday(2025, 3, 5);
    // The hours start from 8 to 18 and widen to whole hours: a start at 06:10 opens hour 6, an end
    // at 21:30 needs 22, and an end at exactly 22:00 adds no further hour. A task due at 00:30
    // that began at 23:30 the day before counts from 00:00 of the day it is due, so the grid opens
    // at 0 but its end stays at 18.
    const Case cases[] = {
        {"nothing timed", {}, {8, 18}},
        {"ending at 21:30", {timed(1, wednesday, QStringLiteral("21:30"), 60)}, {8, 22}},
        {"starting at 06:10", {timed(1, wednesday, QStringLiteral("06:40"), 30)}, {6, 18}},
        {"ending at 22:00 exactly", {timed(1, wednesday, QStringLiteral("22:00"), 30)}, {8, 22}},
        {"begun the day before", {timed(1, wednesday, QStringLiteral("00:30"), 60)}, {0, 18}},
    };
    for (const Case& c : cases) {
        const WeekPlan plan = buildWeek(c.todos, kMonday, {}, kMonday, 7, true);
        EXPECT_EQ(gridBounds(plan), c.expected) << c.name;
    }
}

TEST(TimelineTables, BarTitles)
{
    const WeekPlan march = buildWeek({}, kMonday, {}, kMonday, 7, true);
    EXPECT_EQ(weekBarTitle(march), QStringLiteral("Mar 3 \u2013 9"));
    EXPECT_EQ(gridBarTitle(march, false), QStringLiteral("Mar 3 - Mar 9"));
    // The last argument leaves out the weekend, so seven days from Monday end on Friday the 7th.
    const WeekPlan workWeek = buildWeek({}, kMonday, {}, kMonday, 7, false);
    EXPECT_EQ(weekBarTitle(workWeek), QStringLiteral("Mar 3 \u2013 7"));
    // The second month is named when the week crosses into it; within one month the week bar gives
    // just the day number, while the grid bar repeats the month.
    const WeekPlan twoMonths = buildWeek({}, QDateTime(QDate(2025, 3, 31), QTime(0, 0)), {}, kMonday, 7, true);
    EXPECT_EQ(weekBarTitle(twoMonths), QStringLiteral("Mar 31 \u2013 Apr 6"));
    const WeekPlan day = buildWeek({}, kMonday.addDays(2), {}, kMonday, 1, false);
    EXPECT_EQ(weekBarTitle(day), QStringLiteral("Wednesday 5 Mar"));
    EXPECT_EQ(gridBarTitle(day, true), QStringLiteral("Wednesday, Mar 5"));

    EXPECT_EQ(deadlineText(0), QStringLiteral("0 deadlines"));
    EXPECT_EQ(deadlineText(1), QStringLiteral("1 deadline"));
    EXPECT_EQ(deadlineText(5), QStringLiteral("5 deadlines"));
    // A span in minutes writes the end of the day as 24:00. blockTimes works on dates and times
    // and writes the same moment as 00:00.
    EXPECT_EQ(clockSpan(1350, 1440), QStringLiteral("22:30 - 24:00"));
}

TEST(TimelineTables, BlockTimesLines)
{
    struct Case {
        QTime start;
        QTime end;
        int endDay; // days after the start's
        bool assumed;
        const char* text;
    };
    // An assumed length is shown by a tilde in front of the end in place of the dash. Hours and
    // minutes keep their leading zeros, as in 09:05.
    const Case cases[] = {
        {QTime(10, 0), QTime(11, 0), 0, false, "10:00 - 11:00"},
        {QTime(9, 5), QTime(9, 50), 0, true, "09:05 ~09:50"},
        {QTime(23, 30), QTime(0, 0), 1, false, "23:30 - 00:00"},
        {QTime(0, 0), QTime(23, 59), 0, false, "00:00 - 23:59"},
    };
    for (const Case& c : cases) {
        const QDateTime start(kMonday.date(), c.start);
        const QDateTime end(kMonday.date().addDays(c.endDay), c.end);
        EXPECT_EQ(blockTimes(start, end, c.assumed), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(TimelineTables, NowBannerLines)
{
    const QDate wednesday(2025, 3, 5);
    const QDateTime now(wednesday, QTime(10, 0));
    // Counting back the estimates, these run from 09:25, 09:30 and 09:00, so all three are under
    // way at 10:00. The banner takes the one due first, with 25 minutes left, and the other two
    // become the "+2 more".
    const QList<Todo> running = {timed(1, wednesday, QStringLiteral("10:25"), 60),
                                 timed(2, wednesday, QStringLiteral("11:00"), 90),
                                 timed(3, wednesday, QStringLiteral("12:00"), 180)};
    const WeekPlan plan = buildWeek(running, kMonday, {}, now, 7, true);
    ASSERT_TRUE(plan.now.has_value());
    EXPECT_EQ(nowBannerDetail(*plan.now, plan.alsoNow, now),
              QStringLiteral("due 10:25 \u00b7 25 minutes left   +2 more running"));
    EXPECT_EQ(immersiveBannerDetail(*plan.now, plan.alsoNow, now), QStringLiteral("25 minutes left   +2 more"));
    // With a count of zero the ending about further tasks is dropped.
    EXPECT_EQ(nowBannerDetail(*plan.now, 0, now), QStringLiteral("due 10:25 \u00b7 25 minutes left"));
}

TEST(TimelineTables, WeekToDayKeepsTheWeeksFirstDay)
{
    // 12 March is a Wednesday. Its time of day is dropped and the start goes back to Monday the
    // 10th, as 1 makes Monday the first day of the week.
    const QDateTime week = planStartFor(QDateTime(QDate(2025, 3, 12), QTime(15, 0)), false, 1);
    EXPECT_EQ(week, QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
    EXPECT_EQ(planStartFor(week, true, 1), week);
    // With 7 the week begins on Sunday, so Thursday the 13th goes back to the 9th.
    EXPECT_EQ(planStartFor(QDateTime(QDate(2025, 3, 13), QTime(0, 0)), false, 7),
              QDateTime(QDate(2025, 3, 9), QTime(0, 0)));
    // A step is seven days in the week view and one day in the day view.
    EXPECT_EQ(stepStart(week, -1, false), QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
    EXPECT_EQ(stepStart(week, 1, true), QDateTime(QDate(2025, 3, 11), QTime(0, 0)));
}

} // namespace

namespace {

TEST(TimelineTables, ImmersiveFollowsTheClockWithinTheShownSpan)
{
    const HourBounds bounds{8, 18};
    const QDateTime noon(QDate(2025, 3, 5), QTime(12, 0));
    const auto y = immersiveNowY(kMonday, 7, noon, bounds, 64);
    ASSERT_TRUE(y.has_value());
    // Noon is four hours after the first shown hour: (12 - 8) * 64 = 256.
    EXPECT_DOUBLE_EQ(*y, 256);
    // The offset leaves the line at 256 - 46 = 210 px in a view 500 px high, a little above its
    // middle.
    EXPECT_DOUBLE_EQ(followOffset(*y, 500, 10 * 64), 46);
    EXPECT_EQ(immersiveNowY(kMonday, 7, QDateTime(QDate(2025, 3, 5), QTime(7, 0)), bounds, 64), std::nullopt);
    EXPECT_EQ(immersiveNowY(kMonday.addDays(7), 7, noon, bounds, 64), std::nullopt);
    // A plan of one day covers just the Monday, so Wednesday noon has no place in it.
    EXPECT_EQ(immersiveNowY(kMonday, 1, noon, bounds, 64), std::nullopt);
    EXPECT_DOUBLE_EQ(clampOffset(-20, 500, 640), 0);
    // The furthest offset is the content height less the view height, 640 - 500 = 140.
    EXPECT_DOUBLE_EQ(clampOffset(400, 500, 640), 140);
}

TEST(TimelineTables, SwitchingTheImmersiveSpan)
{
    // A Wednesday in the week of kMonday, which makes that week the current one and the next week
    // a different one.
    const QDateTime now(QDate(2025, 3, 5), QTime(12, 0));
    // From the current week "Day" shows today; from another week its first day.
    EXPECT_EQ(switchSpanAnchor(kMonday, true, now, 1), QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
    EXPECT_EQ(switchSpanAnchor(kMonday.addDays(7), true, now, 1), kMonday.addDays(7));
    // "Week" shows the week of the day that was shown.
    EXPECT_EQ(switchSpanAnchor(QDateTime(QDate(2025, 3, 13), QTime(0, 0)), false, now, 1), kMonday.addDays(7));
    // Going to "Day" from the current week and back again ends on the same Monday.
    EXPECT_EQ(switchSpanAnchor(QDateTime(QDate(2025, 3, 5), QTime(0, 0)), false, now, 1), kMonday);
}

} // namespace
