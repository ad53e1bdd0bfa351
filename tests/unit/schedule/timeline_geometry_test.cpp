// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/timeline_geometry.h"

#include "schedule_fixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// Checks the arithmetic that lays a week plan out on a timeline: the height of the all-day area,
// where a task's block sits on the hour scale, which minutes to show at first, and how lanes share
// a column. The helpers build plans by hand, so no planner has to run first. Times become minutes
// of the local day, are cut to that day, and are then scaled by the height of an hour. Expected
// values are plain numbers that can be worked out from each case.
const QDateTime wed = at(2025, 6, 4);

// The task is dated by its deadline, and the window's minutes come from the two moments, so a case
// can't state a length that contradicts them.
PlacedTask item(const QDateTime& start, const QDateTime& deadline)
{
    return PlacedTask{task(1, deadline.date()), std::nullopt,
                      TaskWindow{start, deadline, int(start.secsTo(deadline) / 60), false, false}, 0, 1};
}

// The all-day entries are copies of one item, since the tests need just their number.
DayPlan dayWith(QList<PlacedTask> timed, qsizetype allDayItems = 0)
{
    DayPlan day{wed, std::move(timed), {}};
    for (qsizetype i = 0; i < allDayItems; ++i)
        day.allDay.append(item(at(2025, 6, 4, 16, 30), at(2025, 6, 4, 17, 0)));
    return day;
}

TEST(AllDayHeight, GrowsWithTheFullestDayUpToThreeRows)
{
    struct Case {
        std::vector<qsizetype> perDay;
        int height;
    };
    // The first row takes 25 and each further one 22, so two rows give 47 and three give 69. The
    // fullest day decides, and five items still get three rows.
    const Case cases[] = {
        {{}, 0}, {{0, 0, 0}, 0}, {{1}, 25}, {{0, 2, 1}, 47}, {{3}, 69}, {{1, 5, 0}, 69},
    };
    for (const auto& c : cases) {
        WeekPlan plan;
        for (const auto n : c.perDay)
            plan.days.append(dayWith({}, n));
        EXPECT_EQ(allDayHeight(plan), c.height) << "days " << c.perDay.size();
    }
}

TEST(BlockGeometry, PlacesTheWindowOnTheHourScale)
{
    struct Case {
        const char* name;
        QDateTime start;
        QDateTime deadline;
        double h;
        BlockGeometry geometry;
    };
    // The geometry is height, then top. At 56 per hour, 08:45 to 09:15 is 28 high and starts at
    // 8.75 * 56 = 490. At 14 per hour it would be 7 high, so it is raised to the minimum of 14. A
    // window is cut to the day before it is measured, and one due at midnight leaves nothing but
    // that minimum at the top.
    const Case cases[] = {
        {"half an hour ending 09:15", at(2025, 6, 4, 8, 45), at(2025, 6, 4, 9, 15), 56, {28, 490}},
        {"too short at a small scale", at(2025, 6, 4, 8, 45), at(2025, 6, 4, 9, 15), 14, {14, 122.5}},
        {"cut at the top of the day", at(2025, 6, 3, 23, 30), at(2025, 6, 4, 0, 30), 56, {28, 0}},
        {"cut and too short", at(2025, 6, 3, 23, 30), at(2025, 6, 4, 0, 30), 14, {14, 0}},
        {"due at midnight", at(2025, 6, 3, 23, 30), at(2025, 6, 4, 0, 0), 56, {14, 0}},
        {"cut at the bottom of the day", at(2025, 6, 4, 23, 45), at(2025, 6, 5, 0, 15), 56, {14, 1330}},
        {"ends at the next midnight", at(2025, 6, 4, 22, 0), at(2025, 6, 5, 0, 0), 56, {112, 1232}},
        {"covers the whole day", at(2025, 6, 3, 9, 0), at(2025, 6, 6, 9, 0), 10, {240, 0}},
        {"seconds are ignored", at(2025, 6, 4, 10, 0, 59), at(2025, 6, 4, 11, 0, 59), 60, {60, 600}},
        {"given in UTC", at(2025, 6, 4, 10, 0).toUTC(), at(2025, 6, 4, 11, 30).toUTC(), 60, {90, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DayPlan day = dayWith({});
        EXPECT_EQ(blockGeometry(day, item(c.start, c.deadline), c.h), c.geometry);
    }
}

TEST(OpeningWindow, FramesTheBusyMinutesWithAQuarterHourEachSide)
{
    struct Case {
        const char* name;
        QList<PlacedTask> timed;
        std::optional<MinuteRange> busy;
        MinuteRange opening;
    };
    // Ranges are minutes of the day. The margin of 15 is held within 0 and 1440: busy 5 to 35
    // opens at 0 to 50, and 1320 to 1435 opens at 1305 to 1440. With nothing timed the range is
    // 08:00 to 18:00.
    const Case cases[] = {
        {"nothing timed", {}, std::nullopt, {480, 1080}},
        {"just after midnight", {item(at(2025, 6, 4, 0, 5), at(2025, 6, 4, 0, 35))}, MinuteRange{5, 35}, {0, 50}},
        {"late evening", {item(at(2025, 6, 4, 22, 0), at(2025, 6, 4, 23, 55))}, MinuteRange{1320, 1435}, {1305, 1440}},
        {"spread over items",
         {item(at(2025, 6, 4, 9, 0), at(2025, 6, 4, 10, 0)), item(at(2025, 6, 4, 13, 0), at(2025, 6, 4, 14, 30))},
         MinuteRange{540, 870},
         {525, 885}},
        {"from the day before", {item(at(2025, 6, 3, 22, 0), at(2025, 6, 4, 1, 0))}, MinuteRange{0, 60}, {0, 75}},
        {"into the next day", {item(at(2025, 6, 4, 22, 0), at(2025, 6, 5, 1, 0))}, MinuteRange{1320, 1440}, {1305, 1440}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The all-day items carry a window from 16:30 to 17:00, so counting them would show: the
        // case with nothing timed would be busy from 990 to 1020.
        WeekPlan plan;
        plan.days.append(dayWith(c.timed, 2)); // all-day items never count
        plan.days.append(dayWith({}));
        EXPECT_EQ(busyRange(plan), c.busy);
        EXPECT_EQ(openingWindow(plan), c.opening);
    }
}

TEST(BlockPlacement, SplitsTheColumnIntoLanesAndShowsWhatFits)
{
    struct Case {
        int lane;
        int lanes;
        double width;
        double height;
        BlockPlacement placement;
    };
    // Each lane loses 1 on either side: lane 1 of 2 in 148 is 74 wide, so the block starts at 75
    // and is 72 wide. The second and third cases differ by 1 in block width, which turns the flag
    // off, and a height of 33.9 instead of 34 lowers the last value from 3 to 1.
    const Case cases[] = {
        {0, 1, 148, 30, {1, 100, 146, 30, false, 1}},
        {1, 2, 148, 34, {75, 100, 72, 34, true, 3}},
        {1, 2, 146, 34, {74, 100, 71, 34, false, 3}},
        {2, 3, 300, 33.9, {201, 100, 98, 33.9, false, 1}},
        {0, 0, 120, 40, {1, 100, 118, 40, true, 3}}, // an unpacked item takes the whole column
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blockPlacement(c.lane, c.lanes, c.width, BlockGeometry{c.height, 100}), c.placement)
            << "lane " << c.lane << "/" << c.lanes << " in " << c.width;
    }
}

} // namespace
