// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// A frame of the immersive timeline painted offscreen at 1280x800 with 200 timed blocks over a
// signed-in fixture session. Run with TZ set and --benchmark_repetitions for medians.

#include "app/fixture_session.h"
#include "models/schedule/week_plan.h"
#include "screens/immersive_screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <random>

using namespace orvel;

namespace {

// Measures repainting a screen that is already built, sized and filled. tasksJson writes the task
// list as JSON, with every task due within the week of a fixed moment; immersiveFrame serves it to
// a session, signs in, shows the screen and then times only screen.render into one reused image.
// User and tasks are served before signIn, and the same moment drives the data, the session and
// the screen's clock.
QByteArray tasksJson(const QDateTime& now, int count)
{
    // The fixed seed repeats the same tasks on every run; adding or removing a draw changes the
    // tasks after it.
    std::mt19937 rng(11);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    const QDate monday = weekStartFor(now, 1).date();
    const int estimates[] = {15, 30, 45, 60, 90, 120};
    const char* colours[] = {"#0ea5e9", "#a855f7", "#10b981", "#f59e0b", "#f43f5e", "#14b8a6"};
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            json += ',';
        // The first arg fills both %1 places, id and title. Hour and minute are padded to two
        // digits: draws of 9 and 1 give 09:15:00.
        json += QStringLiteral(R"({"id":%1,"title":"Task number %1 with a longer title","priority":2,)"
                               R"("due_date":"%2","due_time":"%3:%4:00","estimated_minutes":%5,)"
                               R"("category_color":"%6","access":"owner"})")
                    .arg(i + 1)
                    .arg(monday.addDays(pick(0, 6)).toString(Qt::ISODate))
                    .arg(pick(8, 21), 2, 10, QLatin1Char('0'))
                    .arg(pick(0, 3) * 15, 2, 10, QLatin1Char('0'))
                    .arg(estimates[pick(0, 5)])
                    .arg(QString::fromLatin1(colours[pick(0, 5)]))
                    .toUtf8();
    }
    return json + "]";
}

void immersiveFrame(benchmark::State& state)
{
    const QDateTime now(QDate(2025, 6, 4), QTime(12, 0));
    FixtureSession session(nullptr, now);
    session.serveUser(R"({"id":1,"email":"a@example.com","username":"a","name":"A","week_starts_on":0,)"
                      R"("show_weekend":true})");
    session.serveTasks(tasksJson(now, static_cast<int>(state.range(0))));
    session.signIn();
    ImmersiveScreen screen(session.app(), false);
    screen.setClock([now] { return now; });
    screen.resize(1280, 800);
    screen.show();
    QApplication::processEvents();
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    // An untimed first render keeps work done only on a first paint out of the loop.
    screen.render(&image);
    for (auto _ : state) {
        screen.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["blocks"] = 0;
    for (const DayPlan& day : screen.plan().days)
        state.counters["blocks"] += static_cast<double>(day.timed.size());
}
BENCHMARK(immersiveFrame)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
