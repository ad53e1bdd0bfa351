// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The entry point of the benchmarks that build widgets: they run in an offscreen QApplication
// with the app's own fonts, so that text is measured and drawn as in the app.

#include "bench_run.h"
#include "theme/typography.h"

#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvel::ensureFontsLoaded();
    return orvel::bench::runAll(argc, argv);
}
