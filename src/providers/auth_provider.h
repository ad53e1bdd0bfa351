// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/user.h"
#include "services/auth_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvel {

class ApiClient;
class TaskCache;

// Whether someone is signed in. The order binds: the root gate waits on the first value,
// shows the task list for the second and the login screen for anything after it.
enum class AuthStatus { unknown, authenticated, unauthenticated };

// The session: who is signed in and whether a sign-in is running. Every operation ends with
// one changed() signal. A refused renewal of the access token during later calls clears the
// stored tokens and turns sessionExpired() on, but leaves the status alone until the user
// leaves the session.
class AuthProvider : public QObject {
    Q_OBJECT
public:
    explicit AuthProvider(ApiClient& api, QObject* parent = nullptr);

    // The shared client; screens that need a service of their own (sharing) build it on this.
    [[nodiscard]] ApiClient& api() const { return m_api; }
    [[nodiscard]] AuthStatus status() const { return m_status; }
    // Set while authenticated, except after an offline start without a kept copy.
    [[nodiscard]] const std::optional<User>& user() const { return m_user; }
    // Still signed in on screen, but the service refused to renew the session: every call
    // fails until the user logs in again.
    [[nodiscard]] bool sessionExpired() const;
    // "Log in" after an expired session: the login screen, with the kept copy left in place.
    void leaveExpiredSession();
    // A login or registration is running.
    [[nodiscard]] bool busy() const { return m_busy; }

    // The local copy of the signed-in account's lists: told who is signed in, cleared on logout
    // and when the session turns out to have expired. Set it before bootstrap().
    void setCache(TaskCache* cache) { m_cache = cache; }

    // Checks the stored tokens once at start: no tokens, no request; a refusal of the
    // "who am I" call clears the stored tokens. Never throws. With a cached copy of the last
    // session the account counts as signed in at once, while the call runs. A service that
    // cannot be reached keeps the account signed in (offline) and the tokens stored; without a
    // copy user() then stays empty until refreshUser() has an answer.
    QCoro::Task<> bootstrap();
    // email may be an e-mail address or a user name. Throws what the service throws
    // (ApiException with a message for the user, or NetworkError); status and user stay.
    QCoro::Task<> login(QString email, QString password);
    // Creates the account and signs in; fails like login. ("register" is a keyword.)
    QCoro::Task<> registerUser(QString email, QString username, QString name, QString password);
    // Forgets the tokens and the cached copy on this device; the task store, reminders and
    // widget stay as they are.
    QCoro::Task<> logout();
    // Asks the service again who is signed in and takes the answer as user: a start without the
    // service shows the local copy's account until then. One call at a time; never throws, a
    // failure keeps user as it is. An answer that arrives after the session changed is dropped.
    QCoro::Task<> refreshUser();
    // user is the local copy's, not yet confirmed by the service.
    [[nodiscard]] bool userFromCache() const { return m_userFromCache; }
    // Sends only the given fields and replaces user with the answer. Throws the service's
    // failure, with nothing changed and nothing notified.
    QCoro::Task<> updateProfile(ProfileChanges changes);

Q_SIGNALS:
    void changed();

private:
    // The runner shared by login and registration.
    QCoro::Task<> _run(std::function<QCoro::Task<User>()> call);

    ApiClient& m_api;
    AuthService m_auth;
    AuthStatus m_status = AuthStatus::unknown;
    std::optional<User> m_user;
    bool m_busy = false;
    TaskCache* m_cache = nullptr;
    bool m_userFromCache = false;
    bool m_refreshingUser = false;
    // Counts sign-ins and sign-outs, so that a late answer about an earlier session is dropped.
    quint64 m_session = 0;
};

} // namespace orvel
