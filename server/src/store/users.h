// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::server {

class Connection;

struct UserRecord {
    std::int64_t id = 0;
    std::string email;
    std::string username;
    std::string name;
    int weekStartsOn = 0; // 0 Monday .. 6 Sunday
    bool showWeekend = false;
};

struct NewUser {
    std::string email;
    std::string username;
    std::string name;
    std::string passwordHash;
};

[[nodiscard]] std::optional<UserRecord> findUser(Connection &conn, std::int64_t id);
[[nodiscard]] std::optional<UserRecord> findUserByEmail(Connection &conn, std::string_view email);

// The account and password hash for a login name: an e-mail address when it holds "@",
// else a user name. Both compare without regard to case.
struct LoginRecord {
    std::int64_t id = 0;
    std::string passwordHash;
};
[[nodiscard]] std::optional<LoginRecord> findLogin(Connection &conn, std::string_view emailOrUsername);

[[nodiscard]] bool emailTaken(Connection &conn, std::string_view email, std::int64_t exceptId = 0);
[[nodiscard]] bool usernameTaken(Connection &conn, std::string_view username, std::int64_t exceptId = 0);

// Inserts the account and turns shares waiting for its address into invitations. Runs inside
// the caller's transaction.
std::int64_t createUser(Connection &conn, const NewUser &user, std::int64_t now);

// Shares made for an address before it had an account become invitations to that account.
void claimWaitingShares(Connection &conn, std::int64_t userId, std::string_view email);

// Validation shared by sign-up and profile changes: a message, or nothing when the value is fine.
[[nodiscard]] std::optional<std::string> usernameProblem(std::string_view username);
[[nodiscard]] std::optional<std::string> emailProblem(std::string_view email);
[[nodiscard]] std::optional<std::string> passwordProblem(std::string_view password);
[[nodiscard]] std::optional<std::string> nameProblem(std::string_view name);

[[nodiscard]] boost::json::object userJson(const UserRecord &user);

} // namespace orvel::server
