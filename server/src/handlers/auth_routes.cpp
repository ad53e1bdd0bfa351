// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/secrets.h"
#include "core/text.h"
#include "handlers/routes.h"
#include "http/api_server.h"
#include "http/json_fields.h"
#include "store/users.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace orvel::server {
namespace {

// Answers the account requests: logging in, signing up, renewing and ending sessions, and reading
// or editing one's own profile. Handlers gather field errors in JsonFields and let throwIfInvalid
// end the request before the database is written, so required values are dereferenced only after
// that call. Login and password changes share one failure budget per account: admit comes before
// the password check, and failed or succeeded reports its outcome. Uniqueness is asked in advance
// to give a message per field, but the database has the last word when the row is written.
constexpr const char *requiredMessage = "This field is required.";
constexpr const char *usernameTakenMessage = "That user name is taken.";
constexpr const char *emailTakenMessage = "An account with this email address already exists.";

// Login and sign-up share this shape, so a new account is signed in at once; refresh sends only
// the two tokens.
boost::json::object tokenAnswer(const TokenPair &tokens, const UserRecord &user)
{
    return boost::json::object{{"access", tokens.access}, {"refresh", tokens.refresh}, {"user", userJson(user)}};
}

// A required text field, trimmed unless it is a password.
std::optional<std::string> requiredText(JsonFields &fields, std::string_view key, bool keepSpaces = false)
{
    auto value = fields.text(key);
    // A key that has already failed keeps its first error instead of also being reported as
    // missing.
    if (fields.failed(key)) {
        return std::nullopt;
    }
    // Trimming comes before the empty test, so a name of three spaces counts as missing, while a
    // password of three spaces gets past this function.
    if (value && !keepSpaces) {
        value = trim(*value);
    }
    if (!value || value->empty()) {
        fields.fail(key, requiredMessage);
        return std::nullopt;
    }
    return value;
}

// Sign-up and profile edits hold names and addresses to the same rules. Whether one is taken is
// only asked once it is well formed; exceptId lets an account keep its own.
void checkUsername(Call &call, JsonFields &fields, const std::string &username, std::int64_t exceptId = 0)
{
    if (auto problem = usernameProblem(username)) {
        fields.fail("username", *problem);
    } else if (usernameTaken(call.db(), username, exceptId)) {
        fields.fail("username", usernameTakenMessage);
    }
}

// Sign-up leaves exceptId at 0 because there is no account to exempt yet; updateMe passes the
// caller's id, so sending back an unchanged address is no clash.
void checkEmail(Call &call, JsonFields &fields, const std::string &email, std::int64_t exceptId = 0)
{
    if (auto problem = emailProblem(email)) {
        fields.fail("email", *problem);
    } else if (emailTaken(call.db(), email, exceptId)) {
        fields.fail("email", emailTakenMessage);
    }
}

// Matches the extended SQLite code, so other constraint failures, such as a foreign key, are not
// mistaken for a taken name.
bool isUniqueViolation(const DbError &e)
{
    return e.code() == SQLITE_CONSTRAINT_UNIQUE;
}

// Rounds up so that nobody is told to come back too early: 1.2 seconds gives "2", and a wait of
// zero still gives "1".
std::string waitText(LoginBackoff::Clock::duration wait)
{
    auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    return std::to_string(std::max<long long>(1, seconds));
}

// The header has to be set before the throw. It takes whole seconds, so the same text serves the
// header and the message.
[[noreturn]] void refuseForNow(Call &call, LoginBackoff::Clock::duration wait)
{
    const std::string seconds = waitText(wait);
    call.res.set_header("Retry-After", seconds);
    throw HttpError(429, "Too many failed logins. Try again in " + seconds + (seconds == "1" ? " second." : " seconds."));
}

// The budget of password checks belongs to the account, whichever of its names is typed; a
// name without an account has a budget of its own.
std::string loginKey(const std::optional<LoginRecord> &record, const std::string &typed)
{
    // The prefixes keep the kinds apart: someone typing "12" gets "name:12", not the budget of
    // account 12. Lower case makes "Bob" and "bob" share one budget.
    return record ? "account:" + std::to_string(record->id) : "name:" + toLower(typed);
}

// Two limits apply, one for the caller's address and one for the account or typed name. The
// address is tested first, before the account look-up and the password check.
void login(Call &call)
{
    auto body = call.jsonBody();
    JsonFields fields(body);
    auto email = requiredText(fields, "email");
    auto password = requiredText(fields, "password", true);
    fields.throwIfInvalid();

    auto moment = LoginBackoff::Clock::now();
    const std::string addressKey = "address:" + call.req.remote_addr;
    if (call.ctx.limiter().blocked(addressKey, moment)) {
        throw HttpError(429, "Too many failed logins. Try again in a minute.");
    }
    auto record = findLogin(call.db(), *email);
    const std::string accountKey = loginKey(record, *email);
    // A refused attempt never reaches the password check, so even the right password has to wait.
    if (auto wait = call.ctx.logins().admit(accountKey, moment)) {
        refuseForNow(call, *wait);
    }

    bool ok = false;
    if (record) {
        ok = verifyPassword(record->passwordHash, *password);
    } else {
        // Without this branch an unknown name would be answered with no password work at all, and
        // the quicker 401 would show that no such account exists.
        burnPasswordCheck(*password);
    }
    if (!ok) {
        // Reads the clock again so that the back-off counts from the end of the password check,
        // not from the start of the request.
        call.ctx.logins().failed(accountKey, LoginBackoff::Clock::now());
        call.ctx.limiter().recordFailure(addressKey, moment);
        throw HttpError(401, "No account matches that email or user name and password.");
    }
    // Only the account's back-off hears of the success; failures recorded for the address stay as
    // they are.
    call.ctx.logins().succeeded(accountKey);

    // ok can only be true when record is set, so record->id is valid here. The reply follows the
    // commit, so a client never receives tokens whose rows were not kept.
    Transaction tx(call.db());
    TokenPair tokens = call.ctx.tokens().issue(call.db(), record->id, call.now);
    tx.commit();
    call.reply(200, tokenAnswer(tokens, *findUser(call.db(), record->id)));
}

void registerAccount(Call &call)
{
    auto body = call.jsonBody();
    JsonFields fields(body);
    auto username = requiredText(fields, "username");
    if (username) {
        checkUsername(call, fields, *username);
    }
    auto email = requiredText(fields, "email");
    if (email) {
        checkEmail(call, fields, *email);
    }
    auto password = requiredText(fields, "password", true);
    if (password) {
        // Runs even when the user name was missing, with "" in its place, so one answer can report
        // the errors of all fields.
        if (auto problem = passwordProblem(*password, username.value_or(""))) {
            fields.fail("password", *problem);
        }
    }
    std::string name = trim(cleanLine(fields.text("name").value_or("")));
    if (auto problem = nameProblem(name)) {
        fields.fail("name", *problem);
    }
    // The secret of an invitation link, which hands its share to the new account.
    auto inviteToken = fields.text("invite_token");
    fields.throwIfInvalid();
    // Comes after validation, so a request refused for its fields uses up none of the address's
    // allowance.
    if (!call.ctx.signups().tryRecord("address:" + call.req.remote_addr, LoginLimiter::Clock::now())) {
        throw HttpError(429, "Too many new accounts from this address. Try again later.");
    }

    // The fields go in by position, email before user name; both are strings, so the compiler
    // would not notice a swap. Hashing here keeps that work out of the transaction.
    NewUser user{*email, *username, name, hashPassword(*password)};
    std::int64_t id = 0;
    TokenPair tokens;
    // Account, claimed invitation and first tokens are committed together, so a failure in one
    // leaves no half-made account behind.
    try {
        Transaction tx(call.db());
        id = createUser(call.db(), user, call.now);
        if (inviteToken && !inviteToken->empty()) {
            // The result is not looked at: an invitation that turns out not to be claimable does
            // not stop the sign-up.
            claimInvitation(call.db(), *inviteToken, id);
        }
        tokens = call.ctx.tokens().issue(call.db(), id, call.now);
        tx.commit();
    } catch (const DbError &e) {
        // Another sign-up took the name or address between the check and the insert.
        if (!isUniqueViolation(e)) {
            throw;
        }
        // The error code does not tell which column clashed, so the name is asked about again; if
        // it is free, the email address is taken to be the cause.
        bool nameTaken = usernameTaken(call.db(), user.username);
        throw ValidationError(nameTaken ? "username" : "email", nameTaken ? usernameTakenMessage : emailTakenMessage);
    }
    call.reply(201, tokenAnswer(tokens, *findUser(call.db(), id)));
}

void refresh(Call &call)
{
    auto body = call.jsonBody();
    JsonFields fields(body);
    auto token = requiredText(fields, "refresh", true);
    fields.throwIfInvalid();
    // An empty result means the token was not accepted. On success the client must store both new
    // tokens.
    auto pair = call.ctx.tokens().rotate(call.db(), *token, call.now);
    if (!pair) {
        throw HttpError(401, "Your session has expired. Please log in again.");
    }
    call.reply(200, boost::json::object{{"access", pair->access}, {"refresh", pair->refresh}});
}

// Ends the session on this device: the refresh token and everything renewed from it stop working.
// An unknown token is no error, so that logging out twice is harmless.
void logout(Call &call)
{
    auto body = call.jsonBody();
    JsonFields fields(body);
    // The refresh token itself names the session, so no signed-in caller is needed. Leaving it out
    // is still a field error, unlike sending an unknown one.
    auto token = requiredText(fields, "refresh", true);
    fields.throwIfInvalid();
    (void)call.ctx.tokens().revokeSession(call.db(), *token, call.now);
    call.noContent();
}

void me(Call &call)
{
    // A session can outlive its account; the 401 then sends the client to the login instead of
    // reporting a missing page.
    auto user = findUser(call.db(), call.user());
    if (!user) {
        throw HttpError(401, "Your session has expired. Please log in again.");
    }
    call.reply(200, userJson(*user));
}

// A new password needs the current one, which counts against the account's login budget like a
// login does. Refusals are a "detail": nothing of the profile changes with them.
std::string checkedPasswordChange(Call &call, JsonFields &fields, const std::string &username)
{
    auto password = fields.text("password");
    auto current = fields.text("current_password");
    if (fields.failed("password") || fields.failed("current_password") || !password || password->empty()) {
        throw HttpError(400, "Send the new password as \"password\" and the current one as \"current_password\".");
    }
    if (!current || current->empty()) {
        throw HttpError(400, "Enter your current password to choose a new one.");
    }
    // Must be spelled exactly as loginKey spells it for a known account, or guesses here and at
    // login would get separate budgets.
    const std::string accountKey = "account:" + std::to_string(call.user());
    if (auto wait = call.ctx.logins().admit(accountKey, LoginBackoff::Clock::now())) {
        refuseForNow(call, *wait);
    }
    Query q = call.db().query("SELECT password_hash FROM users WHERE id = ?1", call.user());
    // A user row that is gone counts as a wrong password.
    if (!q.step() || !verifyPassword(q.text(0), *current)) {
        call.ctx.logins().failed(accountKey, LoginBackoff::Clock::now());
        throw HttpError(400, "The current password is not right.");
    }
    call.ctx.logins().succeeded(accountKey);
    // Judged only after the current password is proven, so a new password that breaks the rules
    // does not count as a failed login.
    if (auto problem = passwordProblem(*password, username)) {
        throw HttpError(400, *problem);
    }
    return *password;
}

void updateMe(Call &call)
{
    auto body = call.jsonBody();
    JsonFields fields(body);
    auto &db = call.db();
    const std::int64_t id = call.user();
    auto user = findUser(db, id);
    if (!user) {
        throw HttpError(401, "Your session has expired. Please log in again.");
    }
    // Edits go into a copy that starts as the stored row, so fields the request leaves out keep
    // their values.
    UserRecord changed = *user;

    if (fields.has("name")) {
        changed.name = trim(cleanLine(fields.text("name").value_or("")));
        if (auto problem = nameProblem(changed.name)) {
            fields.fail("name", *problem);
        }
    }
    if (fields.has("username")) {
        if (auto value = requiredText(fields, "username")) {
            checkUsername(call, fields, *value, id);
            // A refused name may land in the copy too, but throwIfInvalid stops the request before
            // the copy is written.
            changed.username = *value;
        }
    }
    if (fields.has("email")) {
        if (auto value = requiredText(fields, "email")) {
            checkEmail(call, fields, *value, id);
            changed.email = *value;
        }
    }
    if (fields.has("week_starts_on")) {
        auto value = fields.integer("week_starts_on");
        if (!fields.failed("week_starts_on")) {
            if (!value || *value < 0 || *value > 6) {
                fields.fail("week_starts_on", "Must be a day from 0 (Monday) to 6 (Sunday).");
            } else {
                changed.weekStartsOn = static_cast<int>(*value);
            }
        }
    }
    if (fields.has("show_weekend")) {
        auto value = fields.flag("show_weekend");
        if (!fields.failed("show_weekend")) {
            if (!value) {
                fields.fail("show_weekend", "Must be true or false.");
            } else {
                changed.showWeekend = *value;
            }
        }
    }
    std::optional<std::string> newPassword;
    if (fields.has("password")) {
        // Runs after the user name is handled, so the new password is judged against the new name
        // when both change. It throws at once, and field errors gathered so far are then not
        // reported.
        newPassword = checkedPasswordChange(call, fields, changed.username);
    }
    fields.throwIfInvalid();

    try {
        Transaction tx(db);
        // The new hash and the end of the other sessions are committed together; the session
        // making this request stays signed in.
        if (newPassword) {
            db.query("UPDATE users SET password_hash = ?2 WHERE id = ?1", id, hashPassword(*newPassword)).run();
            call.ctx.tokens().revokeOtherSessions(db, id, call.session(), call.now);
        }
        // Writes all five columns whatever was sent; untouched ones get back the value read at the
        // start.
        db.query("UPDATE users SET name = ?2, username = ?3, email = ?4, week_starts_on = ?5, show_weekend = ?6 "
                 "WHERE id = ?1",
                 id, changed.name, changed.username, changed.email, changed.weekStartsOn, changed.showWeekend)
            .run();
        tx.commit();
    } catch (const DbError &e) {
        if (!isUniqueViolation(e)) {
            throw;
        }
        // One statement writes both name and address, so the message names the two together.
        throw HttpError(400, "That user name or email address was just taken. Try another.");
    }
    call.reply(200, userJson(*findUser(db, id)));
}

} // namespace

// The four public routes serve callers who may hold no valid access token. The two profile routes
// use the default guard, and their handlers rely on call.user().
void addAuthRoutes(ApiServer &api)
{
    api.post("/api/auth/token/", login, ApiServer::Guard::Public);
    api.post("/api/auth/register/", registerAccount, ApiServer::Guard::Public);
    api.post("/api/auth/token/refresh/", refresh, ApiServer::Guard::Public);
    api.post("/api/auth/logout/", logout, ApiServer::Guard::Public);
    api.get("/api/auth/me/", me);
    api.patch("/api/auth/me/", updateMe);
}

} // namespace orvel::server
