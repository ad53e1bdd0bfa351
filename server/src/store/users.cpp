// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "store/users.h"

#include "core/text.h"
#include "db/database.h"

namespace orvel::server {
namespace {

constexpr const char *userColumns = "SELECT id, email, username, name, week_starts_on, show_weekend FROM users ";

UserRecord readUser(const Query &q)
{
    return UserRecord{q.integer(0), q.text(1), q.text(2), q.text(3), static_cast<int>(q.integer(4)), q.flag(5)};
}

} // namespace

std::optional<UserRecord> findUser(Connection &conn, std::int64_t id)
{
    Query q = conn.query(std::string(userColumns) + "WHERE id = ?1", id);
    if (!q.step()) {
        return std::nullopt;
    }
    return readUser(q);
}

std::optional<UserRecord> findUserByEmail(Connection &conn, std::string_view email)
{
    Query q = conn.query(std::string(userColumns) + "WHERE email = ?1", email);
    if (!q.step()) {
        return std::nullopt;
    }
    return readUser(q);
}

std::optional<LoginRecord> findLogin(Connection &conn, std::string_view emailOrUsername)
{
    bool byEmail = emailOrUsername.find('@') != std::string_view::npos;
    Query q = conn.query(byEmail ? "SELECT id, password_hash FROM users WHERE email = ?1"
                                 : "SELECT id, password_hash FROM users WHERE username = ?1",
                         emailOrUsername);
    if (!q.step()) {
        return std::nullopt;
    }
    return LoginRecord{q.integer(0), q.text(1)};
}

bool emailTaken(Connection &conn, std::string_view email, std::int64_t exceptId)
{
    Query q = conn.query("SELECT 1 FROM users WHERE email = ?1 AND id <> ?2", email, exceptId);
    return q.step();
}

bool usernameTaken(Connection &conn, std::string_view username, std::int64_t exceptId)
{
    Query q = conn.query("SELECT 1 FROM users WHERE username = ?1 AND id <> ?2", username, exceptId);
    return q.step();
}

std::int64_t createUser(Connection &conn, const NewUser &user, std::int64_t now)
{
    conn.query("INSERT INTO users (email, username, name, password_hash, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
               user.email, user.username, user.name, user.passwordHash, now)
        .run();
    std::int64_t id = conn.lastInsertId();
    claimWaitingShares(conn, id, user.email);
    return id;
}

void claimWaitingShares(Connection &conn, std::int64_t userId, std::string_view email)
{
    // A share from the new account's own address to itself cannot exist: sharing with yourself is
    // refused, and an owner's address only changes to one no other account holds.
    conn.query("UPDATE shares SET user_id = ?1, status = 'invited', invite_token = NULL "
               "WHERE email = ?2 AND status = 'waiting' AND owner_id <> ?1",
               userId, email)
        .run();
}

std::optional<std::string> usernameProblem(std::string_view username)
{
    if (codePoints(username) < 3) {
        return "User name must be at least 3 characters.";
    }
    if (username.size() > 150) {
        return "User name must be at most 150 characters.";
    }
    for (char c : username) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
                  || c == '-';
        if (!ok) {
            return "User name may contain only letters, digits, dots, dashes and underscores.";
        }
    }
    return std::nullopt;
}

std::optional<std::string> emailProblem(std::string_view email)
{
    if (!looksLikeEmail(email)) {
        return "Enter a valid email address.";
    }
    return std::nullopt;
}

std::optional<std::string> passwordProblem(std::string_view password)
{
    if (codePoints(password) < 8) {
        return "Password must be at least 8 characters.";
    }
    if (password.size() > 1024) {
        return "Password must be at most 1024 characters.";
    }
    return std::nullopt;
}

std::optional<std::string> nameProblem(std::string_view name)
{
    if (codePoints(name) > 150) {
        return "Name must be at most 150 characters.";
    }
    return std::nullopt;
}

boost::json::object userJson(const UserRecord &user)
{
    return boost::json::object{
        {"id", user.id},
        {"email", user.email},
        {"username", user.username},
        {"name", user.name},
        {"week_starts_on", user.weekStartsOn},
        {"show_weekend", user.showWeekend},
    };
}

} // namespace orvel::server
