// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/week_plan.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvel {

class AuthProvider;

// The arithmetic of the planner grids, apart from the widgets so that tables can check it:
// snapping, zoom limits, where a drop or a drag lands, the shown hours of the immersive grid,
// and the texts of the bars above the grids.

inline constexpr double minHourHeight = 14;
inline constexpr double maxHourHeight = 600;
inline constexpr double zoomStep = 1.4;            // the zoom buttons
inline constexpr double wheelZoomStep = 1.15;      // the wheel over the ruler, Ctrl+wheel
inline constexpr int resizeStrip = 12;             // the resize strips at a block's edges
inline constexpr int minDragMinutes = 5;           // the shortest block a drag can leave
inline constexpr int undatedEstimate = 30;         // the length of a dropped task without estimate

// 46 px on a window at least 520 wide, otherwise 26; a wide ruler labels "9:00" instead of "9".
[[nodiscard]] int rulerWidthFor(int windowWidth);
[[nodiscard]] inline bool isWideRuler(int rulerWidth) { return rulerWidth >= 46; }

[[nodiscard]] double clampHourHeight(double height);
// Every how many hours the hour ruler is labelled so that labels labelHeight tall never overlap:
// a label sits 6 px above its hour line, the first one on it.
[[nodiscard]] int rulerLabelStep(double hourHeight, double labelHeight);
// Minutes rounded to 5 when an hour is at least 60 px tall, else to 15; halves away from zero.
[[nodiscard]] int snapMinutes(double minutes, double hourHeight);
// The snapped minute of the day under a point y px below the top of a grid whose body starts
// headsHeight px down and is scrolled by scroll px.
[[nodiscard]] int minuteAt(double y, double scroll, double headsHeight, double hourHeight);
// The new hour height of a zoom by factor, or none when it would not change (at a limit).
[[nodiscard]] std::optional<double> zoomTarget(double current, double factor);
// The scroll position that keeps the hour under focusY in place across a zoom.
[[nodiscard]] double zoomScroll(double scroll, double focusY, double oldHeight, double newHeight);

// Wall-clock minute of the day after the local midnight of day; 1440 is the next midnight.
[[nodiscard]] QDateTime atMinute(const QDateTime& day, int minute);

// Where a task dropped at a minute of a day goes: it starts there (held so that it ends by
// midnight) and lasts its estimate, or 30 minutes without one.
struct Drop {
    int start = 0;
    int length = undatedEstimate;
    QDateTime deadline;

    bool operator==(const Drop&) const = default;
};
[[nodiscard]] int dropLength(const Todo& todo);
[[nodiscard]] Drop dropAt(const QDateTime& day, int minute, int length);

// A block being moved or resized: its column and its top and bottom minutes.
enum class DragKind { move, resizeTop, resizeBottom };
struct DragSpan {
    int day = 0;
    double from = 0;
    double to = 0;

    bool operator==(const DragSpan&) const = default;
};
// The span after a pointer offset of (dx, dy) px from where the drag began at start. Moves stay
// within the dayCount shown columns and the day; resizes never leave less than 5 minutes.
[[nodiscard]] DragSpan dragSpan(DragKind kind, const DragSpan& start, double dx, double dy, double hourHeight,
                                double columnWidth, int dayCount);
// The deadline and length a finished drag saves.
struct DragResult {
    QDateTime deadline;
    int length = minDragMinutes;

    bool operator==(const DragResult&) const = default;
};
[[nodiscard]] DragResult dragResult(const QDateTime& day, const DragSpan& span);

// The top minute of a timed item on its day (0 when its window began the day before) and its
// bottom minute (its deadline's; 0 for a deadline at midnight).
[[nodiscard]] int topMinute(const DayPlan& day, const PlacedTask& item);
[[nodiscard]] int bottomMinute(const PlacedTask& item);
// The bottom minute on day itself: 1440 when the deadline lies on a later day.
[[nodiscard]] int bottomMinute(const DayPlan& day, const PlacedTask& item);

// The hours an immersive grid shows: 08:00 to 18:00, widened to hold every timed item.
struct HourBounds {
    int startHour = 8;
    int endHour = 18;

    bool operator==(const HourBounds&) const = default;
};
[[nodiscard]] HourBounds gridBounds(const WeekPlan& plan);

// Where now lies in an immersive grid showing spanDays calendar days from anchor and the hours
// of bounds: none outside the days or the hours, else px below the top of the first hour.
[[nodiscard]] std::optional<double> immersiveNowY(const QDateTime& anchor, int spanDays, const QDateTime& now,
                                                  const HourBounds& bounds, double hourHeight);
// An offset held within 0 and the overflow of a grid gridHeight tall in an area areaHeight tall.
[[nodiscard]] double clampOffset(double offset, double areaHeight, double gridHeight);
// The offset that keeps the now line 42 % of the way down the area.
[[nodiscard]] double followOffset(double nowY, double areaHeight, double gridHeight);
// The first shown day after switching the immersive span to a day (toDay) or a week: today
// when now lies within the span shown before, else the old span's own day or week.
[[nodiscard]] QDateTime switchSpanAnchor(const QDateTime& anchor, bool toDay, const QDateTime& now, int weekStartsOn);

// The signed-in user's first day of the week (1 = Monday) and weekend choice, with the
// defaults when nobody is signed in: what every planner view lays its days out by.
[[nodiscard]] int weekStartsOnOf(const AuthProvider* auth);
[[nodiscard]] bool showWeekendOf(const AuthProvider* auth);

// The local midnight of the first shown day for a moment: its own day in the day planner,
// else the start of its week.
[[nodiscard]] QDateTime planStartFor(const QDateTime& moment, bool dayPlanner, int weekStartsOn);
// start moved by delta days in the day planner, delta weeks otherwise (wall-clock midnight).
[[nodiscard]] QDateTime stepStart(const QDateTime& start, int delta, bool dayPlanner);

// The title of an item: the task's title or the event's summary.
[[nodiscard]] QString itemTitle(const PlacedTask& item);
// "Mar 3 – 9", "Mar 31 – Apr 6", or "Tuesday 5 Mar" for one day (the narrow week bar).
[[nodiscard]] QString weekBarTitle(const WeekPlan& plan);
// "Mar 3 - Mar 9", or "Wednesday, Mar 5" in the day planner (the wide grid bar).
[[nodiscard]] QString gridBarTitle(const WeekPlan& plan, bool dayPlanner);
// "0 deadlines", "1 deadline", "5 deadlines".
[[nodiscard]] QString deadlineText(int count);
// The narrow now banner's second line: "due 10:30 · 25 minutes left   +2 more running".
[[nodiscard]] QString nowBannerDetail(const PlacedTask& item, int alsoNow, const QDateTime& now);
// The immersive banner's second line: "1 hour 5 minutes left   +2 more".
[[nodiscard]] QString immersiveBannerDetail(const PlacedTask& item, int alsoNow, const QDateTime& now);
// "05:30 - 24:00": the text of the drop hint, clock values held within 0 to 1440.
[[nodiscard]] QString clockSpan(double from, double to);

} // namespace orvel
