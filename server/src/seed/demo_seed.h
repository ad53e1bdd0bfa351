// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvel::server {

class Database;

struct DemoAccount {
    std::string email;
    std::string password; // empty when the account already existed
    bool created = false;
};

// Demo data dated from the day of `now`: the demo account with nested groups, 30 dated tasks
// this week and next (times, estimates, reminders), a few undated ones, calendar events, a
// group shared by a second account, one pending invitation and a public link. Does nothing
// when the demo account exists. The demo password is `password` when given, else random.
std::vector<DemoAccount> seedDemo(Database &db, const std::optional<std::string> &password, std::int64_t now);

} // namespace orvel::server
