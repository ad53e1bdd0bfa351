// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/startup.h"

#include "config/app_config.h"
#include "platform/keychain_secure_store.h"
#include "platform/xdg_integration.h"
#include "services/api_client.h"
#include "services/notification_service.h"
#include "services/todo_service.h"
#include "services/widget_service.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QLockFile>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <stdexcept>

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

Launch parseLaunch(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption agent(QStringLiteral("agent"));
    const QCommandLineOption openUrl(QStringLiteral("open-url"), QString(), QStringLiteral("link"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({agent, openUrl, help});
    // Unknown options are not fatal: desktop launchers add their own.
    parser.parse(arguments);
    if (parser.isSet(help))
        return {Launch::Mode::help, {}};
    if (parser.isSet(openUrl))
        return {Launch::Mode::openUrl, parser.value(openUrl)};
    if (parser.isSet(agent))
        return {Launch::Mode::agent, {}};
    return {};
}

void setApplicationNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("orvel"));
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVEL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("orvel"));
}

bool refuseUnusableBase(bool withDialog)
{
    const std::optional<QString> problem = AppConfig::checkBase(AppConfig::apiBase());
    if (!problem)
        return false;
    std::fprintf(stderr, "orvel: %s\n", qPrintable(*problem));
    if (withDialog)
        QMessageBox::critical(nullptr, QStringLiteral("orvel"), *problem);
    return true;
}

void _initBackgroundRefresh()
{
    if (const std::optional<QString> error = xdg::installAgentAutostart(QCoreApplication::applicationFilePath()))
        qDebug().noquote() << QStringLiteral("Background refresh unavailable: ") + *error;
}

void registerWidgetCallback()
{
    if (const std::optional<QString> error = xdg::installLinkHandler(QCoreApplication::applicationFilePath()))
        throw std::runtime_error(error->toStdString());
}

QCoro::Task<bool> callbackDispatcher()
{
    // Nobody is told about a failed run: the next period simply tries again.
    try {
        QNetworkAccessManager http;
        KeychainSecureStore store;
        ApiClient api(http, store);
        co_await api.loadTokens();
        if (!api.accessToken() || !api.refreshToken())
            co_return true;
        TodoService todos(api);
        const QList<Todo> list = co_await todos.fetchTodos(std::nullopt);
        co_await WidgetService::instance().update(list);
        co_await NotificationService::instance().sync(list);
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

int runOpenUrl(const QString& link)
{
    QCoro::waitFor(WidgetService::instance().widgetInteractionCallback(QUrl(link)));
    return 0;
}

} // namespace orvel
