// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/grid_drag.h"

#include "models/schedule/duration.h"
#include "platform/date_format.h"
#include "providers/todo_provider.h"
#include "widgets/timeline_math.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {
// Speed gained per second of scrolling.
constexpr double kAcceleration = 200;
}

double edgeScrollStep(int tick, int depth)
{
    // Ticks 0 to 21 are the rest; tick 22 is the first that scrolls.
    if (tick < edgeScrollRestTicks || depth <= 0)
        return 0;
    // Time counts from the end of the rest, so tick 22 starts at 30 px/s. The limit of 600 is
    // reached 2.85 seconds later, (600 - 30) / 200.
    const double seconds = (tick - edgeScrollRestTicks) * edgeScrollTickMs / 1000.0;
    const double speed = std::min(edgeScrollMaxSpeed, edgeScrollStartSpeed + kAcceleration * seconds);
    // A pointer just inside the zone goes at 40 % of the speed at the very edge.
    const double share = 0.4 + 0.6 * std::min(depth, edgeScrollZone) / double(edgeScrollZone);
    // Turns px per second into px for one tick. The first step at full depth is 30 * 1 * 0.016 =
    // 0.48 px, and at depth 18, with a share of 0.7, it is 0.336 px; the fraction is kept.
    return speed * share * edgeScrollTickMs / 1000.0;
}

double edgeScrollTravel(int ticks, int depth)
{
    double travel = 0;
    // Covers ticks 0 to ticks - 1, so 22 ticks travel nothing and 23 include one moving step.
    for (int i = 0; i < ticks; ++i)
        travel += edgeScrollStep(i, depth);
    return travel;
}

QString dragReadout(double fromMinute, double toMinute, bool stretching)
{
    QString text = clockSpan(fromMinute, toMinute);
    if (stretching)
        text += QStringLiteral(" \u00b7 ") + formatDuration(static_cast<int>(std::lround(toMinute - fromMinute)));
    return text;
}

QString movedNotice(const QDateTime& start, bool timed)
{
    const QDateTime local = start.toLocalTime();
    return QStringLiteral("Moved to ") + formatDate(local, timed ? u"EEE HH:mm" : u"EEE");
}

bool clocksSkip(QDate date, int minuteOfDay)
{
    if (!date.isValid() || minuteOfDay < 0 || minuteOfDay >= 1440)
        return false;
    const QTime time(minuteOfDay / 60, minuteOfDay % 60);
    const QDateTime moment(date, time);
    // Qt may report a time in the gap as invalid or shift it to one that exists, so a moment that
    // no longer reads as what was asked for counts as skipped too.
    return !moment.isValid() || moment.date() != date || moment.time() != time;
}

std::optional<int> skippedHour(QDate date)
{
    if (!date.isValid())
        return std::nullopt;
    // Only a day shorter than 24 hours skips any time.
    const QDateTime start(date, QTime(0, 0));
    const QDateTime next(date.addDays(1), QTime(0, 0));
    if (start.secsTo(next) >= 24 * 3600)
        return std::nullopt;
    // Each hour is probed at its start and its half, so a gap from 02:30 to 03:00 is still found
    // and reported as hour 2.
    for (int hour = 0; hour < 24; ++hour)
        if (clocksSkip(date, hour * 60) || clocksSkip(date, hour * 60 + 30))
            return hour;
    return std::nullopt;
}

QString skippedTimeNotice(QDate date)
{
    return QStringLiteral("That time does not exist on ") + formatDate(date, u"EEE d MMM") +
           QStringLiteral(": the clocks go forward");
}

TodoChanges restoreChanges(const Todo& before)
{
    // Each of the first three fields is either set or marked for clearing, since a field left
    // alone would not tell that the task had no value before.
    TodoChanges change;
    if (before.dueDate && before.dueDate->isValid())
        change.dueDate = *before.dueDate;
    else
        change.clearDueDate = true;
    if (before.dueTime && !before.dueTime->isEmpty())
        change.dueTime = *before.dueTime;
    else
        change.clearDueTime = true;
    if (before.estimatedMinutes)
        change.estimatedMinutes = *before.estimatedMinutes;
    else
        change.clearEstimate = true;
    QList<QDateTime> times;
    times.reserve(before.reminders.size());
    for (const Reminder& reminder : before.reminders)
        times.append(reminder.remindAt);
    // Assigned even when the list is empty, where the fields above use a clear flag.
    change.reminderTimes = times;
    return change;
}

QCoro::Task<> editSchedule(TodoProvider* todos, std::int64_t id, TodoChanges changes)
{
    co_await todos->editTodo(id, std::move(changes));
}

} // namespace orvel
