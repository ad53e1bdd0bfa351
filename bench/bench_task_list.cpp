// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The task list must open and scroll long lists inside a frame: a new list of N tasks set on a
// fresh view plus one full paint of a 1280x800 viewport, then one page of scrolling, then a
// poll that changes one task. Offscreen; run with TZ set and --benchmark_repetitions for medians.

#include "bench_run.h"
#include "models/task_search.h"
#include "theme/palette_context.h"
#include "theme/typography.h"
#include "widgets/todo_list_delegate.h"
#include "widgets/todo_list_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <memory>
#include <random>

using namespace orvel;

namespace {

const QDateTime now(QDate(2026, 3, 6), QTime(10, 0), Qt::LocalTime);

// Tasks as a busy account holds them: most dated, some late or done, groups, estimates, notes.
QList<Todo> makeTodos(int count)
{
    std::mt19937 rng(7);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    const char* groups[] = {"Work", "Home", "Family", "Errands with a rather long group name"};
    const char* colours[] = {"#6366f1", "#f59e0b", "#f43f5e", "#14b8a6"};
    QList<Todo> todos;
    todos.reserve(count);
    for (int i = 0; i < count; ++i) {
        Todo t;
        t.id = i + 1;
        t.title = QStringLiteral("Task %1: call back about the estimate for the kitchen").arg(i + 1);
        t.priority = pick(1, 3);
        t.priorityLabel = t.priority == 3 ? QStringLiteral("High")
            : t.priority == 2             ? QStringLiteral("Medium")
                                          : QStringLiteral("Low");
        if (pick(0, 9) > 1) {
            t.dueDate = now.date().addDays(pick(-5, 30));
            if (pick(0, 1))
                t.dueTime = QStringLiteral("%1:30:00").arg(pick(8, 18), 2, 10, QLatin1Char('0'));
        }
        if (pick(0, 2) == 0)
            t.estimatedMinutes = 15 * pick(1, 12);
        if (pick(0, 3) > 0) {
            const int g = pick(0, 3);
            t.categoryName = QString::fromUtf8(groups[g]);
            t.categoryColor = QString::fromUtf8(colours[g]);
        }
        if (pick(0, 4) == 0)
            t.notes = QStringLiteral("Some notes");
        t.completed = pick(0, 5) == 0;
        if (pick(0, 9) == 0) {
            t.access = QStringLiteral("read");
            t.ownerName = QStringLiteral("Maya");
        }
        todos.append(t);
    }
    return todos;
}

std::unique_ptr<TodoListView> makeView()
{
    auto view = std::make_unique<TodoListView>();
    view->setClock([] { return now; });
    view->resize(1280, 800);
    view->show();
    QApplication::processEvents();
    return view;
}

// Lets the batched layout of a long list finish, as it does while the user looks at the top.
void settle(TodoListView& view)
{
    int last = -1;
    for (int round = 0, still = 0; round < 10'000 && still < 3; ++round) {
        QApplication::processEvents();
        const int maximum = view.verticalScrollBar()->maximum();
        still = maximum == last ? still + 1 : 0;
        last = maximum;
    }
}

void paint(TodoListView& view, QImage& image)
{
    view.viewport()->render(&image);
}

void BM_OpenAndPaint(benchmark::State& state)
{
    const QList<Todo> todos = makeTodos(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeView();
        QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent); // a window's backing store is in memory already
        state.ResumeTiming();
        view->setTodos(todos);
        paint(*view, image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndPaint)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A new list in a view already on screen (another group chosen), with nothing measured yet.
void BM_ReopenAndPaint(benchmark::State& state)
{
    const QList<Todo> todos = makeTodos(static_cast<int>(state.range(0)));
    auto view = makeView();
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        view->setTodos({});
        view->todoDelegate()->forgetAll();
        state.ResumeTiming();
        view->setTodos(todos);
        paint(*view, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ReopenAndPaint)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The same without the paint: what setting the list costs alone.
void BM_OpenOnly(benchmark::State& state)
{
    const QList<Todo> todos = makeTodos(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeView();
        state.ResumeTiming();
        view->setTodos(todos);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenOnly)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State& state)
{
    auto view = makeView();
    view->setTodos(makeTodos(static_cast<int>(state.range(0))));
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    paint(*view, image);
    settle(*view);
    QScrollBar* bar = view->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        paint(*view, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScrollOnePage)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_PollChangesOneTask(benchmark::State& state)
{
    auto view = makeView();
    QList<Todo> todos = makeTodos(static_cast<int>(state.range(0)));
    view->setTodos(todos);
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    paint(*view, image);
    int flip = 0;
    for (auto _ : state) {
        todos[3].completed = (++flip % 2) == 0;
        view->setTodos(todos);
        paint(*view, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PollChangesOneTask)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A poll that brings a new task: rows move, so the whole list is laid out again from the
// heights already measured.
void BM_PollAddsOneTask(benchmark::State& state)
{
    auto view = makeView();
    const QList<Todo> todos = makeTodos(static_cast<int>(state.range(0)));
    QList<Todo> withNew = todos;
    Todo fresh = todos.first();
    fresh.id = 0;
    fresh.title = QStringLiteral("Just added");
    withNew.prepend(fresh);
    view->setTodos(todos);
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    paint(*view, image);
    settle(*view);
    bool added = false;
    for (auto _ : state) {
        added = !added;
        view->setTodos(added ? withNew : todos);
        paint(*view, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PollAddsOneTask)->Arg(10'000)->Unit(benchmark::kMillisecond);

// One keystroke in the search over 10,000 tasks, as the list screen runs it: the filter over
// the folded texts, the view set to what matched (rows leave and come back as the query
// alternates between a short and a longer one), and the frame with the matches marked in the
// rows drawn.
void BM_SearchKeystroke(benchmark::State& state, const char* shorter, const char* longer)
{
    auto view = makeView();
    const QList<Todo> todos = makeTodos(10'000);
    const TaskSearch search(todos);
    view->setTodos(todos);
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    paint(*view, image);
    settle(*view);
    const QString queries[] = {QString::fromUtf8(shorter), QString::fromUtf8(longer)};
    int turn = 0;
    for (auto _ : state) {
        const QString& query = queries[turn++ % 2];
        QList<Todo> shown;
        for (const qsizetype index : search.matching(query))
            shown.append(todos[index]);
        view->setSearchQuery(query);
        view->setTodos(shown);
        paint(*view, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK_CAPTURE(BM_SearchKeystroke, every_task, "t", "ta")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, narrowing, "kitchen", "task 12")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ensureFontsLoaded();
    PaletteContext::instance().publish(AppPalette::light(), 0.0);
    {
        // The first paint of the process rasterises the glyphs of both fonts; that belongs to
        // start-up, not to the list.
        auto view = makeView();
        view->setTodos(makeTodos(200));
        QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        if (!qEnvironmentVariableIsEmpty("ORVEL_BENCH_SHOT")) {
            image.fill(Qt::white);
            paint(*view, image);
            image.save(qEnvironmentVariable("ORVEL_BENCH_SHOT"));
        }
        for (int page = 0; page < 10; ++page) {
            paint(*view, image);
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + view->viewport()->height());
        }
    }
    return orvel::bench::runAll(argc, argv);
}
