// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/background_refresh.h"

#include "platform/file_secure_store.h"
#include "app/startup.h"
#include "platform/reminder_agent.h"
#include "platform/session_end.h"
#include "platform/sqlite_shared_store.h"
#include "platform/store_notification_scheduler.h"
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
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace orvel {

namespace {

constexpr std::chrono::minutes agentPeriod{15};

// The task of each reminder notice, from the task list of the last refresh in this process.
QHash<std::int64_t, std::int64_t>& taskOfReminderNotice()
{
    static QHash<std::int64_t, std::int64_t> tasks;
    return tasks;
}

std::optional<std::int64_t> taskOfNotice(std::int64_t noticeId)
{
    if (NotificationService::isNowNoticeId(noticeId) || noticeId == NotificationService::testNoticeId)
        return std::nullopt;
    if (noticeId % 2 == 0)
        return noticeId / 2;
    return taskOfReminderNotice().value(noticeId);
}

bool networkKnownDown()
{
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (!loaded || !QNetworkInformation::instance())
        return false;
    return QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Disconnected;
}

QString agentLockPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/orvel-agent.lock");
}

// Starts the agent for this desktop session unless one runs already, so that reminders work
// from the first sign-in, without waiting for the next login to the desktop.
void startSessionAgent(const QString& program)
{
    {
        QLockFile probe(agentLockPath());
        probe.setStaleLockTime(0);
        if (!probe.tryLock(0))
            return;
    }
    // The agent outlives this window: it must not hold the terminal's pipes open.
    QProcess agent;
    agent.setProgram(program);
    agent.setArguments({QStringLiteral("--agent")});
    agent.setStandardInputFile(QProcess::nullDevice());
    agent.setStandardOutputFile(QProcess::nullDevice());
    agent.setStandardErrorFile(QProcess::nullDevice());
    if (!agent.startDetached())
        qDebug().noquote() << QStringLiteral("Background refresh unavailable: the agent did not start");
}

} // namespace

void _initBackgroundRefresh()
{
    const QString program = QCoreApplication::applicationFilePath();
    // Installed, the login starts the agent from now on; from a build folder nothing is written
    // and the agent started here runs for this session only.
    if (const std::optional<QString> error = xdg::installAgentAutostart(program))
        qDebug().noquote() << QStringLiteral("Background refresh unavailable: ") + *error;
    startSessionAgent(program);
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
        QHash<std::int64_t, std::int64_t> reminderTasks;
        for (const Todo& todo : list) {
            for (const Reminder& reminder : todo.reminders)
                reminderTasks.insert(NotificationService::reminderNoticeId(reminder.id), todo.id);
        }
        taskOfReminderNotice() = std::move(reminderTasks);
        co_await widget.update(list);
        co_await notifications.sync(list);
    } catch (...) {
    }
    co_return true;
}

int runAgent()
{
    // One agent per session: a second start leaves the running one in charge.
    QLockFile lock(agentLockPath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        qDebug().noquote() << QStringLiteral("orvel agent already running");
        return 0;
    }

    // The agent runs a core application, not a widget one: qApp would be a wrong downcast here.
    QCoreApplication* const app = QCoreApplication::instance();
    bool running = false;
    auto fire = [&running, app] {
        if (running || networkKnownDown())
            return;
        running = true;
        QCoro::connect(callbackDispatcher(), app, [&running](bool) { running = false; });
    };
    // Reminders fire from the shared store at their moment, independent of the refresh period.
    ReminderAgent reminders(StoreNotificationScheduler::shared(), SqliteSharedStore::defaultPath());
    reminders.taskOfNotice = taskOfNotice;
    // A click opens the app on the task (in the window that runs, when one does).
    reminders.onOpen = [](std::optional<std::int64_t> task) {
        startAppOn(QCoreApplication::applicationFilePath(), task);
    };
    reminders.onMarkDone = [&running, app](std::int64_t task) {
        // Done exactly like the widget's toggle link, then the widget and the notices are redone.
        const QUrl link(WidgetService::instance().toggleLink(task));
        QCoro::connect(widgetInteractionCallback(link), app, [&running, app] {
            if (running)
                return;
            running = true;
            QCoro::connect(callbackDispatcher(), app, [&running](bool) { running = false; });
        });
    };
    reminders.start();

    // The agent belongs to the desktop session: it ends with it, and the lock goes with it.
    SessionEnd session;
    QObject::connect(&session, &SessionEnd::ended, app, [](const QString& why) {
        qDebug().noquote() << QStringLiteral("orvel agent stopping: ") + why;
        QCoreApplication::quit();
    });

    QTimer period;
    period.setInterval(agentPeriod);
    QObject::connect(&period, &QTimer::timeout, app, fire);
    period.start();
    QTimer::singleShot(0, app, fire);
    return QCoreApplication::exec();
}

} // namespace orvel
