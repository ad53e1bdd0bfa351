// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "testkit/server_process.h"
#include "testkit/test_client.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <memory>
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
std::string text(const boost::json::object &obj, const char *key);

// Today and other days in the server's zone (tests run with TZ=UTC), as YYYY-MM-DD.
std::string dayFromToday(int days);

// Where a request's "detail" or first field message lives, for failure output.
std::string describe(const Reply &reply);

} // namespace orvel::servertest
