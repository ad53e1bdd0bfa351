// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Load run against the reference service on loopback: 8 clients for 10 seconds, each alternating
// a GET of the whole task list (1,000 tasks) and a PATCH that ticks one task on or off. The
// hostile run does the same while 200 silent and 64 trickling connections are held open (opened
// again whenever the server closes them). The large-body run sends 16 bodies of 25 MB at once,
// without a token, and reports the process's resident memory before, at its peak and after.
#include "bench_run.h"

#include "core/secrets.h"
#include "core/time_text.h"
#include "db/database.h"
#include "server_app.h"
#include "store/tasks.h"
#include "store/users.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orvel::server;
using Clock = std::chrono::steady_clock;

// Runs a ServerApp inside the benchmark process and measures it in three ways: the list answer
// built directly, HTTP traffic over loopback, and a burst of large uploads. Each benchmark calls
// initSecrets and then makes its own Fixture, which seeds a temporary database, serves it on a
// thread and holds the port, token and task ids the clients use. BM_ServerLoad can add a Hostiles
// thread beside its client threads. Because server and clients share one process, the memory
// figures cover both sides.
constexpr int clientCount = 8;
constexpr int taskCount = 1000;
constexpr auto runTime = std::chrono::seconds(10);

// Owns one running server and its data. The order of the steps matters: seeding ends before the
// port is bound, and the serving thread starts last, so no client meets a half-filled database.
struct Fixture {
    std::filesystem::path dir;
    std::unique_ptr<ServerApp> app;
    std::thread serving;
    std::string token;
    std::vector<std::int64_t> taskIds;
    int port = 0;

    Fixture()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer; the directory
        // it creates is new, which gives each fixture its own database.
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
        // run has to return before join can finish, and the app is destroyed before the files it
        // uses are removed.
        app->stop();
        serving.join();
        app.reset();
        std::filesystem::remove_all(dir);
    }

    // Fills the database through the store functions, not over HTTP. One user owns all the tasks
    // and the token, and a single transaction saves a commit per task.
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
            // Every fourth task gets one reminder at now + i * 60: task 8 gets now + 480.
            if (i % 4 == 0) {
                c.reminders = std::vector<std::int64_t>{now + i * 60};
            }
            taskIds.push_back(createTask(*conn, user, user, c, now));
        }
        // Issued on the same connection inside the transaction, because another connection would
        // not see the user row before the commit.
        token = app->context().tokens().issue(*conn, user, now).access;
        tx.commit();
    }
};

