// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/background_refresh.h"

#include "platform/file_secure_store.h"
#include "platform/token_store.h"
#include "platform/xdg_integration.h"
#include "services/api_client.h"
#include "services/notification_service.h"
#include "services/todo_service.h"
#include "services/widget_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>

namespace orvel {

namespace {

constexpr std::chrono::minutes agentPeriod{15};

bool networkKnownDown()
{
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (!loaded || !QNetworkInformation::instance())
        return false;
    return QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Disconnected;
}

} // namespace

void _initBackgroundRefresh()
{
    if (const std::optional<QString> error = xdg::installAgentAutostart(QCoreApplication::applicationFilePath()))
        qDebug().noquote() << QStringLiteral("Background refresh unavailable: ") + *error;
}

QCoro::Task<bool> callbackDispatcher()
{
    TokenStore tokens;
    try {
        tokens = chooseTokenStore();
    } catch (const TokenFileError& error) {
        qDebug().noquote() << QStringLiteral("Background refresh skipped: ") + error.message();
        co_return true;
    }
    co_return co_await backgroundRefresh(*tokens.store, WidgetService::instance(), NotificationService::instance());
}

QCoro::Task<bool> backgroundRefresh(SecureStore& secrets, WidgetService& widget,
                                    NotificationService& notifications, QString apiBase)
{
    // Nobody is told about a failed run: the next period simply tries again.
    try {
        QNetworkAccessManager http;
        ApiClient api = apiBase.isEmpty() ? ApiClient(http, secrets) : ApiClient(http, secrets, apiBase);
        co_await api.loadTokens();
        if (!api.accessToken() || !api.refreshToken())
            co_return true;
        TodoService todos(api);
        const QList<Todo> list = co_await todos.fetchTodos(std::nullopt);
        co_await widget.update(list);
        co_await notifications.sync(list);
    } catch (...) {
    }
    co_return true;
}

int runAgent()
{
    // One agent per session: a second start leaves the running one in charge.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QLockFile lock(runtime + QStringLiteral("/orvel-agent.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        qDebug().noquote() << QStringLiteral("orvel agent already running");
        return 0;
    }

    bool running = false;
    auto fire = [&running] {
        if (running || networkKnownDown())
            return;
        running = true;
        QCoro::connect(callbackDispatcher(), qApp, [&running](bool) { running = false; });
    };
    QTimer period;
    period.setInterval(agentPeriod);
    QObject::connect(&period, &QTimer::timeout, qApp, fire);
    period.start();
    QTimer::singleShot(0, qApp, fire);
    return QCoreApplication::exec();
}

} // namespace orvel
