// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Frames of the week grid painted offscreen at 1280x800: a full frame with 200 or 1,000 timed
// blocks and 20 all-day chips, and a frame during a block drag, where only the changed area
// is repainted. Run with TZ set and --benchmark_repetitions for medians.

#include "models/schedule/week_plan.h"
#include "widgets/timeline_paint.h"
#include "widgets/week_grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <random>

using namespace orvel;

namespace {

const QDateTime firstDay(QDate(2025, 6, 2), QTime(0, 0));
const QDateTime now(QDate(2025, 6, 4), QTime(12, 0));

// timed tasks between 07:00 and 21:00 over the week, and allDay tasks without a time.
QList<Todo> makeTodos(int timed, int allDay, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    const int estimates[] = {15, 30, 45, 60, 90, 120};
    const char* colours[] = {"#0ea5e9", "#a855f7", "#10b981", "#f59e0b", "#f43f5e", "#14b8a6"};
    QList<Todo> todos;
    for (int i = 0; i < timed + allDay; ++i) {
        Todo t;
        t.id = i + 1;
        t.title = QStringLiteral("Task number %1 with a longer title").arg(i + 1);
        t.categoryColor = QString::fromLatin1(colours[pick(0, 5)]);
        t.dueDate = firstDay.date().addDays(pick(0, 6));
        if (i < timed) {
            t.dueTime = QStringLiteral("%1:%2").arg(pick(8, 21), 2, 10, QLatin1Char('0')).arg(pick(0, 3) * 15, 2, 10,
                                                                                              QLatin1Char('0'));
            t.estimatedMinutes = estimates[pick(0, 5)];
        }
        t.completed = pick(0, 9) == 0;
        todos.append(t);
    }
    return todos;
}

struct Stage {
    explicit Stage(int timed)
    {
        grid.resize(1280, 800);
        grid.setShowUndated(true);
        grid.setPlan(buildWeek(makeTodos(timed, 20, 7), firstDay, {}, now, 7, true), now);
        grid.show();
        QApplication::processEvents();
        grid.setScrollPosition(static_cast<int>(7 * grid.hourHeight()));
        QApplication::processEvents();
    }

    WeekGrid grid;
    QImage image{1280, 800, QImage::Format_ARGB32_Premultiplied};
};

void fullFrame(benchmark::State& state)
{
    Stage stage(static_cast<int>(state.range(0)));
    stage.grid.render(&stage.image); // warm the caches as a shown grid has them
    for (auto _ : state) {
        stage.grid.render(&stage.image);
        benchmark::DoNotOptimize(stage.image.constBits());
    }
}
BENCHMARK(fullFrame)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void coldFullFrame(benchmark::State& state)
{
    Stage stage(200);
    for (auto _ : state) {
        TimelinePainter::shared().clearCaches();
        stage.grid.render(&stage.image);
        benchmark::DoNotOptimize(stage.image.constBits());
    }
}
BENCHMARK(coldFullFrame)->Unit(benchmark::kMillisecond);

void send(QWidget* target, QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, QPointF(target->mapToGlobal(pos.toPoint())), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// One pointer move of a dragged block: the grid works out the new span and repaints the area
// the block left and entered; the frame ends when the window's backing store is flushed.
void dragFrame(benchmark::State& state)
{
    Stage stage(200);
    QWidget* body = stage.grid.body();
    std::optional<QPointF> start;
    for (int d = 0; d < stage.grid.plan().days.size() && !start; ++d) {
        for (int i = 0; i < stage.grid.plan().days[d].timed.size(); ++i) {
            const QRectF r = stage.grid.blockRect(d, i);
            if (r.height() > 30 && r.top() > 0 && r.bottom() < body->height() - 100 &&
                stage.grid.plan().days[d].timed[i].todo) {
                start = r.center();
                break;
            }
        }
    }
    if (!start) {
        state.SkipWithError("no block to drag");
        return;
    }
    send(body, QEvent::MouseButtonPress, *start, Qt::LeftButton);
    send(body, QEvent::MouseMove, *start + QPointF(0, 20), Qt::LeftButton);
    QApplication::processEvents();
    // Counts the repaints of the body, so that a frame that painted nothing cannot pass.
    struct PaintCounter : QObject {
        int paints = 0;
        QRect area;
        bool eventFilter(QObject* /*watched*/, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                ++paints;
                area = static_cast<QPaintEvent*>(event)->rect();
            }
            return false;
        }
    } counter;
    body->installEventFilter(&counter);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 8;
        send(body, QEvent::MouseMove, *start + QPointF(step * 9.0, 20 + step * 6.0), Qt::LeftButton);
        QApplication::processEvents();
    }
    body->removeEventFilter(&counter);
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
    state.counters["area_px"] = counter.area.width() * counter.area.height();
    send(body, QEvent::MouseButtonRelease, *start, Qt::NoButton);
}
BENCHMARK(dragFrame)->Unit(benchmark::kMillisecond);

} // namespace
