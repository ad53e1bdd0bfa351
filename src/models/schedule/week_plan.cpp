// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/week_plan.h"

#include "models/schedule/schedule_internal.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>
#include <utility>
#include <vector>

namespace orvel {

using namespace schedule_internal;

namespace {

constexpr std::int64_t maxEventMinutes = std::int64_t(1) << 30;

struct Key {
    std::int64_t start = 0;
    std::int64_t deadline = 0;
};

struct AllDayKey {
    bool done = false;
    std::int64_t deadline = 0;
};

// Scratch space of the lane packing, reused from cluster to cluster and day to day so that
// a day of many small clusters allocates nothing per cluster.
struct Lanes {
    using Busy = std::pair<std::int64_t, int>; // (lane end, lane)
    std::priority_queue<Busy, std::vector<Busy>, std::greater<>> busy;
    std::priority_queue<int, std::vector<int>, std::greater<>> free;
    std::vector<std::size_t> order;
};

// Gives each item of one cluster (sorted by start) the lowest lane whose end is not after
// its start. Starts only grow, so a lane once free stays free until it is taken again:
// the free lanes are exactly those popped off the busy heap.
void _spread(const std::vector<Key>& keys, const std::vector<std::size_t>& order, std::size_t begin,
             std::size_t end, QList<PlacedTask>& sorted, Lanes& lanes)
{
    lanes.busy = {};
    lanes.free = {};
    int opened = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const Key& key = keys[order[i]];
        while (!lanes.busy.empty() && lanes.busy.top().first <= key.start) {
            lanes.free.push(lanes.busy.top().second);
            lanes.busy.pop();
        }
        int lane = opened;
        if (lanes.free.empty()) {
            ++opened;
        } else {
            lane = lanes.free.top();
            lanes.free.pop();
        }
        lanes.busy.emplace(key.deadline, lane);
        sorted[qsizetype(i)].lane = lane;
    }
    for (std::size_t i = begin; i < end; ++i)
        sorted[qsizetype(i)].lanes = opened;
}

// packDay with the instants of each item's window already known (keys[i] belongs to
// items[i]). Leaves in lanes.order the input position of each packed item.
QList<PlacedTask> pack(QList<PlacedTask> items, const std::vector<Key>& keys, Lanes& lanes)
{
    auto& order = lanes.order;
    order.resize(std::size_t(items.size()));
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Key& x = keys[a];
        const Key& y = keys[b];
        if (x.start != y.start)
            return x.start < y.start;
        if (x.deadline != y.deadline)
            return x.deadline < y.deadline;
        return a < b;
    });

    QList<PlacedTask> sorted;
    sorted.reserve(items.size());
    for (const auto i : order)
        sorted.append(std::move(items[qsizetype(i)]));

    std::size_t begin = 0;
    std::int64_t latest = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Key& key = keys[order[i]];
        if (i == begin) {
            latest = key.deadline;
        } else if (key.start >= latest) {
            _spread(keys, order, begin, i, sorted, lanes);
            begin = i;
            latest = key.deadline;
        } else {
            latest = std::max(latest, key.deadline);
        }
    }
    if (begin < order.size())
        _spread(keys, order, begin, order.size(), sorted, lanes);
    return sorted;
}

// Where a running item sits until the plan is complete, so that WeekPlan::now can be made
// as the very item the day shows, lanes included.
struct Running {
    std::int64_t deadline = 0;
    Span span;
    qsizetype todo = -1;  // index into the task list, or -1
    qsizetype event = -1; // index into the event list, or -1
    int day = -1;         // shown day holding it in timed, or -1
    qsizetype slot = -1;  // its position in that day's timed list before packing
};

} // namespace

bool DayPlan::isWeekend() const
{
    return date.isValid() && LocalTimeCache::localDate(date).dayOfWeek() >= Qt::Saturday;
}

QDateTime WeekPlan::first() const
{
    return days.isEmpty() ? QDateTime() : days.first().date;
}

QDateTime WeekPlan::end() const
{
    return days.isEmpty() ? QDateTime() : days.last().date;
}

QDateTime weekStartFor(const QDateTime& date, int weekStartsOn)
{
    if (!date.isValid())
        return {};
    const QDate day = LocalTimeCache::localDate(date);
    const int back = ((day.dayOfWeek() - weekStartsOn) % 7 + 7) % 7;
    LocalTimeCache clock;
    return clock.localAt(clock.midnight(day.addDays(-back)));
}

QList<PlacedTask> packDay(QList<PlacedTask> items)
{
    LocalTimeCache clock;
    std::vector<Key> keys;
    keys.reserve(std::size_t(items.size()));
    for (const auto& item : std::as_const(items))
        keys.push_back({clock.instantOf(item.window.start), clock.instantOf(item.window.deadline)});
    Lanes lanes;
    return pack(std::move(items), keys, lanes);
}

