// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Planner views rebuild the week plan on every redraw, so it has to stay well inside a frame.
// Run with TZ set (the figures are for Europe/Berlin) and --benchmark_repetitions for medians.

#include "bench_run.h"

#include "models/schedule/now_slice.h"
#include "models/schedule/week_plan.h"
#include "models/schedule/week_scheduler.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QList>

#include <random>

using namespace orvel;

namespace {

const QDate monday(2025, 6, 2);
const QDateTime firstDay(monday, QTime(0, 0), Qt::LocalTime);
const QDateTime now(QDate(2025, 6, 4), QTime(12, 0), Qt::LocalTime);

// Tasks as a busy account holds them: a tenth undated, some done, most with a due time and an
// estimate, due dates spread over daysSpread days centred on the planned week.
QList<Todo> makeTodos(int count, int daysSpread, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    const int estimates[] = {15, 30, 45, 60, 90, 120, 240};
    QList<Todo> todos;
    todos.reserve(count);
    for (int i = 0; i < count; ++i) {
        Todo t;
        t.id = i + 1;
        t.title = QStringLiteral("Task %1").arg(i + 1);
        t.notes = QStringLiteral("Some notes");
        t.categoryName = QStringLiteral("Work");
        t.categoryColor = QStringLiteral("#14b8a6");
        if (pick(0, 9) > 0) {
            t.dueDate = monday.addDays(3 - daysSpread / 2 + pick(0, daysSpread - 1));
            if (pick(0, 9) < 7)
                t.dueTime = QStringLiteral("%1:%2:00")
                                .arg(pick(7, 21), 2, 10, QLatin1Char('0'))
                                .arg(pick(0, 11) * 5, 2, 10, QLatin1Char('0'));
        }
        if (pick(0, 3) > 0)
            t.estimatedMinutes = estimates[pick(0, 6)];
        t.completed = pick(0, 6) == 0;
        todos.append(t);
    }
    return todos;
}

// Events of the subscribed feeds from 21 days back to 45 days ahead, half of them sent in UTC.
QList<CalendarEvent> makeEvents(int count, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    QList<CalendarEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        CalendarEvent e;
        e.summary = QStringLiteral("Meeting %1").arg(i);
        QDateTime start(monday.addDays(pick(-21, 45)), QTime(pick(8, 19), pick(0, 3) * 15), Qt::LocalTime);
        if (i % 2 == 0)
            start = start.toUTC();
        e.startsAt = start;
        e.endsAt = start.addSecs(pick(1, 12) * 15 * 60);
        events.append(e);
    }
    return events;
}

// packDay's own work: the list it gets is its own (as buildWeek hands it over), and making
// that copy and dropping the result stay outside the measurement.
void packEach(benchmark::State& state, const QList<PlacedTask>& items)
{
    for (auto _ : state) {
        state.PauseTiming();
        QList<PlacedTask> own = items;
        own.detach();
        state.ResumeTiming();
        QList<PlacedTask> packed = packDay(std::move(own));
        benchmark::DoNotOptimize(packed);
        state.PauseTiming();
        packed = {};
        state.ResumeTiming();
    }
    state.SetComplexityN(items.size());
}

PlacedTask placed(std::int64_t id, const QDateTime& start, const QDateTime& deadline)
{
    Todo t;
    t.id = id;
    t.title = QStringLiteral("Task %1").arg(id);
    return PlacedTask{t, std::nullopt, TaskWindow{start, deadline, int(start.secsTo(deadline) / 60), false, false}, 0,
                      1};
}

void BM_BuildWeek(benchmark::State& state)
{
    const auto todos = makeTodos(10'000, int(state.range(0)), 1);
    const auto events = makeEvents(1'000, 2);
    std::size_t placed = 0;
    for (auto _ : state) {
        const WeekPlan plan = buildWeek(todos, firstDay, events, now, 7, true);
        placed = 0;
        for (const auto& day : plan.days)
            placed += std::size_t(day.timed.size() + day.allDay.size());
        benchmark::DoNotOptimize(plan);
    }
    state.counters["placed"] = double(placed);
}
// 120 days: about 600 tasks in the week; 7 days: all 9,000 dated tasks in it.
BENCHMARK(BM_BuildWeek)->Arg(120)->Arg(7)->ArgName("spreadDays")->Unit(benchmark::kMicrosecond);

void BM_NowSlices(benchmark::State& state)
{
    const auto todos = makeTodos(10'000, int(state.range(0)), 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(nowSlices(todos, now));
}
// 120 days: a few dozen windows near now; 2 days: thousands of windows within the horizon.
BENCHMARK(BM_NowSlices)->Arg(120)->Arg(2)->ArgName("spreadDays")->Unit(benchmark::kMicrosecond);

void BM_PackDayAllOverlapping(benchmark::State& state)
{
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> minute(0, 119);
    QList<PlacedTask> items;
    const auto count = state.range(0);
    for (qint64 i = 0; i < count; ++i) {
        // Every window holds 10:00 to 12:00, so all of them overlap one another.
        const QDateTime start(monday, QTime(8, 0).addSecs(minute(rng) * 60), Qt::LocalTime);
        const QDateTime deadline(monday, QTime(12, 0).addSecs(minute(rng) * 60), Qt::LocalTime);
        items.append(placed(i, start, deadline));
    }
    packEach(state, items);
}
BENCHMARK(BM_PackDayAllOverlapping)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_PackDaySmallClusters(benchmark::State& state)
{
    // Pairs of overlapping ten-second windows, one pair after another: count / 2 clusters.
    QList<PlacedTask> items;
    const auto count = state.range(0);
    const QDateTime base(monday, QTime(0, 0), Qt::LocalTime);
    for (qint64 i = 0; i < count; ++i) {
        const QDateTime start = base.addSecs((i / 2) * 20 + (i % 2) * 5);
        items.append(placed(i, start, start.addSecs(10)));
    }
    packEach(state, items);
}
BENCHMARK(BM_PackDaySmallClusters)
    ->RangeMultiplier(4)
    ->Range(500, 8000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// "Plan week" on a crowded week: 1,000 tasks due in it (most of them overlapping, a tenth
// undated) and 200 events of 15 to 60 minutes, with now on its Monday morning.
void BM_PlanScheduleCrowdedWeek(benchmark::State& state)
{
    ScheduleInput in;
    in.todos = makeTodos(1'000, 7, 5);
    in.firstDay = firstDay;
    in.now = QDateTime(monday, QTime(8, 0), Qt::LocalTime);
    in.gapMinutes = int(state.range(0));
    std::mt19937 rng(6);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (int i = 0; i < 200; ++i) {
        CalendarEvent e;
        e.summary = QStringLiteral("Meeting %1").arg(i);
        const QDateTime start(monday.addDays(pick(0, 6)), QTime(pick(0, 22), pick(0, 3) * 15), Qt::LocalTime);
        e.startsAt = start;
        e.endsAt = start.addSecs(pick(1, 4) * 15 * 60);
        in.events.append(e);
    }
    ScheduleProposal proposal;
    for (auto _ : state) {
        proposal = planSchedule(in);
        benchmark::DoNotOptimize(proposal);
    }
    state.counters["moves"] = double(proposal.moves.size());
    state.counters["unplaced"] = double(proposal.unplaced.size());
}
BENCHMARK(BM_PlanScheduleCrowdedWeek)->Arg(0)->Arg(15)->ArgName("gap")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return orvel::bench::runAll(argc, argv);
}
