// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Searching 10,000 loaded tasks as the user types: each keystroke is one find() over the
// folded texts, which are made once per loaded list (BM_BuildIndex). The goal is ≤ 5 ms a
// keystroke.
#include "bench_run.h"

#include "models/task_search.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

#include <algorithm>

using namespace orvel;

namespace {

constexpr int taskCount = 10'000;

QList<Todo> tasks()
{
    static const char* const titles[] = {"Prepare the quarterly report", "Call the dentist",
                                         "Buy groceries for the weekend", "Review pull request",
                                         "Renew passport at the Bürgeramt", "Plan the team offsite with Zoë"};
    static const char* const groups[] = {"Work", "Home", "Errands", "Health"};
    QList<Todo> list;
    list.reserve(taskCount);
    for (int i = 0; i < taskCount; ++i) {
        Todo todo;
        todo.id = 100000 + i;
        todo.title = QString::fromUtf8(titles[i % 6]) + QStringLiteral(" #") + QString::number(i);
        todo.notes = QStringLiteral("Bring the signed forms and the latest figures; ask about the follow-up "
                                    "with the café owner.");
        todo.categoryName = QString::fromUtf8(groups[i % 4]);
        list.append(todo);
    }
    return list;
}

void BM_BuildIndex(benchmark::State& state)
{
    const QList<Todo> list = tasks();
    for (auto _ : state) {
        TaskSearch search(list);
        benchmark::DoNotOptimize(search);
    }
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

// Each step types one more letter of the query, as a keystroke does: the filter, then the
// marks of the dozen rows a window shows.
void BM_Keystroke(benchmark::State& state, const char* query)
{
    const QList<Todo> list = tasks();
    const TaskSearch search(list);
    const QString typed = QString::fromUtf8(query);
    qsizetype length = 1;
    for (auto _ : state) {
        const QString prefix = typed.left(length);
        const QList<qsizetype> found = search.matching(prefix);
        for (qsizetype i = 0; i < std::min<qsizetype>(found.size(), 12); ++i)
            benchmark::DoNotOptimize(TaskSearch::marks(prefix, list[found[i]]));
        benchmark::DoNotOptimize(found);
        length = length % typed.size() + 1;
    }
}
BENCHMARK_CAPTURE(BM_Keystroke, few_matches, "dentist")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, every_task, "the")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, accents_two_words, "cafe burgeramt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, nothing, "zzzz")->Unit(benchmark::kMillisecond);

// The marks of every matching task at once, as the list did before it marked only the rows shown.
void BM_FindWithEveryRange(benchmark::State& state)
{
    const TaskSearch search(tasks());
    for (auto _ : state)
        benchmark::DoNotOptimize(search.find(QStringLiteral("the")));
}
BENCHMARK(BM_FindWithEveryRange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return orvel::bench::runAll(argc, argv);
}
