// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/week_plan.h"

#include <QDateTime>

#include <optional>

namespace orvel {

// Vertical geometry of the time grids: a minute of the day m lies at m / 60 * h below the
// top of the day, h being the height of an hour in pixels.

inline constexpr double minBlockHeight = 14;

struct BlockGeometry {
    double height = 0;
    double top = 0;

    bool operator==(const BlockGeometry&) const = default;
};

// A span of minutes of the day, from 0 to 1440.
struct MinuteRange {
    int from = 0;
    int to = 0;

    bool operator==(const MinuteRange&) const = default;
};

// Where a block sits in a day column, and how much of it shows.
struct BlockPlacement {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool showTimes = false;
    int titleLines = 1;

    bool operator==(const BlockPlacement&) const = default;
};

// Local hour * 60 + minute; seconds are ignored.
[[nodiscard]] int minuteOfDay(const QDateTime& t);

// Height of the all-day row: up to three rows of chips, 0 when no shown day has any.
[[nodiscard]] int allDayHeight(const WeekPlan& plan);

// The block of a timed item of day at hour height h. A window that began on an earlier day is
// cut at the top of the day; a block is never shorter than minBlockHeight.
[[nodiscard]] BlockGeometry blockGeometry(const DayPlan& day, const PlacedTask& item, double h);

// The earliest top minute and the latest bottom minute of the timed items of all shown days.
[[nodiscard]] std::optional<MinuteRange> busyRange(const WeekPlan& plan);

// The minutes a grid scrolls to when it opens: the busy range with 15 minutes either side,
// or 08:00 to 18:00 when nothing is timed.
[[nodiscard]] MinuteRange openingWindow(const WeekPlan& plan);

// The block of item lane out of lanes in a day column columnWidth wide. It shows its times
// line when it is at least 34 px high and its lane at least 74 px wide, and up to three title
// lines when at least 34 px high.
[[nodiscard]] BlockPlacement blockPlacement(int lane, int lanes, double columnWidth, const BlockGeometry& geometry);

} // namespace orvel
