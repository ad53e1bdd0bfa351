// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/week_plan.h"

#include "models/schedule/schedule_internal.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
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

// The lane packing of one day, on keys alone. After pack(), order lists the item indices in
// packed order and lane / lanes are indexed by item. The buffers are reused from day to day
// and cluster to cluster, so a day of many small clusters allocates nothing per cluster.
struct Packing {
    std::vector<std::size_t> order;
    std::vector<int> lane;
    std::vector<int> lanes;

    void pack(const std::vector<Key>& keys);

private:
    // A key with its item index, sorted by value so that comparisons stay in one array.
    struct Sorted {
        std::int64_t start = 0;
        std::int64_t deadline = 0;
        std::size_t item = 0;
    };

    void _spread(std::size_t begin, std::size_t end);
    void _grow(std::size_t& leaves);

    std::vector<Sorted> m_sorted;
    // A tournament tree over the lanes of one cluster, leaves from index leaves on: each node
    // holds the earliest end of the lanes below it, a lane never taken ending at the minimum.
    std::vector<std::int64_t> m_ends;
    std::vector<std::int64_t> m_grown;
};

void Packing::pack(const std::vector<Key>& keys)
{
    const std::size_t n = keys.size();
    order.resize(n);
    lane.assign(n, 0);
    lanes.assign(n, 1);
    m_sorted.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_sorted[i] = {keys[i].start, keys[i].deadline, i};
    // Ties on start and deadline keep input order: the item index decides last.
    std::sort(m_sorted.begin(), m_sorted.end(), [](const Sorted& x, const Sorted& y) {
        if (x.start != y.start)
            return x.start < y.start;
        if (x.deadline != y.deadline)
            return x.deadline < y.deadline;
        return x.item < y.item;
    });
    for (std::size_t i = 0; i < n; ++i)
        order[i] = m_sorted[i].item;

    std::size_t begin = 0;
    std::int64_t latest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Sorted& key = m_sorted[i];
        if (i == begin) {
            latest = key.deadline;
        } else if (key.start >= latest) {
            _spread(begin, i);
            begin = i;
            latest = key.deadline;
        } else {
            latest = std::max(latest, key.deadline);
        }
    }
    if (begin < n)
        _spread(begin, n);
}

// Gives each item of one cluster (sorted by start) the lowest lane whose end is not after
// its start. The lowest free lane is found by one walk down the tree, left wherever the left
// half has one; when every lane is busy the tree doubles, its new lanes free.
void Packing::_spread(std::size_t begin, std::size_t end)
{
    constexpr auto never = std::numeric_limits<std::int64_t>::min();
    std::size_t leaves = 1;
    while (leaves < std::min<std::size_t>(end - begin, 16))
        leaves *= 2;
    m_ends.assign(2 * leaves, never);
    int opened = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const Sorted& key = m_sorted[i];
        if (m_ends[1] > key.start)
            _grow(leaves);
        std::size_t node = 1;
        while (node < leaves) {
            node *= 2;
            if (m_ends[node] > key.start)
                ++node;
        }
        const int taken = int(node - leaves);
        m_ends[node] = key.deadline;
        for (node /= 2; node > 0; node /= 2)
            m_ends[node] = std::min(m_ends[2 * node], m_ends[2 * node + 1]);
        opened = std::max(opened, taken + 1);
        lane[key.item] = taken;
    }
    for (std::size_t i = begin; i < end; ++i)
        lanes[m_sorted[i].item] = opened;
}

// Doubles the lanes of the tree, keeping the ends of the lanes it has.
void Packing::_grow(std::size_t& leaves)
{
    constexpr auto never = std::numeric_limits<std::int64_t>::min();
    m_grown.assign(4 * leaves, never);
    std::copy(m_ends.begin() + std::ptrdiff_t(leaves), m_ends.end(), m_grown.begin() + std::ptrdiff_t(2 * leaves));
    leaves *= 2;
    for (std::size_t node = leaves - 1; node > 0; --node)
        m_grown[node] = std::min(m_grown[2 * node], m_grown[2 * node + 1]);
    m_ends.swap(m_grown);
}

// An item of a day before it becomes a PlacedTask: its span and where its record is.
// Planning sorts and packs these, and each PlacedTask is then made once, in its final place.
struct Entry {
    Span span;
    qsizetype source = 0; // index into the task list, or into the event list for an event
    bool event = false;
    bool done = false;
};

// A running item. day and entry locate it when a shown day holds it in timed, so that
// WeekPlan::now can be the very item the day shows, lanes included; otherwise it is a task.
struct Running {
    Span span;
    qsizetype todo = -1;
    int day = -1;
    std::size_t entry = 0;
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
    Packing packing;
    packing.pack(keys);
    QList<PlacedTask> packed;
    packed.reserve(items.size());
    for (const auto i : packing.order) {
        PlacedTask& item = packed.emplaceBack(std::move(items[qsizetype(i)]));
        item.lane = packing.lane[i];
        item.lanes = packing.lanes[i];
    }
    return packed;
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
    std::vector<std::vector<Entry>> timed(shown);
    std::vector<std::vector<Entry>> allDay(shown);
    std::vector<qsizetype> undatedAt;

