// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/now_slice.h"

#include "models/schedule/schedule_internal.h"

#include <algorithm>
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

    std::vector<std::int64_t> boundaries{nowAt};
    std::vector<std::int64_t> deadlines;
    deadlines.reserve(candidates.size());
    for (const auto& c : candidates) {
        for (const auto at : {c.span.start, c.span.deadline}) {
            if (nowAt < at && at < horizon)
                boundaries.push_back(at);
        }
        deadlines.push_back(c.span.deadline);
    }
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
    std::sort(deadlines.begin(), deadlines.end());

    std::vector<std::size_t> byStart(candidates.size());
    for (std::size_t i = 0; i < byStart.size(); ++i)
        byStart[i] = i;
    std::sort(byStart.begin(), byStart.end(),
              [&](std::size_t a, std::size_t b) { return candidates[a].span.start < candidates[b].span.start; });

    // Sweep the boundaries once. The front is the open window with the earliest deadline,
    // ties to the earlier task in the list; a window leaves the heap once a boundary reaches
    // its deadline, which no later boundary can undo.
    const auto later = [&](std::size_t a, std::size_t b) {
        const auto& x = candidates[a].span;
        const auto& y = candidates[b].span;
        return x.deadline != y.deadline ? x.deadline > y.deadline : a > b;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> open(later);
    std::size_t started = 0;
    std::size_t ended = 0;

    QList<NowSlice> slices;
    for (std::size_t bi = 0; bi < boundaries.size() && slices.size() < maxSlices; ++bi) {
        const auto at = boundaries[bi];
        for (; started < byStart.size() && candidates[byStart[started]].span.start <= at; ++started)
            open.push(byStart[started]);
        for (; ended < deadlines.size() && deadlines[ended] <= at; ++ended) { }
        while (!open.empty() && candidates[open.top()].span.deadline <= at)
            open.pop();
        if (open.empty())
            continue;
        const Candidate& front = candidates[open.top()];
        auto until = front.span.deadline;
        if (bi + 1 < boundaries.size() && boundaries[bi + 1] < until)
            until = boundaries[bi + 1];
        // Every window that has ended also started (start <= deadline), so this counts the open ones.
        const auto openCount = qsizetype(started) - qsizetype(ended);
        slices.append(NowSlice{clock.localAt(at), clock.localAt(until), todos[front.todo],
                               windowOf(front.span, clock), int(openCount - 1)});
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
