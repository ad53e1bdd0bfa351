// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "testkit/server_process.h"
#include "testkit/test_client.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <memory>
#include <string_view>
#include <string>

namespace orvel::servertest {

using testkit::Account;
using testkit::Reply;
using testkit::ServerProcess;
using testkit::TestClient;

// One server for the whole test program, for tests that need no special flags. Tests make
// their own accounts with unique names, so they never see each other's data.
ServerProcess &sharedServer();

// A unique account name for this run: stem + a counter.
std::string uniqueName(const std::string &stem);

// A signed-up account with a client that carries its token.
struct Person {
    Account account;
    std::unique_ptr<TestClient> client;

    TestClient &api() { return *client; }
};
Person newPerson(ServerProcess &server, const std::string &stem, const std::string &name = "");

// Shortcuts for JSON answers.
std::int64_t idOf(const Reply &reply);
// The id of what a request created; a failure when it was not a 201.
std::int64_t createdId(const Reply &reply);
// The object with that id in a list answer, or an empty object.
boost::json::object byId(const boost::json::array &list, std::int64_t id);

// A new group of the caller's, under parent when one is given.
std::int64_t makeGroup(TestClient &api, const std::string &name, boost::json::value parent = nullptr,
                       const std::string &color = "#14b8a6");
std::string text(const boost::json::object &obj, const char *key);

// Today and other days in the server's zone (tests run with TZ=UTC), as YYYY-MM-DD.
std::string dayFromToday(int days);

// A plain TCP connection to the server, for requests no HTTP client would send.
class RawSocket
{
public:
    explicit RawSocket(int port);
    RawSocket(const RawSocket &) = delete;
    RawSocket &operator=(const RawSocket &) = delete;
    ~RawSocket();

    // False when the server has closed the connection.
    bool send(std::string_view bytes);
    // What arrives within the time, until the server closes or a whole answer (head and
    // Content-Length body) is in.
    std::string receive(std::chrono::milliseconds within);
    [[nodiscard]] bool connected() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The status of a raw HTTP answer ("HTTP/1.1 413 ..."), or 0.
int statusOf(const std::string &answer);

// A field of /proc/PID/status in kilobytes (VmRSS, VmHWM), or -1.
long procStatusKb(pid_t pid, const std::string &field);

// Where a request's "detail" or first field message lives, for failure output.
std::string describe(const Reply &reply);

} // namespace orvel::servertest
