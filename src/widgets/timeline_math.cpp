// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/timeline_math.h"

#include "models/schedule/duration.h"
#include "models/schedule/timeline_geometry.h"
#include "platform/date_format.h"
#include "providers/auth_provider.h"

#include <algorithm>
#include <cmath>

namespace orvel {

// Converts between pixels and minutes for the planner grids and builds the texts shown above and
// on them. Pointer offsets pass through snapMinutes, so the step follows the zoom; atMinute then
// turns a day and a minute count back into a date-time for drops and drags. No state is kept here:
// zoom, scroll and the current time come in as arguments. Many results are held in range by
// std::clamp, whose lower bound must not exceed the upper, so several bounds are guarded first.
int rulerWidthFor(int windowWidth)
{
    return windowWidth >= 520 ? 46 : 26;
}

double clampHourHeight(double height)
{
    return std::clamp(height, minHourHeight, maxHourHeight);
}

int snapMinutes(double minutes, double hourHeight)
{
    // The step grows when hours are short: at 48 px an hour, 5 minutes would be 4 px of pointer
    // travel, 15 minutes are 12 px. There 67 minutes snap to 60 and 68 to 75.
    const int step = hourHeight >= 60 ? 5 : 15;
    // std::round takes halves away from zero.
    return static_cast<int>(std::round(minutes / step)) * step;
}

int minuteAt(double y, double scroll, double headsHeight, double hourHeight)
{
    if (hourHeight <= 0)
        return 0;
    // With y 300, scroll 100, heads of 40 and 60 px hours this gives 360, or 06:00. A point above
    // the body gives a negative minute, which dropAt pulls back to 0.
    return snapMinutes((y + scroll - headsHeight) / hourHeight * 60.0, hourHeight);
}

std::optional<double> zoomTarget(double current, double factor)
{
    const double target = clampHourHeight(current * factor);
    // The target is clamped already, so at 600 px a zoom by 1.4 comes back as 600 and counts as no
    // change.
    if (std::abs(target - current) < 0.01)
        return std::nullopt;
    return target;
}

double zoomScroll(double scroll, double focusY, double oldHeight, double newHeight)
{
    // Scroll 200 and focus 100 at 60 px hours anchor hour 5; at 84 px that hour lies at 420, so
    // the scroll becomes 320. The result is not clamped: zooming out near the top can give a
    // negative scroll.
    const double anchorHours = (scroll + focusY) / oldHeight;
    return anchorHours * newHeight - focusY;
}

QDateTime atMinute(const QDateTime& day, int minute)
{
    // Built from date and clock time instead of adding seconds, so a daylight-saving change that
    // day does not shift the hour. 1500 gives 01:00 the next day. minute must not be negative,
    // since the remainder would make no valid QTime.
    const QDate date = day.date().addDays(minute / 1440);
    const int rest = minute % 1440;
    return QDateTime(date, QTime(rest / 60, rest % 60));
}

// A 14 px label on 14 px hours needs 22 px, about 1.57 hours, so the step is 2.
int rulerLabelStep(double hourHeight, double labelHeight)
{
    if (hourHeight <= 0)
        return 24;
    // The first label is not raised, so the second comes 6 px closer to it; 2 px between them.
    return std::clamp(static_cast<int>(std::ceil((labelHeight + 6 + 2) / hourHeight)), 1, 24);
}

// The cap of 1440 keeps the upper bound in dropAt, 1440 - length, from going below 0.
int dropLength(const Todo& todo)
{
    // An estimate of 0 would drop a block no one can see or grab; it takes the default too.
    return todo.estimatedMinutes && *todo.estimatedMinutes > 0 ? std::min(*todo.estimatedMinutes, 1440)
                                                               : undatedEstimate;
}

Drop dropAt(const QDateTime& day, int minute, int length)
{
    Drop drop;
    drop.length = length;
    // An hour dropped at 23:45 (1425) starts at 1380 instead, and its deadline is the next
    // midnight.
    drop.start = std::clamp(minute, 0, 1440 - length);
    drop.deadline = atMinute(day, drop.start + length);
    return drop;
}

DragSpan dragSpan(DragKind kind, const DragSpan& start, double dx, double dy, double hourHeight,
                  double columnWidth, int dayCount)
{
    // The offset is snapped, not the resulting time: a block from 10:07 moved by one 15-minute
    // step starts at 10:22. hourHeight must be above 0.
    const int delta = snapMinutes(dy / hourHeight * 60.0, hourHeight);
    DragSpan span = start;
    switch (kind) {
    case DragKind::move: {
        const double length = start.to - start.from;
        span.from = std::clamp(start.from + delta, 0.0, 1440.0 - length);
        span.to = span.from + length;
        // A block changes column once the pointer is half a column away: 130 px over 100 px
        // columns is one column.
        const int columns = columnWidth > 0 ? static_cast<int>(std::round(dx / columnWidth)) : 0;
        span.day = std::clamp(start.day + columns, 0, std::max(0, dayCount - 1));
        break;
    }
    case DragKind::resizeTop:
        // With the bottom at 600 the top stops at 595.
        span.from = std::clamp(start.from + delta, 0.0, std::max(0.0, start.to - minDragMinutes));
        break;
    case DragKind::resizeBottom:
        // A top before midnight counts as 0, so the bottom stays at 5 or later. The inner min
        // keeps the bounds in order near the day's end: a top at 1438 would otherwise ask for
        // 1443.
        span.to = std::clamp(start.to + delta, std::min(1440.0, std::max(start.from, 0.0) + minDragMinutes), 1440.0);
        break;
    }
    return span;
}

DragResult dragResult(const QDateTime& day, const DragSpan& span)
{
    DragResult result;
    // span.day is not read here, so day must already be the date of the span's column.
    result.deadline = atMinute(day, static_cast<int>(std::round(span.to)));
    result.length = std::max(minDragMinutes, static_cast<int>(std::round(span.to - span.from)));
    return result;
}

int topMinute(const DayPlan& day, const PlacedTask& item)
{
    if (item.window.start < day.date)
        return 0;
    return minuteOfDay(item.window.start);
}

int bottomMinute(const PlacedTask& item)
{
    return minuteOfDay(item.window.deadline);
}

int bottomMinute(const DayPlan& day, const PlacedTask& item)
{
    // A deadline at 00:00 the next day has minute 0, yet its block must reach down to 1440 on this
    // day.
    if (item.window.deadline.toLocalTime().date() > day.date.toLocalTime().date())
        return 1440;
    return bottomMinute(item);
}

HourBounds gridBounds(const WeekPlan& plan)
{
    HourBounds bounds;
    for (const DayPlan& day : plan.days) {
        for (const PlacedTask& item : day.timed) {
            const int startHour = item.window.start < day.date ? 0 : item.window.start.time().hour();
            bounds.startHour = std::min(bounds.startHour, startHour);
            const QTime end = item.window.deadline.time();
            // A started hour counts whole: 18:20 widens the end to 19, while 18:00 leaves it at
            // 18.
            bounds.endHour = std::max(bounds.endHour, std::min(24, end.hour() + (end.minute() != 0 ? 1 : 0)));
        }
    }
    return bounds;
}

std::optional<double> immersiveNowY(const QDateTime& anchor, int spanDays, const QDateTime& now,
                                    const HourBounds& bounds, double hourHeight)
{
    const QDate first = anchor.date();
    if (now.date() < first || now.date() >= first.addDays(spanDays))
        return std::nullopt;
    const int m = minuteOfDay(now);
    // The end is inclusive, so at exactly 18:00 the line still shows, on the grid's lower edge.
    if (m < bounds.startHour * 60 || m > bounds.endHour * 60)
        return std::nullopt;
    return (m - bounds.startHour * 60) / 60.0 * hourHeight;
}

double clampOffset(double offset, double areaHeight, double gridHeight)
{
    // A grid shorter than its area has no overflow; the inner max then pins the offset to 0.
    return std::clamp(offset, 0.0, std::max(0.0, gridHeight - areaHeight));
}

double followOffset(double nowY, double areaHeight, double gridHeight)
{
    return clampOffset(nowY - 0.42 * areaHeight, areaHeight, gridHeight);
}

QDateTime switchSpanAnchor(const QDateTime& anchor, bool toDay, const QDateTime& now, int weekStartsOn)
{
    // toDay names the new span, so the one shown until now was the other: a week of 7 days.
    const int shownDays = toDay ? 7 : 1;
    const bool nowShown = now.date() >= anchor.date() && now.date() < anchor.date().addDays(shownDays);
    return planStartFor(nowShown ? now : anchor, toDay, weekStartsOn);
}

int weekStartsOnOf(const AuthProvider* auth)
{
    return auth && auth->user() ? auth->user()->weekStartsOn : 1;
}

bool showWeekendOf(const AuthProvider* auth)
{
    return auth && auth->user() && auth->user()->showWeekend;
}

QDateTime planStartFor(const QDateTime& moment, bool dayPlanner, int weekStartsOn)
{
    if (dayPlanner)
        return QDateTime(moment.date(), QTime(0, 0));
    return weekStartFor(moment, weekStartsOn);
}

QDateTime stepStart(const QDateTime& start, int delta, bool dayPlanner)
{
    // Calendar days are added, not 24-hour spans, so the result stays at midnight across a clock
    // change.
    return QDateTime(start.date().addDays(dayPlanner ? delta : 7 * delta), QTime(0, 0));
}

QString itemTitle(const PlacedTask& item)
{
    if (item.todo)
        return item.todo->title;
    if (item.event)
        return item.event->summary;
    return {};
}

QString weekBarTitle(const WeekPlan& plan)
{
    if (plan.days.isEmpty())
        return {};
    const QDateTime first = plan.first();
    const QDateTime last = plan.end();
    if (plan.days.size() == 1)
        return formatDate(first, u"EEEE d MMM");
    const bool sameMonth = first.date().year() == last.date().year() && first.date().month() == last.date().month();
    return formatDate(first, u"MMM d") + QStringLiteral(" \u2013 ") + formatDate(last, sameMonth ? u"d" : u"MMM d");
}

QString gridBarTitle(const WeekPlan& plan, bool dayPlanner)
{
    if (plan.days.isEmpty())
        return {};
    if (dayPlanner)
        return formatDate(plan.first(), u"EEEE, MMM d");
    return formatDate(plan.first(), u"MMM d") + QStringLiteral(" - ") + formatDate(plan.end(), u"MMM d");
}

QString deadlineText(int count)
{
    return QString::number(count) + QStringLiteral(" deadline") + (count == 1 ? QString() : QStringLiteral("s"));
}

QString nowBannerDetail(const PlacedTask& item, int alsoNow, const QDateTime& now)
{
    QString text = QStringLiteral("due ") + formatDate(item.window.deadline, u"HH:mm") + QStringLiteral(" \u00b7 ") +
                   spokenDuration(item.window.minutesLeft(now)) + QStringLiteral(" left");
    if (alsoNow >= 1)
        text += QStringLiteral("   +") + QString::number(alsoNow) + QStringLiteral(" more running");
    return text;
}

QString immersiveBannerDetail(const PlacedTask& item, int alsoNow, const QDateTime& now)
{
    QString text = spokenDuration(item.window.minutesLeft(now)) + QStringLiteral(" left");
    if (alsoNow >= 1)
        text += QStringLiteral("   +") + QString::number(alsoNow) + QStringLiteral(" more");
    return text;
}

QString clockSpan(double from, double to)
{
    const auto clock = [](double minutes) {
        // Worked out by hand because QTime has no 24:00: 1440 gives 24 and 0, and 330 gives 05:30.
        const int m = std::clamp(static_cast<int>(std::round(minutes)), 0, 1440);
        return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
    };
    return clock(from) + QStringLiteral(" - ") + clock(to);
}

} // namespace orvel
