// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/timeline_geometry.h"

#include "models/schedule/local_time_cache.h"

#include <algorithm>

namespace orvel {

namespace {

// Turns planned days into minutes and pixels for a time grid. Window times become local minutes of
// the day, cut to 0..1440 for the day being drawn. blockGeometry scales those minutes by the hour
// height, and blockPlacement takes its result and adds the lane's position and the detail that
// fits. busyRange gathers the same cut minutes, which openingWindow then widens. No state is kept
// between calls.
constexpr int minutesPerDay = 1440;
constexpr int chipRow = 19;
constexpr int chipGap = 3;
constexpr int rowPadding = 6;
constexpr int maxChipRows = 3;
constexpr double fullBlockHeight = 34;
constexpr double timesLaneWidth = 74;
constexpr int openingMargin = 15;

QDateTime local(const QDateTime& t)
{
    return t.timeSpec() == Qt::LocalTime ? t : t.toLocalTime();
}

// An item that runs across midnight shows on each day it covers, cut at the day's edges.
int topMinute(const DayPlan& day, const PlacedTask& item)
{
    const QDateTime start = local(item.window.start);
    if (start.date() < LocalTimeCache::localDate(day.date))
        return 0;
    return start.time().hour() * 60 + start.time().minute();
}

int bottomMinute(const DayPlan& day, const PlacedTask& item)
{
    // A deadline at exactly 00:00 of the next day also lands here, giving 1440; its own minute of
    // the day would be 0, above the block's top.
    if (LocalTimeCache::localDate(item.window.deadline) > LocalTimeCache::localDate(day.date))
        return minutesPerDay;
    return minuteOfDay(item.window.deadline);
}

} // namespace

int minuteOfDay(const QDateTime& t)
{
    const QTime time = local(t).time();
    return time.hour() * 60 + time.minute();
}

int allDayHeight(const WeekPlan& plan)
{
    qsizetype most = 0;
    for (const DayPlan& day : plan.days)
        most = std::max(most, day.allDay.size());
    if (most == 0)
        return 0;
    const int rows = int(std::min<qsizetype>(most, maxChipRows));
    // Gaps lie only between rows: one row gives 19 + 6 = 25, three give 57 + 6 + 6 = 69.
    return rows * chipRow + rowPadding + (rows - 1) * chipGap;
}

BlockGeometry blockGeometry(const DayPlan& day, const PlacedTask& item, double h)
{
    const int top = topMinute(day, item);
    const int bottom = bottomMinute(day, item);
    return BlockGeometry{std::max((bottom - top) / 60.0 * h, minBlockHeight), top / 60.0 * h};
}

std::optional<MinuteRange> busyRange(const WeekPlan& plan)
{
    std::optional<MinuteRange> range;
    for (const DayPlan& day : plan.days) {
        for (const PlacedTask& item : day.timed) {
            const int top = topMinute(day, item);
            const int bottom = bottomMinute(day, item);
            // The first item seeds the range, so a default 0 never counts as the earliest minute;
            // with no timed items the result stays empty.
            if (!range)
                range = MinuteRange{top, bottom};
            range->from = std::min(range->from, top);
            range->to = std::max(range->to, bottom);
        }
    }
    return range;
}

MinuteRange openingWindow(const WeekPlan& plan)
{
    const auto busy = busyRange(plan);
    if (!busy)
        return MinuteRange{8 * 60, 18 * 60};
    return MinuteRange{std::clamp(busy->from - openingMargin, 0, minutesPerDay),
                       std::clamp(busy->to + openingMargin, 0, minutesPerDay)};
}

BlockPlacement blockPlacement(int lane, int lanes, double columnWidth, const BlockGeometry& geometry)
{
    // A lane count of 0 or less is taken as 1, which avoids dividing by zero.
    const double laneWidth = columnWidth / std::max(1, lanes);
    const bool full = geometry.height >= fullBlockHeight;
    // Lanes count from 0, with 1 px left free on each side. The times test uses the full lane: a
    // 150 px column with 2 lanes has 75 px lanes, so times can show though the block is 73 px
    // wide.
    return BlockPlacement{lane * laneWidth + 1,
                          geometry.top,
                          laneWidth - 2,
                          geometry.height,
                          full && laneWidth >= timesLaneWidth,
                          full ? 3 : 1};
}

} // namespace orvel
