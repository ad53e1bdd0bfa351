// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include <atomic>
#include <thread>

namespace orvel::servertest {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Opens 14 connections that never complete a request against 2 workers. If a waiting connection
// occupied a worker, the ordinary client below would get no answer within its second.
TEST(SlowClients, TricklingAndSilentConnectionsDoNotLockOthersOut)
{
    ServerProcess server({"--workers", "2", "--request-timeout", "2"});
    // Held by pointer until the test ends, because a closed socket would no longer burden the
    // server.
    std::vector<std::unique_ptr<RawSocket>> silent;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(std::make_unique<RawSocket>(server.port()));
    }
    std::vector<std::unique_ptr<RawSocket>> tricklers;
    for (int i = 0; i < 6; ++i) {
        tricklers.push_back(std::make_unique<RawSocket>(server.port()));
        // No blank line ends the headers, so the request stays unfinished.
        tricklers.back()->send("GET /api/auth/me/ HTTP/1.1\r\nHost: x\r\n");
    }
    // Atomic because this thread sets it while the trickling thread reads it.
    std::atomic<bool> done{false};
    // Adds a header to each connection every 200 ms. Since bytes keep coming, a limit on silence
    // alone would not trip; the time for the whole request has to run out.
    std::thread trickle([&] {
        for (int n = 0; !done; ++n) {
            for (auto &t : tricklers) {
                t->send("X-Slow-" + std::to_string(n) + ": 1\r\n");
            }
            std::this_thread::sleep_for(200ms);
        }
    });

    TestClient api(server.host(), server.port());
    for (int i = 0; i < 5; ++i) {
        const auto started = Clock::now();
        // Non-fatal checks are needed while the thread runs: an early return would destroy a
        // joinable std::thread and end the program.
        EXPECT_EQ(api.get("/api/auth/me/").status, 401);
        EXPECT_LT(Clock::now() - started, 1s) << "request " << i;
        std::this_thread::sleep_for(100ms);
    }
    // A request still arriving when its time is up is cut off.
    const std::string answer = tricklers.front()->receive(4s);
    done = true;
    trickle.join();
    EXPECT_EQ(statusOf(answer), 408) << answer;
    EXPECT_NE(server.log().find("- (request not finished in time) 408 "), std::string::npos) << server.log();
}

// Sends headers and no body byte at all, so an answer within 2 s shows that the server did not
// wait for the body.
TEST(LargeBodies, AreRefusedFromTheirHeadersBeforeAnyOfThemIsRead)
{
    auto &server = sharedServer();
    // 1048577 is one byte over 1 MiB. A chunked body declares no length to judge, hence 411. The
    // last row has no token either, yet gets 413 rather than 401, so the upload route's size limit
    // is applied ahead of the sign-in check.
    const struct {
        std::string head;
        int status;
    } cases[] = {
        {"POST /api/auth/token/ HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 26214400\r\n\r\n", 413},
        {"POST /api/todos/ HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 1048577\r\n\r\n", 413},
        {"PATCH /api/auth/me/ HTTP/1.1\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
        // The upload route takes large bodies, but only from someone signed in.
        {"POST /api/todos/1/attachments/ HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
         "Content-Length: 20000000\r\n\r\n",
         401},
        {"POST /api/todos/1/attachments/ HTTP/1.1\r\nAuthorization: Bearer nonsense\r\n"
         "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 20000000\r\n\r\n",
         401},
        {"POST /api/todos/1/attachments/ HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
         "Content-Length: 90000000\r\n\r\n",
         413},
    };
    for (const auto &c : cases) {
        // A fresh connection for each row, so no refused request affects the next.
        RawSocket raw(server.port());
        ASSERT_TRUE(raw.send(c.head));
        EXPECT_EQ(statusOf(raw.receive(2s)), c.status) << c.head;
    }
}

// Uses a server of its own, because VmHWM is the peak over the whole life of a process and other
// tests would have raised it.
TEST(LargeBodies, SeveralAtOnceLeaveTheServersMemoryAlone)
{
    // No account is made: a password hash alone takes 64 MB for a moment.
    ServerProcess server;
    const long idle = procStatusKb(server.pid(), "VmRSS");
    ASSERT_GT(idle, 0);
    const std::string chunk(1024 * 1024, 'a');
    const std::string heads[] = {
        "POST /api/auth/token/ HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 26214400\r\n\r\n",
        "POST /api/todos/1/attachments/ HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
        "Content-Length: 26214400\r\n\r\n",
    };
    std::vector<int> statuses(4, 0);
    std::vector<std::thread> attackers;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        // The index is captured by value as the loop goes on changing it. Each thread writes only
        // its own element of statuses, which is read after the joins, so no lock is needed.
        attackers.emplace_back([&, i] {
            RawSocket raw(server.port());
            raw.send(heads[i % 2]);
            // 25 chunks of 1 MiB make up exactly the declared 26214400 bytes; the loop ends early
            // once a send fails.
            for (int mb = 0; mb < 25 && raw.send(chunk); ++mb) {
            }
            statuses[i] = statusOf(raw.receive(5s));
        });
    }
    for (auto &t : attackers) {
        t.join();
    }
    // Even indexes post to the token route and get 413, odd ones upload without a token and get
    // 401.
    EXPECT_EQ(statuses, (std::vector<int>{413, 401, 413, 401}));
    const long peak = procStatusKb(server.pid(), "VmHWM");
    const long after = procStatusKb(server.pid(), "VmRSS");
    // Both figures are in kB, so the bound is 64 MB. Four bodies held in memory would take about
    // 100 MB and break it.
    EXPECT_LE(peak, 64 * 1024) << "idle " << idle << " kB";
    EXPECT_LE(after, 2 * idle) << "idle " << idle << " kB";
    // The service is still there for everyone else.
    TestClient api(server.host(), server.port());
    EXPECT_EQ(api.get("/api/auth/me/").status, 401);
}

} // namespace
} // namespace orvel::servertest
