// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Load run against the reference service on loopback: 8 clients for 10 seconds, each alternating
// a GET of the whole task list (1,000 tasks) and a PATCH that ticks one task on or off.
#include "core/secrets.h"
#include "core/time_text.h"
#include "db/database.h"
#include "server_app.h"
#include "store/tasks.h"
#include "store/users.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace orvel::server;
using Clock = std::chrono::steady_clock;

constexpr int clientCount = 8;
constexpr int taskCount = 1000;
constexpr auto runTime = std::chrono::seconds(10);

struct Fixture {
    std::filesystem::path dir;
    std::unique_ptr<ServerApp> app;
    std::thread serving;
    std::string token;
    std::vector<std::int64_t> taskIds;
    int port = 0;

    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvel-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        ServeOptions options;
        options.dbPath = (dir / "bench.sqlite").string();
        options.port = 0;
        options.settings.dataDir = dir / "data";
        app = std::make_unique<ServerApp>(options);
        seed();
        port = app->bind();
        serving = std::thread([this] { app->run(); });
    }

    ~Fixture()
    {
        app->stop();
        serving.join();
        app.reset();
        std::filesystem::remove_all(dir);
    }

    void seed()
    {
        auto conn = app->db().acquire();
        const std::int64_t now = epochNow();
        Transaction tx(*conn);
        const std::int64_t user = createUser(*conn, {"load@example.com", "load", "Load", hashPassword("load-test")}, now);
        for (int i = 0; i < taskCount; ++i) {
            TaskChanges c;
            c.title = "Task number " + std::to_string(i);
            c.notes = i % 3 == 0 ? "Some notes for this task" : "";
            c.priority = 1 + i % 3;
            c.dueDate = std::optional(addDays(localMoment(now).date, i % 14));
            c.dueTime = std::optional<std::string>(i % 2 ? "09:30:00" : "17:00:00");
            c.estimatedMinutes = std::optional<std::int64_t>(15 + i % 90);
            if (i % 4 == 0) {
                c.reminders = std::vector<std::int64_t>{now + i * 60};
            }
            taskIds.push_back(createTask(*conn, user, user, c, now));
        }
        token = app->context().tokens().issue(*conn, user, now).access;
        tx.commit();
    }
};

double percentile(std::vector<double> &sorted, double p)
{
    if (sorted.empty()) {
        return 0;
    }
    auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

void BM_ServerLoad(benchmark::State &state)
{
    initSecrets();
    Fixture fixture;
    std::atomic<long> errors{0};
    std::vector<std::vector<double>> latencies(clientCount);
    double seconds = 0;

    for (auto _ : state) {
        const auto deadline = Clock::now() + runTime;
        const auto started = Clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < clientCount; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", fixture.port);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                client.set_read_timeout(10, 0);
                const httplib::Headers auth = {{"Authorization", "Bearer " + fixture.token}};
                std::mt19937 rng(static_cast<unsigned>(c) + 1);
                std::uniform_int_distribution<std::size_t> pick(0, fixture.taskIds.size() - 1);
                bool tick = true;
                auto &mine = latencies[static_cast<std::size_t>(c)];
                for (long n = 0; Clock::now() < deadline; ++n) {
                    const auto t0 = Clock::now();
                    auto result = [&] {
                        if (n % 2 == 0) {
                            return client.Get("/api/todos/", auth);
                        }
                        const std::string path = "/api/todos/" + std::to_string(fixture.taskIds[pick(rng)]) + "/";
                        tick = !tick;
                        return client.Patch(path, auth, tick ? R"({"completed": true})" : R"({"completed": false})",
                                            "application/json");
                    }();
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    if (!result || result->status < 200 || result->status >= 300) {
                        ++errors;
                    }
                }
            });
        }
        for (auto &t : clients) {
            t.join();
        }
        seconds = std::chrono::duration<double>(Clock::now() - started).count();
    }

    std::vector<double> all;
    for (auto &l : latencies) {
        all.insert(all.end(), l.begin(), l.end());
    }
    std::sort(all.begin(), all.end());
    state.counters["requests"] = static_cast<double>(all.size());
    state.counters["requests_per_s"] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_ms"] = percentile(all, 0.50);
    state.counters["p99_ms"] = percentile(all, 0.99);
    state.counters["errors"] = static_cast<double>(errors.load());
}

// The work behind one GET of the list, without HTTP: read 1,000 tasks and write the JSON answer.
void BM_TaskListAnswer(benchmark::State &state)
{
    initSecrets();
    Fixture fixture;
    auto conn = fixture.app->db().acquire();
    Query q = conn->query("SELECT owner_id FROM todos LIMIT 1");
    q.step();
    const std::int64_t user = q.integer(0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        TaskReader reader(*conn, user, "http://127.0.0.1:1");
        std::string body = boost::json::serialize(reader.all());
        bytes = body.size();
        benchmark::DoNotOptimize(body);
    }
    state.counters["answer_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_TaskListAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
