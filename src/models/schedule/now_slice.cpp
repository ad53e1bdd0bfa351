// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/now_slice.h"

#include "models/schedule/schedule_internal.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <vector>

namespace orvel {

using namespace schedule_internal;

namespace {

constexpr std::int64_t horizonMs = 18LL * 60 * LocalTimeCache::msPerMinute;
constexpr qsizetype maxSlices = 24;

struct Candidate {
    Span span;
    qsizetype todo = 0;
};

} // namespace

QList<NowSlice> nowSlices(const QList<Todo>& todos, const QDateTime& now)
{
    if (!now.isValid())
        return {};
    LocalTimeCache clock;
    const auto nowAt = clock.instantOf(now);
    const auto horizon = nowAt + horizonMs;
    const auto nowDay = LocalTimeCache::localDate(now).toJulianDay();
    const auto horizonDay = clock.localAt(horizon).date().toJulianDay();

    std::vector<Candidate> candidates;
    for (qsizetype i = 0; i < todos.size(); ++i) {
        const Todo& todo = todos[i];
        if (todo.completed || !todo.dueDate || !todo.dueDate->isValid())
            continue;
        if (!mayOverlap(todo.dueDate->toJulianDay(), windowMinutes(todo), nowDay, horizonDay))
            continue;
        const Span span = spanFor(todo, dueMinuteOfDay(todo), clock);
        if (nowAt < span.deadline && span.start <= horizon)
            candidates.push_back({span, i});
    }
    if (candidates.empty())
        return {};

    // Only the earliest boundaries are ever reached (24 slices at most), so the boundaries,
    // starts and deadlines are kept as heaps and taken in order as the sweep needs them.
    const std::greater<> earlier;
    std::vector<std::int64_t> boundaries{nowAt};
    std::vector<std::int64_t> deadlines;
    std::vector<std::size_t> starts;
    deadlines.reserve(candidates.size());
    starts.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Span& span = candidates[i].span;
        for (const auto at : {span.start, span.deadline}) {
            if (nowAt < at && at < horizon)
                boundaries.push_back(at);
        }
        deadlines.push_back(span.deadline);
        starts.push_back(i);
    }
    const auto startsLater = [&](std::size_t a, std::size_t b) {
        return candidates[a].span.start > candidates[b].span.start;
    };
    std::make_heap(boundaries.begin(), boundaries.end(), earlier);
    std::make_heap(deadlines.begin(), deadlines.end(), earlier);
    std::make_heap(starts.begin(), starts.end(), startsLater);
    const auto takeBoundary = [&] {
        const auto at = boundaries.front();
        while (!boundaries.empty() && boundaries.front() == at) {
            std::pop_heap(boundaries.begin(), boundaries.end(), earlier);
            boundaries.pop_back();
        }
        return at;
    };

    // The front is the open window with the earliest deadline, ties to the earlier task in the
    // list; a window leaves the heap once a boundary reaches its deadline, which no later
    // boundary can undo.
    const auto endsLater = [&](std::size_t a, std::size_t b) {
        const auto& x = candidates[a].span;
        const auto& y = candidates[b].span;
        return x.deadline != y.deadline ? x.deadline > y.deadline : a > b;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(endsLater)> open(endsLater);
    qsizetype started = 0;
    qsizetype ended = 0;

    QList<NowSlice> slices;
    while (!boundaries.empty() && slices.size() < maxSlices) {
        const auto at = takeBoundary();
        while (!starts.empty() && candidates[starts.front()].span.start <= at) {
            std::pop_heap(starts.begin(), starts.end(), startsLater);
            open.push(starts.back());
            starts.pop_back();
            ++started;
        }
        while (!deadlines.empty() && deadlines.front() <= at) {
            std::pop_heap(deadlines.begin(), deadlines.end(), earlier);
            deadlines.pop_back();
            ++ended;
        }
        while (!open.empty() && candidates[open.top()].span.deadline <= at)
            open.pop();
        if (open.empty())
            continue;
        const Candidate& front = candidates[open.top()];
        auto until = front.span.deadline;
        if (!boundaries.empty() && boundaries.front() < until)
            until = boundaries.front();
        // Every window that has ended also started (start <= deadline), so this counts the open ones.
        slices.append(NowSlice{clock.localAt(at), clock.localAt(until), todos[front.todo],
                               windowOf(front.span, clock), int(started - ended - 1)});
    }
    return slices;
}

int countDeadlines(const QList<Todo>& todos, const QDateTime& from, int span)
{
    if (!from.isValid() || span <= 0)
        return 0;
    LocalTimeCache clock;
    const QDate fromDate = LocalTimeCache::localDate(from);
    // A due date stands for its midnight, so from's own day counts only when from is that midnight.
    const QDate first = clock.midnight(fromDate) >= clock.instantOf(from) ? fromDate : fromDate.addDays(1);
    const QDate end = fromDate.addDays(span);
    int count = 0;
    for (const Todo& todo : todos) {
        if (!todo.completed && todo.dueDate && todo.dueDate->isValid() && first <= *todo.dueDate
            && *todo.dueDate < end)
            ++count;
    }
    return count;
}

} // namespace orvel