// Returns a connected, blocking socket that the caller must close, or -1 when the connect fails.
int connectTo(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send may take only part of the bytes, so the loop goes on from where it stopped. On false, some
// of the data may already have gone out.
bool sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it,
        // SIGPIPE would by default end the whole process.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Connections that hold the server's attention without finishing a request: some send nothing,
// some send a request line and then one header line every half second. Whatever the server
// closes is opened again at once.
class Hostiles
{
public:
    Hostiles(int port, int silent, int trickling)
        : m_port(port)
    {
        m_thread = std::thread([this, silent, trickling] { run(silent, trickling); });
    }
    // The thread checks m_done once per pass and poll waits at most 50 ms, so the join does not
    // hang on idle peers. The thread closes its own sockets before it ends.
    ~Hostiles()
    {
        m_done = true;
        m_thread.join();
    }
    [[nodiscard]] long reopened() const { return m_reopened.load(); }

private:
    struct Peer {
        int fd = -1;
        bool trickles = false;
        Clock::time_point nextLine;
        int lines = 0;
    };

    // Used for the first connection and for each later one. Only a descriptor that was open is
    // closed and counted, so neither the first connection nor a retry after a failed connect adds
    // to m_reopened.
    void open(Peer &p)
    {
        if (p.fd >= 0) {
            ::close(p.fd);
            ++m_reopened;
        }
        p.fd = connectTo(m_port);
        p.lines = 0;
        p.nextLine = Clock::now();
        if (p.fd >= 0 && p.trickles) {
            // The blank line that would end the headers is never sent, so the request stays
            // unfinished.
            sendAll(p.fd, "GET /api/todos/ HTTP/1.1\r\nHost: bench\r\n");
        }
    }

    void run(int silent, int trickling)
    {
        std::vector<Peer> peers(static_cast<std::size_t>(silent + trickling));
        for (std::size_t i = 0; i < peers.size(); ++i) {
            peers[i].trickles = static_cast<int>(i) >= silent;
            open(peers[i]);
        }
        std::vector<pollfd> fds(peers.size());
        char buf[4096];
        while (!m_done) {
            for (std::size_t i = 0; i < peers.size(); ++i) {
                // Rebuilt on each pass because open changes descriptors, and fds[i] must match
                // peers[i]. poll skips a negative fd; the loop below sees it as closed and tries
                // to connect again.
                fds[i] = pollfd{peers[i].fd, POLLIN, 0};
            }
            ::poll(fds.data(), fds.size(), 50);
            const auto now = Clock::now();
            for (std::size_t i = 0; i < peers.size(); ++i) {
                Peer &p = peers[i];
                bool closed = p.fd < 0;
                if (!closed && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                    // An answer (408) or the end: either way the server is done with it.
                    [[maybe_unused]] auto n = ::recv(p.fd, buf, sizeof buf, MSG_DONTWAIT);
                    closed = true;
                }
                // Sends at most one header line per peer every 500 ms. A failed send marks the
                // peer closed, so it is reopened in this same pass.
                if (!closed && p.trickles && now >= p.nextLine) {
                    closed = !sendAll(p.fd, "X-Slow-" + std::to_string(p.lines++) + ": 1\r\n");
                    p.nextLine = now + std::chrono::milliseconds(500);
                }
                if (closed) {
                    open(p);
                }
            }
        }
        for (auto &p : peers) {
            if (p.fd >= 0) {
                ::close(p.fd);
            }
        }
    }

    int m_port;
    std::atomic<bool> m_done{false};
    std::atomic<long> m_reopened{0};
    std::thread m_thread;
};

// Reads one kB figure from the kernel's status text. For "VmRSS:   20480 kB", stod skips the
// blanks and stops at the unit, and the result is 20. Returns -1 when no line starts with field.
double residentMb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(std::string_view(field).size())) / 1024.0;
        }
    }
    return -1;
}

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
    // Declared after fixture, so it is destroyed first: the hostile thread has ended before the
    // server is stopped.
    std::optional<Hostiles> hostiles;
    if (state.range(0) != 0) {
        hostiles.emplace(fixture.port, 200, 64);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::atomic<long> errors{0};
    // One list per client, sized before the threads start, so each thread appends to its own
    // without a lock.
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
                // The deadline is checked only between requests, so the last one may run past it;
                // that is why seconds is measured up to the final join.
                for (long n = 0; Clock::now() < deadline; ++n) {
                    const auto t0 = Clock::now();
                    auto result = [&] {
                        // Even n reads the list, odd n patches a task. tick flips before it is
                        // used, so a client's first PATCH sends false and its second true.
                        if (n % 2 == 0) {
                            return client.Get("/api/todos/", auth);
                        }
                        const std::string path = "/api/todos/" + std::to_string(fixture.taskIds[pick(rng)]) + "/";
                        tick = !tick;
                        return client.Patch(path, auth, tick ? R"({"completed": true})" : R"({"completed": false})",
                                            "application/json");
                    }();
                    // Recorded before the result is checked, so failed requests count in the
                    // percentiles as well as in errors.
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
    if (hostiles) {
        state.counters["hostile_reopened"] = static_cast<double>(hostiles->reopened());
    }
    state.SetLabel(hostiles ? "200 silent + 64 trickling connections open" : "clean");
}

// 16 bodies of 25 MB at once, half to the sign-in route and half to an attachment upload, none
// with a token. Resident memory of the whole process (server and attackers, which send from one
// shared 1 MB buffer).
void BM_LargeBodyAttack(benchmark::State &state)
{
    initSecrets();
    Fixture fixture;
    // Twenty-five sends of this 1 MiB chunk make exactly the 26,214,400 bytes announced in both
    // heads.
    const std::string chunk(1024 * 1024, 'a');
    const std::string heads[] = {
        "POST /api/auth/token/ HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 26214400\r\n\r\n",
        "POST /api/todos/" + std::to_string(fixture.taskIds.front())
            + "/attachments/ HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 26214400\r\n\r\n",
    };
    double idle = 0;
    double peak = 0;
    double after = 0;
    std::atomic<int> refused{0};
    for (auto _ : state) {
        idle = residentMb("VmRSS:");
        // Writing 5 resets the kernel's peak resident mark, VmHWM, so the later peak does not
        // include an earlier high from seeding. The temporary stream is flushed and closed when
        // this statement ends, before any sender starts.
        std::ofstream("/proc/self/clear_refs") << "5";
        std::vector<std::thread> attackers;
        for (int i = 0; i < 16; ++i) {
            attackers.emplace_back([&, i] {
                int fd = connectTo(fixture.port);
                if (fd < 0) {
                    return;
                }
                bool open = sendAll(fd, heads[i % 2]);
                for (int mb = 0; open && mb < 25; ++mb) {
                    // A failed send ends the upload early, but the answer is still read below,
                    // since the server may reply before it has taken the whole body.
                    open = sendAll(fd, chunk);
                }
                char answer[512] = {};
                pollfd p{fd, POLLIN, 0};
                // The status code follows the nine characters of "HTTP/1.1 ", so it fills bytes 9
                // to 11 and a shorter answer is not counted.
                if (::poll(&p, 1, 5000) > 0 && ::recv(fd, answer, sizeof answer - 1, 0) > 12) {
                    const std::string status(answer + 9, 3);
                    if (status == "413" || status == "401") {
                        ++refused;
                    }
                }
                ::close(fd);
            });
        }
        for (auto &t : attackers) {
            t.join();
        }
        peak = residentMb("VmHWM:");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        after = residentMb("VmRSS:");
    }
    state.counters["rss_idle_mb"] = idle;
    state.counters["rss_peak_mb"] = peak;
    state.counters["rss_after_mb"] = after;
    state.counters["refused"] = refused.load();
}

// The work behind one GET of the list, without HTTP: read 1,000 tasks and write the JSON answer.
void BM_TaskListAnswer(benchmark::State &state)
{
    initSecrets();
    Fixture fixture;
    auto conn = fixture.app->db().acquire();
    // The fixture does not keep the user's id; all tasks have the same owner, so any row gives it.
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
// One iteration already lasts the ten seconds of runTime. Real time is used because the work
// happens on other threads, which the main thread's CPU time would not show.
BENCHMARK(BM_ServerLoad)->Arg(0)->Arg(1)->ArgName("hostile")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeBodyAttack)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// These benchmarks set different counters, so CSV output depends on runAll, whose reporter gathers
// all runs under one header.
int main(int argc, char** argv)
{
    return orvel::bench::runAll(argc, argv);
}
