// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Decoding a task list answer of 10,000 tasks (every key, two reminders each) into Todo
// records, against the same text through the bare JSON parser as the floor.
#include "bench_run.h"

#include "models/json_read.h"
#include "models/todo.h"

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <QList>

#include <cstdio>
#include <string>

using namespace orvel;

namespace {

constexpr int taskCount = 10'000;

// Fields vary by the index modulo a small number, with no random source, so the text is the same
// on every run.
std::string taskList()
{
    static const char* const titles[] = {"Prepare the quarterly report", "Call the dentist",
                                         "Buy groceries for the weekend", "Review pull request #482",
                                         "Renew passport", "Plan the team offsite"};
    static const char* const groups[] = {"Work", "Home", "Errands", "Health"};
    std::string text = "[";
    for (int i = 0; i < taskCount; ++i) {
        // Days stop at 28, which exists in every month, so each date is valid.
        const int day = 1 + i % 28;
        const int month = 1 + i % 12;
        char dueDate[16];
        std::snprintf(dueDate, sizeof dueDate, "2025-%02d-%02d", month, day);
        char dueTime[16];
        // For i = 13 this gives 11:05:00: hour 8 + 3, minute 65 modulo 60.
        std::snprintf(dueTime, sizeof dueTime, "%02d:%02d:00", 8 + i % 10, (i * 5) % 60);
        const std::string date(dueDate);
        if (i > 0)
            text += ',';
        text += R"({"id":)" + std::to_string(100000 + i);
        text += R"(,"title":")" + std::string(titles[i % 6]) + " #" + std::to_string(i) + "\"";
        text += R"(,"notes":"Bring the signed forms and the latest figures; ask about the follow-up.")";
        text += R"(,"category":)" + std::to_string(1 + i % 4);
        text += R"(,"category_name":")" + std::string(groups[i % 4]) + "\"";
        text += R"(,"category_color":"#14b8a6","priority":)" + std::to_string(1 + i % 3);
        text += R"(,"priority_label":")" + std::string(i % 3 == 0 ? "Low" : i % 3 == 1 ? "Medium" : "High") + "\"";
        text += R"(,"due_date":")" + date + R"(","due_time":")" + dueTime + "\"";
        text += R"(,"completed":)" + std::string(i % 5 == 0 ? "true" : "false");
        text += R"(,"auto_complete":false,"estimated_minutes":)" + std::to_string(15 * (1 + i % 8));
        text += R"(,"access":"owner","is_shared":)" + std::string(i % 7 == 0 ? "true" : "false");
        text += R"(,"owner_name":null)";
        // Reminder ids 2i and 2i + 1 never collide between tasks: task 3 gets 6 and 7. One time
        // has no fractional seconds and the other has them, so the text holds both forms.
        text += R"(,"reminders":[{"id":)" + std::to_string(2 * i) + R"(,"remind_at":")" + date + R"(T06:00:00Z"},)";
        text += R"({"id":)" + std::to_string(2 * i + 1) + R"(,"remind_at":")" + date + R"(T07:30:00.000000Z"}])";
        text += R"(,"attachments":[]})";
    }
    text += ']';
    return text;
}

const std::string& answer()
{
    static const std::string text = taskList();
    return text;
}

// Call it after the timing loop, when the iteration count is final. At 20 ms a pass, 10,000 tasks
// come to 500,000 items a second, and the inverted counter shows 2u.
void report(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(answer().size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * taskCount);
    // Seconds per task, shown with an SI prefix (u = microseconds).
    state.counters["per_task"] = benchmark::Counter(static_cast<double>(state.iterations()) * taskCount,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void bareParse(benchmark::State& state)
{
    for (auto _ : state) {
        // The tree is destroyed at the end of each pass, so freeing it is part of the measured
        // time.
        boost::json::value value = boost::json::parse(answer());
        benchmark::DoNotOptimize(value);
    }
    report(state);
}

QList<Todo> decodeAll(const boost::json::value& value)
{
    QList<Todo> todos;
    todos.reserve(taskCount);
    for (const boost::json::value& item : value.as_array())
        todos.append(Todo::fromJson(item));
    return todos;
}

void decodeTodos(benchmark::State& state)
{
    for (auto _ : state) {
        // As the API client reads an answer.
        boost::system::error_code error;
        const boost::json::value value = parseAnswer(answer(), error);
        QList<Todo> todos = decodeAll(value);
        benchmark::DoNotOptimize(todos);
    }
    report(state);
}

void recordsOnly(benchmark::State& state)
{
    // Parsed once before the loop, so only the conversion is timed.
    const boost::json::value value = boost::json::parse(answer());
    for (auto _ : state) {
        QList<Todo> todos = decodeAll(value);
        benchmark::DoNotOptimize(todos);
    }
    report(state);
}

} // namespace

BENCHMARK(bareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeTodos)->Unit(benchmark::kMillisecond);
BENCHMARK(recordsOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return orvel::bench::runAll(argc, argv);
}
