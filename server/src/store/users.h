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

// Inserts the account. Shares waiting for its address stay waiting: an address is no proof,
// only an invitation link is. Runs inside the caller's transaction.
std::int64_t createUser(Connection &conn, const NewUser &user, std::int64_t now);

// Hands the share behind an invitation link to the account, as an invitation it can accept
// or decline. False when the link is unknown, used up or the account's own.
bool claimInvitation(Connection &conn, std::string_view inviteToken, std::int64_t userId);

// Keeps the zone a client names in its Time-Zone header, when it is a known IANA name that
// differs from the one kept. Deadlines of the account's tasks are judged in it.
void rememberTimeZone(Connection &conn, std::int64_t userId, std::string_view zone);

// Validation shared by sign-up and profile changes: a message, or nothing when the value is fine.
[[nodiscard]] std::optional<std::string> usernameProblem(std::string_view username);
[[nodiscard]] std::optional<std::string> emailProblem(std::string_view email);
// Passwords also have to be hard to guess (not common, not a word, not the user name).
[[nodiscard]] std::optional<std::string> passwordProblem(std::string_view password, std::string_view username = {});
[[nodiscard]] std::optional<std::string> nameProblem(std::string_view name);

[[nodiscard]] boost::json::object userJson(const UserRecord &user);

} // namespace orvel::server
