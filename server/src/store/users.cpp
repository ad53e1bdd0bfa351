// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "store/users.h"

#include "core/text.h"
#include "core/time_zones.h"
#include "db/database.h"

#include <pwquality.h>

#include <memory>
#include <mutex>
#include <stdexcept>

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
    return conn.lastInsertId();
}

bool claimInvitation(Connection &conn, std::string_view inviteToken, std::int64_t userId)
{
    if (inviteToken.empty() || inviteToken.size() > 128) {
        return false;
    }
    // The owner opening their own link claims nothing. The token is used up: a share is claimed
    // once, and from then on it waits for the new holder's answer like any invitation.
    conn.query("UPDATE shares SET user_id = ?2, status = 'invited', invite_token = NULL "
               "WHERE invite_token = ?1 AND status <> 'accepted' AND owner_id <> ?2",
               inviteToken, userId)
        .run();
    return conn.changes() > 0;
}

void rememberTimeZone(Connection &conn, std::int64_t userId, std::string_view zone)
{
    {
        Query q = conn.query("SELECT time_zone FROM users WHERE id = ?1", userId);
        if (!q.step() || q.text(0) == zone) {
            return;
        }
    }
    // A name the zone database does not know is ignored rather than refused: the request
    // itself is fine, and the last good zone stays.
    if (!knownTimeZone(zone)) {
        return;
    }
    conn.query("UPDATE users SET time_zone = ?2 WHERE id = ?1", userId, zone).run();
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

std::optional<std::string> passwordProblem(std::string_view password, std::string_view username)
{
    if (codePoints(password) < 8) {
        return "Password must be at least 8 characters.";
    }
    if (password.size() > 1024) {
        return "Password must be at most 1024 characters.";
    }
    // libpwquality with its built-in defaults (not the host's PAM settings, which are about
    // system logins): cracklib's dictionary of common and mangled words, too few different
    // characters, palindromes, and passwords built from the user name.
    std::unique_ptr<pwquality_settings_t, decltype(&pwquality_free_settings)> settings(pwquality_default_settings(),
                                                                                       &pwquality_free_settings);
    if (!settings) {
        throw std::runtime_error("out of memory while checking a password");
    }
    pwquality_set_int_value(settings.get(), PWQ_SETTING_MIN_LENGTH, 8);
    const std::string text(password);
    const std::string user(username);
    void *aux = nullptr;
    int score = 0;
    {
        // cracklib keeps its dictionary reader in static buffers.
        static std::mutex cracklibMutex;
        std::lock_guard lock(cracklibMutex);
        score = pwquality_check(settings.get(), text.c_str(), nullptr, user.empty() ? nullptr : user.c_str(), &aux);
    }
    if (score == PWQ_ERROR_CRACKLIB_CHECK && aux != nullptr
        && std::string_view(static_cast<const char *>(aux)) == "error loading dictionary") {
        // No dictionary installed: a broken install must not wave every password through.
        throw std::runtime_error("the cracklib dictionary is missing (install cracklib-runtime)");
    }
    if (score < 0) {
        return "Choose a password that is harder to guess.";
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