WeekPlan buildWeek(const QList<Todo>& todos, const QDateTime& firstDay, const QList<CalendarEvent>& events,
                   const QDateTime& now, int dayCount, bool showWeekend)
{
    WeekPlan plan;
    LocalTimeCache clock;
    const QDate firstDate = firstDay.isValid() ? LocalTimeCache::localDate(firstDay) : QDate();
    const int count = firstDate.isValid() ? std::max(0, dayCount) : 0;
    const auto firstJulianDay = firstDate.toJulianDay();

    // bounds[i] is the first instant of day i; a day lasts until the next one begins.
    std::vector<std::int64_t> bounds(std::size_t(count) + 1);
    std::vector<int> shownAt(std::size_t(count), -1);
    for (int i = 0; i <= count; ++i)
        bounds[std::size_t(i)] = clock.midnight(firstDate.addDays(i));
    for (int i = 0; i < count; ++i) {
        const bool weekend = firstDate.addDays(i).dayOfWeek() >= Qt::Saturday;
        if (showWeekend || count < 2 || !weekend) {
            shownAt[std::size_t(i)] = int(plan.days.size());
            plan.days.append(DayPlan{clock.localAt(bounds[std::size_t(i)]), {}, {}});
        }
    }
    const auto shown = std::size_t(plan.days.size());
    std::vector<QList<PlacedTask>> timed(shown);
    std::vector<QList<PlacedTask>> allDay(shown);
    std::vector<std::vector<Key>> timedKeys(shown);
    std::vector<std::vector<AllDayKey>> allDayKeys(shown);

    const bool hasNow = now.isValid();
    const auto nowAt = hasNow ? clock.instantOf(now) : 0;
    const auto nowDay = hasNow ? LocalTimeCache::localDate(now).toJulianDay() : 0;
    std::optional<Running> running;
    int runningCount = 0;
    // Ties keep the first candidate: tasks in list order come before events.
    const auto consider = [&](const Running& candidate) {
        ++runningCount;
        if (!running || candidate.deadline < running->deadline)
            running = candidate;
    };

    for (qsizetype i = 0; i < todos.size(); ++i) {
        const Todo& todo = todos[i];
        if (!todo.dueDate || !todo.dueDate->isValid()) {
            if (!todo.completed)
                plan.undated.append(todo);
            continue;
        }
        const auto dueDay = todo.dueDate->toJulianDay();
        const auto offset = dueDay - firstJulianDay;
        if (offset < 0 || offset >= count) {
            if (hasNow && mayOverlap(dueDay, windowMinutes(todo), nowDay, nowDay)) {
                const Span span = spanFor(todo, dueMinuteOfDay(todo), clock);
                if (span.contains(nowAt))
                    consider({span.deadline, span, i, -1, -1, -1});
            }
            continue;
        }
        if (!todo.completed)
            ++plan.dueCount;
        const Span span = spanFor(todo, dueMinuteOfDay(todo), clock);
        const int day = shownAt[std::size_t(offset)];
        const bool runs = hasNow && span.contains(nowAt);
        if (day < 0) {
            if (runs)
                consider({span.deadline, span, i, -1, -1, -1});
            continue;
        }
        const auto d = std::size_t(day);
        PlacedTask item{todo, std::nullopt, windowOf(span, clock), 0, 1};
        if (span.timeAssumed) {
            allDay[d].append(std::move(item));
            allDayKeys[d].push_back({todo.completed, span.deadline});
            if (runs)
                consider({span.deadline, span, i, -1, -1, -1});
        } else {
            if (runs)
                consider({span.deadline, span, i, -1, day, timed[d].size()});
            timed[d].append(std::move(item));
            timedKeys[d].push_back({span.start, span.deadline});
        }
    }

    for (qsizetype e = 0; e < events.size() && count > 0; ++e) {
        const CalendarEvent& event = events[e];
        if (!event.startsAt.isValid() || !event.endsAt.isValid())
            continue;
        const auto endAt = clock.instantOf(event.endsAt);
        if (endAt < bounds.front() || endAt >= bounds.back())
            continue;
        const auto dayIndex = std::upper_bound(bounds.begin(), bounds.end(), endAt) - bounds.begin() - 1;
        const int day = shownAt[std::size_t(dayIndex)];
        if (day < 0)
            continue;
        const auto startAt = clock.instantOf(event.startsAt);
        const auto minutes = std::clamp((endAt - startAt) / LocalTimeCache::msPerMinute, std::int64_t(1),
                                        maxEventMinutes);
        const Span span{startAt, endAt, int(minutes), false, false};
        const auto d = std::size_t(day);
        if (hasNow && span.contains(nowAt))
            consider({span.deadline, span, -1, e, day, timed[d].size()});
        timed[d].append(PlacedTask{std::nullopt, event, windowOf(span, clock), 0, 1});
        timedKeys[d].push_back({startAt, endAt});
    }

    Lanes lanes;
    std::vector<std::size_t> allDayOrder;
    for (std::size_t d = 0; d < shown; ++d) {
        DayPlan& day = plan.days[qsizetype(d)];
        day.timed = pack(std::move(timed[d]), timedKeys[d], lanes);
        if (running && running->day == int(d)) {
            const auto at = std::find(lanes.order.begin(), lanes.order.end(), std::size_t(running->slot));
            running->slot = at - lanes.order.begin();
        }

        // Open before completed, then by deadline; the sort is stable, so ties keep their order.
        QList<PlacedTask>& list = allDay[d];
        const auto& keys = allDayKeys[d];
        allDayOrder.resize(std::size_t(list.size()));
        std::iota(allDayOrder.begin(), allDayOrder.end(), std::size_t(0));
        std::stable_sort(allDayOrder.begin(), allDayOrder.end(), [&](std::size_t a, std::size_t b) {
            if (keys[a].done != keys[b].done)
                return keys[b].done;
            return keys[a].deadline < keys[b].deadline;
        });
        day.allDay.reserve(list.size());
        for (const auto i : allDayOrder)
            day.allDay.append(std::move(list[qsizetype(i)]));
    }

    if (running) {
        if (running->day >= 0) {
            plan.now = plan.days[running->day].timed[running->slot];
        } else {
            plan.now = PlacedTask{todos[running->todo], std::nullopt, windowOf(running->span, clock), 0, 1};
        }
        plan.alsoNow = runningCount - 1;
    }
    return plan;
}

} // namespace orvel
