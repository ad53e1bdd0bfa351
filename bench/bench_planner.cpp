// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// One keystroke in the planner's search with 10,000 loaded tasks, as the list screen runs it:
// the matching over the loaded tasks and the new set of matches handed to the wide planner,
// whose blocks fade (the frame itself is not drawn here). The query alternates between a short
// and a longer one. Run with TZ set and --benchmark_repetitions for medians.

#include "app/fixture_session.h"
#include "models/schedule/week_plan.h"
#include "screens/page_stack.h"
#include "screens/todo_list_screen.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "widgets/search_bar.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <random>

using namespace orvel;

namespace {

const QDateTime now(QDate(2026, 3, 4), QTime(10, 0));

// Tasks spread over two months around now, with groups and some notes.
QByteArray tasksJson(int count)
{
    std::mt19937 rng(5);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    const char* groups[] = {"Work", "Home", "Family", "Errands"};
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            json += ',';
        const int group = pick(0, 3);
        json += QStringLiteral(R"({"id":%1,"title":"Task %1: call back about the estimate for the kitchen","priority":2,)"
                               R"("due_date":"%2","due_time":"%3:30:00","estimated_minutes":30,"category":%4,)"
                               R"("category_name":"%5","category_color":"#0ea5e9","notes":"%6","access":"owner"})")
                    .arg(i + 1)
                    .arg(now.date().addDays(pick(-30, 30)).toString(Qt::ISODate))
                    .arg(pick(8, 18), 2, 10, QLatin1Char('0'))
                    .arg(group + 1)
                    .arg(QString::fromUtf8(groups[group]))
                    .arg(pick(0, 4) == 0 ? QStringLiteral("Some notes") : QString())
                    .toUtf8();
    }
    return json + "]";
}

void plannerSearchKeystroke(benchmark::State& state, const char* shorter, const char* longer)
{
    PaletteContext::instance().publish(AppPalette::light(), 0.0);
    motion::setEnabled(false);
    FixtureSession session(nullptr, now);
    session.serveTasks(tasksJson(static_cast<int>(state.range(0))));
    session.signIn();
    auto* screen = new TodoListScreen(session.app());
    screen->setPollClock(std::make_unique<ManualPollClock>());
    screen->setNow([] { return now; });
    QMainWindow window;
    window.setCentralWidget(new PageStack(screen));
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    screen->setViewOverride(ViewChoice::week);
    QApplication::processEvents();
    screen->openSearch();
    SearchBar* bar = screen->plannerSearchBar();
    if (!bar->isOpen()) {
        state.SkipWithError("the planner's search did not open");
        return;
    }
    const QString queries[] = {QString::fromUtf8(shorter), QString::fromUtf8(longer)};
    int turn = 0;
    for (auto _ : state)
        bar->setQuery(queries[turn++ % 2]);
    state.counters["tasks"] = static_cast<double>(session.todos.todos().size());
}
BENCHMARK_CAPTURE(plannerSearchKeystroke, every_task, "t", "ta")->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plannerSearchKeystroke, narrowing, "kitchen", "task 12")->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