    const bool hasNow = now.isValid();
    const auto nowAt = hasNow ? clock.instantOf(now) : 0;
    const auto nowDay = hasNow ? LocalTimeCache::localDate(now).toJulianDay() : 0;
    std::optional<Running> running;
    int runningCount = 0;
    // A window that began before the day it ends on is drawn, cut, on each earlier shown day it
    // covers too; before is the index of the day it ends on (count when it ends after the range).
    const auto placeEarlier = [&](const Span& span, qsizetype source, int before, bool done) {
        if (span.start >= bounds[std::size_t(std::min(before, count))])
            return;
        const auto from = std::upper_bound(bounds.begin(), bounds.end(), span.start) - bounds.begin() - 1;
        for (auto d = std::max<std::ptrdiff_t>(from, 0); d < before && d < count; ++d) {
            if (span.deadline <= bounds[std::size_t(d)])
                break;
            if (const int shownDay = shownAt[std::size_t(d)]; shownDay >= 0)
                timed[std::size_t(shownDay)].push_back({span, source, false, done});
        }
    };
    // Ties keep the first candidate: tasks in list order come before events.
    const auto consider = [&](const Running& candidate) {
        ++runningCount;
        if (!running || candidate.span.deadline < running->span.deadline)
            running = candidate;
    };

    for (qsizetype i = 0; i < todos.size(); ++i) {
        const Todo& todo = todos[i];
        if (!todo.dueDate || !todo.dueDate->isValid()) {
            if (!todo.completed)
                undatedAt.push_back(i);
            continue;
        }
        const auto dueDay = todo.dueDate->toJulianDay();
        const auto offset = dueDay - firstJulianDay;
        if (offset < 0 || offset >= count) {
            const bool mayRunNow = hasNow && mayOverlap(dueDay, windowMinutes(todo), nowDay, nowDay);
            const bool mayReachIn = offset >= count && mayOverlap(dueDay, windowMinutes(todo), firstJulianDay,
                                                                  firstJulianDay + count - 1);
            if (mayRunNow || mayReachIn) {
                const Span span = spanFor(todo, dueMinuteOfDay(todo), clock);
                if (mayRunNow && span.contains(nowAt))
                    consider({span, i, -1, 0});
                if (mayReachIn && !span.timeAssumed)
                    placeEarlier(span, i, count, todo.completed);
            }
            continue;
        }
        if (!todo.completed)
            ++plan.dueCount;
        const Span span = spanFor(todo, dueMinuteOfDay(todo), clock);
        const bool runs = hasNow && span.contains(nowAt);
        const int day = shownAt[std::size_t(offset)];
        if (day < 0 || span.timeAssumed) {
            // A task due on a hidden weekend day is on no day of the plan, yet while it runs
            // it is what runs now, just as a task due outside the shown week is.
            if (runs)
                consider({span, i, -1, 0});
            if (!span.timeAssumed)
                placeEarlier(span, i, int(offset), todo.completed);
            if (day >= 0)
                allDay[std::size_t(day)].push_back({span, i, false, todo.completed});
            continue;
        }
        auto& list = timed[std::size_t(day)];
        if (runs)
            consider({span, i, day, list.size()});
        list.push_back({span, i, false, todo.completed});
        placeEarlier(span, i, int(offset), todo.completed);
    }

    plan.undated.reserve(qsizetype(undatedAt.size()));
    for (const auto i : undatedAt)
        plan.undated.append(todos[i]);

