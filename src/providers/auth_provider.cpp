// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "providers/auth_provider.h"

#include "platform/task_cache.h"
#include "services/api_client.h"
#include "services/error_text.h"

#include <QDebug>
#include <QPointer>

namespace orvel {

AuthProvider::AuthProvider(ApiClient& api, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_auth(api)
{
    connect(&m_api, &ApiClient::sessionEnded, this, [this] {
        if (m_status == AuthStatus::authenticated)
            Q_EMIT changed();
    });
}

bool AuthProvider::sessionExpired() const
{
    return m_status == AuthStatus::authenticated && m_api.sessionExpired();
}

void AuthProvider::leaveExpiredSession()
{
    if (m_status != AuthStatus::authenticated)
        return;
    // The kept copy stays: signing in to the same account shows it again at once, and another
    // account's sign-in drops it.
    m_user.reset();
    m_status = AuthStatus::unauthenticated;
    m_userFromCache = false;
    ++m_session;
    Q_EMIT changed();
}

QCoro::Task<> AuthProvider::bootstrap()
{
    bool signedIn = false;
    bool fromCache = false;
    try {
        co_await m_api.loadTokens();
        if (m_api.accessToken() && m_api.refreshToken()) {
            // The last session's copy lets the list show before the service has answered.
            std::optional<CachedTasks> copy = m_cache ? m_cache->stored() : std::nullopt;
            if (copy) {
                fromCache = true;
                m_user = copy->user;
                m_cache->setAccount(m_user);
                m_status = AuthStatus::authenticated;
                Q_EMIT changed();
            }
            std::exception_ptr failure;
            try {
                User user = co_await m_auth.me();
                m_user = std::move(user);
                signedIn = true;
            } catch (...) {
                failure = std::current_exception();
            }
            if (!signedIn && unreachable(failure)) {
                // Offline: a failure to reach the service says nothing about the session, so the
                // tokens stay. The copy, when there is one, stands in until the service answers.
                m_userFromCache = true;
                if (!fromCache) {
                    m_status = AuthStatus::authenticated;
                    Q_EMIT changed();
                }
                co_return;
            }
            if (!signedIn) {
                co_await m_api.clearTokens();
            }
        }
    } catch (...) {
        // An unreadable token store counts as nobody signed in.
        signedIn = false;
    }
    if (!signedIn) {
        m_user.reset();
        if (fromCache) {
            // The session is over: its copy goes with it.
            m_cache->clear();
            m_cache->setAccount(std::nullopt);
        }
    } else if (m_cache) {
        m_cache->setAccount(m_user);
    }
    m_status = signedIn ? AuthStatus::authenticated : AuthStatus::unauthenticated;
    Q_EMIT changed();
}

QCoro::Task<> AuthProvider::refreshUser()
{
    if (m_status != AuthStatus::authenticated || m_refreshingUser)
        co_return;
    QPointer<AuthProvider> self(this);
    const quint64 session = m_session;
    m_refreshingUser = true;
    // One attempt per stale copy: a failure waits for the next time the service comes back.
    m_userFromCache = false;
    std::optional<User> answer;
    try {
        answer = co_await m_auth.me();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Could not refresh the account's details: ") + errorText(error);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Could not refresh the account's details");
    }
    if (!self)
        co_return;
    m_refreshingUser = false;
    if (!answer || session != m_session || m_status != AuthStatus::authenticated)
        co_return;
    m_user = std::move(answer);
    if (m_cache)
        m_cache->setAccount(m_user);
    Q_EMIT changed();
}

QCoro::Task<> AuthProvider::_run(std::function<QCoro::Task<User>()> call)
{
    m_busy = true;
    Q_EMIT changed();
    std::optional<User> user;
    std::exception_ptr failure;
    try {
        user = co_await call();
    } catch (...) {
        failure = std::current_exception();
    }
    m_busy = false;
    if (failure) {
        Q_EMIT changed();
        std::rethrow_exception(failure);
    }
    m_user = std::move(user);
    m_status = AuthStatus::authenticated;
    m_userFromCache = false;
    ++m_session;
    if (m_cache)
        m_cache->setAccount(m_user);
    Q_EMIT changed();
}

// login and registerUser are plain functions on purpose: a lambda that captures a coroutine's
// own parameters is miscompiled by GCC 12 (the captured copies are destroyed twice).
QCoro::Task<> AuthProvider::login(QString email, QString password)
{
    return _run([this, email = std::move(email), password = std::move(password)] {
        return m_auth.login(email, password);
    });
}

QCoro::Task<> AuthProvider::registerUser(QString email, QString username, QString name, QString password)
{
    return _run([this, email = std::move(email), username = std::move(username), name = std::move(name),
                 password = std::move(password)] { return m_auth.registerUser(email, name, password, username); });
}

QCoro::Task<> AuthProvider::logout()
{
    co_await m_auth.logout();
    if (m_cache) {
        m_cache->clear();
        m_cache->setAccount(std::nullopt);
    }
    m_user.reset();
    m_status = AuthStatus::unauthenticated;
    m_userFromCache = false;
    ++m_session;
    Q_EMIT changed();
}

QCoro::Task<> AuthProvider::updateProfile(ProfileChanges changes)
{
    User user = co_await m_auth.updateProfile(std::move(changes));
    m_user = std::move(user);
    if (m_cache)
        m_cache->setAccount(m_user);
    Q_EMIT changed();
}

} // namespace orvel
