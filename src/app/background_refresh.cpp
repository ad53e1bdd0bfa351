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

// The agent refreshes this often while someone is signed in (a poll that finds nothing new is
// cheap), and less often while nobody is, when a refresh does nothing at all.
constexpr std::chrono::minutes signedInPeriod{5};
constexpr std::chrono::minutes signedOutPeriod{15};

// Whether the last background run of this process found stored tokens.
bool& lastRunSignedIn()
{
    static bool signedIn = false;
    return signedIn;
}

// A whole number of milliseconds from the environment, for runs that cannot wait minutes.
std::optional<qint64> environmentMs(const char* name)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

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

} // namespace

QString agentLockPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/orvel-agent.lock");
}

bool startSessionAgent(const QString& program, const QString& lockPath)
{
    {
        QLockFile probe(lockPath);
        probe.setStaleLockTime(0);
        if (!probe.tryLock(0))
            return false;
    }
    // The agent outlives this window: it must not hold the terminal's pipes open.
    QProcess agent;
    agent.setProgram(program);
    agent.setArguments({QStringLiteral("--agent")});
    agent.setStandardInputFile(QProcess::nullDevice());
    agent.setStandardOutputFile(QProcess::nullDevice());
    agent.setStandardErrorFile(QProcess::nullDevice());
    if (!agent.startDetached()) {
        qDebug().noquote() << QStringLiteral("Background refresh unavailable: the agent did not start");
        return false;
    }
    return true;
}

void _initBackgroundRefresh()
{
    const QString program = QCoreApplication::applicationFilePath();
    // Installed, the login starts the agent from now on; from a build folder nothing is written
    // and the agent started here runs for this session only.
    if (const std::optional<QString> error = xdg::installAgentAutostart(program))
        qDebug().noquote() << QStringLiteral("Background refresh unavailable: ") + *error;
    startSessionAgent(program, agentLockPath());
    // An agent that ended (killed, crashed, logged out of another session) is started again
    // the next time this window hands its tasks to the reminders.
    NotificationService::instance().setSyncHook([program] { startSessionAgent(program, agentLockPath()); });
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
        lastRunSignedIn() = api.accessToken() && api.refreshToken();
        if (!lastRunSignedIn())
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
    // Reminders fire from the shared store at their moment; the same timer wakes the refresh.
    ReminderAgent reminders(StoreNotificationScheduler::shared(), SqliteSharedStore::defaultPath());
    // Seams for runs that must see several refreshes and a reminder minutes ahead in seconds.
    if (const std::optional<qint64> offset = environmentMs("ORVEL_AGENT_CLOCK_OFFSET_MS")) {
        reminders.setClockOffset(*offset);
        NotificationService::instance().setClock(
            [offset = *offset] { return QDateTime::currentDateTime().addMSecs(offset); });
    }
    const std::optional<qint64> refreshMs = environmentMs("ORVEL_AGENT_REFRESH_MS");
    const auto periodFor = [refreshMs](bool signedIn) -> std::chrono::milliseconds {
        if (refreshMs && *refreshMs > 0)
            return std::chrono::milliseconds(*refreshMs);
        return signedIn ? signedInPeriod : signedOutPeriod;
    };

    bool running = false;
    // One refresh at a time; when it ends, its rows are read (they were written through the
    // agent's own connection) and the period follows whether anyone is signed in.
    auto refresh = [&running, &reminders, app, periodFor] {
        if (running)
            return;
        running = true;
        QCoro::connect(callbackDispatcher(), app, [&running, &reminders, periodFor](bool) {
            running = false;
            reminders.setRefreshPeriod(periodFor(lastRunSignedIn()));
            reminders.storeChanged();
        });
    };
    reminders.setRefresh(periodFor(false), [refresh] {
        if (!networkKnownDown())
            refresh();
    });
    reminders.taskOfNotice = taskOfNotice;
    // A click opens the app on the task (in the window that runs, when one does).
    reminders.onOpen = [](std::optional<std::int64_t> task) {
        startAppOn(QCoreApplication::applicationFilePath(), task);
    };
    reminders.onMarkDone = [refresh, app](std::int64_t task) {
        // Done exactly like the widget's toggle link, then the widget and the notices are redone.
        const QUrl link(WidgetService::instance().toggleLink(task));
        QCoro::connect(widgetInteractionCallback(link), app, [refresh] { refresh(); });
    };
    reminders.start();

    // The agent belongs to the desktop session: it ends with it, and the lock goes with it.
    SessionEnd session;
    QObject::connect(&session, &SessionEnd::ended, app, [](const QString& why) {
        qDebug().noquote() << QStringLiteral("orvel agent stopping: ") + why;
        QCoreApplication::quit();
    });

    return QCoreApplication::exec();
}

} // namespace orvel
