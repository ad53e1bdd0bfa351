// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/auth_service.h"

#include "models/json_read.h"
#include "services/api_client.h"
#include "services/wire.h"

namespace orvel {

// Carries out the account calls over a shared ApiClient and turns each JSON answer that describes
// an account into a User. Signing in and signing up differ only in path and body: both go through
// _signIn, which hands the new tokens to the client so that later calls such as me can use them.
// Nothing is remembered here, so logging out works purely on the client's tokens.
AuthService::AuthService(ApiClient& api)
    : m_api(api)
{
}

QCoro::Task<User> AuthService::login(QString email, QString password)
{
    boost::json::object body;
    body["email"] = wire::text(email);
    body["password"] = wire::text(password);
    co_return co_await _signIn(QStringLiteral("/auth/token/"), std::move(body));
}

QCoro::Task<User> AuthService::registerUser(QString email, QString name, QString password, QString username)
{
    boost::json::object body;
    body["email"] = wire::text(email);
    body["username"] = wire::text(username);
    body["name"] = wire::text(name);
    body["password"] = wire::text(password);
    co_return co_await _signIn(QStringLiteral("/auth/register/"), std::move(body));
}

QCoro::Task<User> AuthService::_signIn(QString path, boost::json::object body)
{
    // The false asks for a call without the bearer token, as this is the call that obtains one.
    const boost::json::value answer = co_await m_api.post(std::move(path), std::move(body), false);
    const RecordReader reader(answer, "sign-in answer");
    const QString access = reader.requiredText("access");
    const QString refresh = reader.requiredText("refresh");
    co_await m_api.saveTokens(access, refresh);
    // Without a "user" key a JSON null is passed on, so User::fromJson decides what becomes of it.
    const boost::json::value* user = answer.as_object().if_contains("user");
    co_return User::fromJson(user ? *user : boost::json::value());
}

QCoro::Task<User> AuthService::me()
{
    co_return User::fromJson(co_await m_api.get(QStringLiteral("/auth/me/")));
}

QCoro::Task<User> AuthService::updateProfile(ProfileChanges changes)
{
    boost::json::object body;
    if (changes.name)
        body["name"] = wire::text(*changes.name);
    if (changes.username)
        body["username"] = wire::text(*changes.username);
    if (changes.email)
        body["email"] = wire::text(*changes.email);
    // Counts from 0 in the request: Monday, 1 here, goes out as 0 and Sunday, 7, as 6.
    if (changes.weekStartsOn)
        body["week_starts_on"] = *changes.weekStartsOn - 1;
    if (changes.showWeekend)
        body["show_weekend"] = *changes.showWeekend;
    co_return User::fromJson(co_await m_api.patch(QStringLiteral("/auth/me/"), std::move(body)));
}

QCoro::Task<> AuthService::logout()
{
    // Must come first: it works from the refresh token that clearTokens forgets.
    m_api.endSession();
    co_await m_api.clearTokens();
}

} // namespace orvel
