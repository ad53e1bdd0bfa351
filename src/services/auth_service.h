// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/user.h"

#include <QCoro/QCoroTask>
#include <boost/json/object.hpp>

#include <QString>

#include <optional>

namespace orvel {

class ApiClient;

// The account fields a profile update may change; only the given ones are sent.
struct ProfileChanges {
    std::optional<QString> email = std::nullopt;
    std::optional<QString> name = std::nullopt;
    std::optional<bool> showWeekend = std::nullopt;
    std::optional<QString> username = std::nullopt;
    std::optional<int> weekStartsOn = std::nullopt; // 1 (Monday) to 7 (Sunday)
};

// Account and tokens. Stateless over the shared ApiClient; catches nothing.
class AuthService {
public:
    explicit AuthService(ApiClient& api);

    // email may also be a user name. The tokens are stored before the user is read, so
    // they stay stored even when the user object turns out unreadable.
    QCoro::Task<User> login(QString email, QString password);
    // "register" is a keyword; this is the sign-up call.
    QCoro::Task<User> registerUser(QString email, QString name, QString password, QString username);
    QCoro::Task<User> me();
    QCoro::Task<User> updateProfile(ProfileChanges changes);
    // Forgets the tokens, after asking the service to end the session (best effort, not waited for).
    QCoro::Task<> logout();

private:
    QCoro::Task<User> _signIn(QString path, boost::json::object body);

    ApiClient& m_api;
};

} // namespace orvel