    for (qsizetype e = 0; e < events.size() && count > 0; ++e) {
        const CalendarEvent& event = events[e];
        if (!event.startsAt.isValid() || !event.endsAt.isValid())
            continue;
        // A floating event days away from the planned ones is left out by its calendar dates,
        // without the exact local conversion; two days cover any clock change.
        if (event.endsAt.timeSpec() == Qt::LocalTime && event.startsAt.timeSpec() == Qt::LocalTime) {
            const auto endDay = event.endsAt.date().toJulianDay();
            const auto startDay = event.startsAt.date().toJulianDay();
            if (std::max(endDay, startDay) < firstJulianDay - 2 || std::min(startDay, endDay) > firstJulianDay + count + 1)
                continue;
        }
        if (event.allDay) {
            // Whole days from the start's up to the end's, which is not included; one day at least.
            const auto startDay = LocalTimeCache::localDate(event.startsAt).toJulianDay();
            const auto endDay = std::max(LocalTimeCache::localDate(event.endsAt).toJulianDay(), startDay + 1);
            for (auto d = std::max(startDay, firstJulianDay); d < endDay && d < firstJulianDay + count; ++d) {
                const auto index = std::size_t(d - firstJulianDay);
                if (const int day = shownAt[index]; day >= 0) {
                    const Span span{bounds[index], bounds[index + 1], int((bounds[index + 1] - bounds[index]) /
                                                                          LocalTimeCache::msPerMinute),
                                    false, false};
                    allDay[std::size_t(day)].push_back({span, e, true, false});
                }
            }
            continue;
        }
        const auto startAt = clock.instantOf(event.startsAt);
        const auto endAt = clock.instantOf(event.endsAt);
        const auto minutes = std::clamp((endAt - startAt) / LocalTimeCache::msPerMinute, std::int64_t(1),
                                        maxEventMinutes);
        const Span span{startAt, endAt, int(minutes), false, false};
        // The days the event covers, its end not included; one that ends as it starts (or
        // before) is on the day of its end.
        std::ptrdiff_t firstIndex = 0;
        std::ptrdiff_t lastIndex = 0;
        if (endAt > startAt) {
            firstIndex = std::upper_bound(bounds.begin(), bounds.end(), startAt) - bounds.begin() - 1;
            lastIndex = std::lower_bound(bounds.begin(), bounds.end(), endAt) - bounds.begin() - 1;
        } else {
            firstIndex = lastIndex = std::upper_bound(bounds.begin(), bounds.end(), endAt) - bounds.begin() - 1;
        }
        firstIndex = std::max<std::ptrdiff_t>(firstIndex, 0);
        lastIndex = std::min<std::ptrdiff_t>(lastIndex, count - 1);
        const bool runs = hasNow && span.contains(nowAt);
        std::optional<Running> candidate;
        for (auto d = firstIndex; d <= lastIndex; ++d) {
            const int day = shownAt[std::size_t(d)];
            if (day < 0)
                continue;
            auto& list = timed[std::size_t(day)];
            // While it runs, now is its piece on today, or on the first shown day it covers.
            if (runs && (!candidate || (bounds[std::size_t(d)] <= nowAt && nowAt < bounds[std::size_t(d) + 1])))
                candidate = Running{span, -1, day, list.size()};
            list.push_back({span, e, true, false});
        }
        if (candidate)
            consider(*candidate);
    }

    // Placed items point into copies of the two lists, which share their storage with the
    // caller's: no record is copied, and none can dangle when the caller's list changes.
    std::shared_ptr<const QList<Todo>> todoOwner;
    std::shared_ptr<const QList<CalendarEvent>> eventOwner;
    const auto sharedTodo = [&](qsizetype index) {
        if (!todoOwner)
            todoOwner = std::make_shared<const QList<Todo>>(todos);
        return SharedRecord<Todo>::inList(todoOwner, index);
    };
    const auto makeItem = [&](QList<PlacedTask>& into, const Entry& entry) -> PlacedTask& {
        PlacedTask& item = into.emplaceBack();
        if (entry.event) {
            if (!eventOwner)
                eventOwner = std::make_shared<const QList<CalendarEvent>>(events);
            item.event = SharedRecord<CalendarEvent>::inList(eventOwner, entry.source);
        } else {
            item.todo = sharedTodo(entry.source);
        }
        item.window = windowOf(entry.span, clock);
        return item;
    };

    Packing packing;
    std::vector<Key> keys;
    std::vector<std::size_t> allDayOrder;
    for (std::size_t d = 0; d < shown; ++d) {
        DayPlan& day = plan.days[qsizetype(d)];

        const auto& timedEntries = timed[d];
        keys.clear();
        for (const Entry& entry : timedEntries)
            keys.push_back({entry.span.start, entry.span.deadline});
        packing.pack(keys);
        day.timed.reserve(qsizetype(timedEntries.size()));
        for (const auto i : packing.order) {
            PlacedTask& item = makeItem(day.timed, timedEntries[i]);
            item.lane = packing.lane[i];
            item.lanes = packing.lanes[i];
            if (running && running->day == int(d) && running->entry == i)
                plan.now = item;
        }

        // Open before completed, then by deadline; the sort is stable, so ties keep their order.
        const auto& allDayEntries = allDay[d];
        allDayOrder.resize(allDayEntries.size());
        std::iota(allDayOrder.begin(), allDayOrder.end(), std::size_t(0));
        std::stable_sort(allDayOrder.begin(), allDayOrder.end(), [&](std::size_t a, std::size_t b) {
            const Entry& x = allDayEntries[a];
            const Entry& y = allDayEntries[b];
            if (x.done != y.done)
                return y.done;
            return x.span.deadline < y.span.deadline;
        });
        day.allDay.reserve(qsizetype(allDayEntries.size()));
        for (const auto i : allDayOrder)
            makeItem(day.allDay, allDayEntries[i]);
    }

    if (running) {
        if (running->day < 0)
            plan.now = PlacedTask{sharedTodo(running->todo), {}, windowOf(running->span, clock), 0, 1};
        plan.alsoNow = runningCount - 1;
    }
    return plan;
}

} // namespace orvel
