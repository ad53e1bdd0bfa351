// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/startup.h"

#include "app/auth_gate.h"
#include "app/orvel_app.h"
#include "config/app_config.h"
#include "platform/orvel_link.h"
#include "platform/xdg_integration.h"
#include "providers/todo_provider.h"
#include "screens/todo_list_screen.h"
#include "services/widget_service.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>

#include <unistd.h>

namespace orvel {

// Settles how the process runs and does the work around its start: reading the command line,
// checking the service address, handling links, starting another copy and timing the launch. For
// timing, a trace object listens to the window, the task store and the auth gate, and each
// milestone they reach is stamped with the process's age. Work put off until after the first frame
// uses a separate one-shot object. Both let the paint event finish first by going through a zero
// timer.
Launch parseLaunch(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption agent(QStringLiteral("agent"));
    const QCommandLineOption openUrl(QStringLiteral("open-url"), QString(), QStringLiteral("link"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({agent, openUrl, help});
    // Unknown options are not fatal: desktop launchers add their own.
    parser.parse(arguments);
    // The order of these checks is the precedence: help wins over a link, and a link wins over the
    // agent, so "--agent --open-url X" handles X.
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
    // Without an organization, Qt's per-application folders are built from the application name
    // alone. The names must be set before a path is asked for.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVEL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("orvel"));
}

bool refuseUnusableBase()
{
    const std::optional<QString> problem = AppConfig::checkBase(AppConfig::apiBase());
    if (!problem)
        return false;
    // The terminal line goes first because the dialog blocks until it is closed.
    std::fprintf(stderr, "orvel: %s\n", qPrintable(*problem));
    showStartupError(*problem);
    return true;
}

void showStartupError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("orvel"), message);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void registerWidgetCallback()
{
    // The handler is registered for the path of the running binary, so a program that has moved
    // needs to register again.
    if (const std::optional<QString> error = xdg::installLinkHandler(QCoreApplication::applicationFilePath()))
        throw std::runtime_error(error->toStdString());
}

int runOpenUrl(const QString& link)
{
    // Waits for the coroutine to finish, as no main loop follows that could carry it on.
    QCoro::waitFor(widgetInteractionCallback(QUrl(link)));
    return 0;
}

void reportRefusedLink(const QString& message)
{
    std::fprintf(stderr, "orvel: %s\n", qPrintable(message));
    // A link clicked on the desktop has no terminal to read; a notice says it there too.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("orvel"));
    // The argument types must match the Notify signature, hence 0u and qint32. The 0 asks for a
    // new notice instead of replacing one, and -1 leaves the display time to the server.
    call << QStringLiteral("orvel") << 0u << QStringLiteral("orvel") << QStringLiteral("orvel") << message
         << QStringList() << hints << qint32(-1);
    // Blocking makes sure the message is out before a short-lived process ends, and two seconds
    // bound the wait. The reply is ignored, since stderr already has the text.
    bus.call(call, QDBus::Block, 2000);
}

void startAppOn(const QString& program, std::optional<std::int64_t> task)
{
    QStringList arguments;
    if (task)
        arguments << QStringLiteral("--open-url") << openTaskLink(*task);
    QProcess app;
    app.setProgram(program);
    app.setArguments(arguments);
    // The detached program outlives this one, so it must not keep reading from this one's
    // terminal.
    app.setStandardInputFile(QProcess::nullDevice());
    if (!app.startDetached())
        qWarning().noquote() << QStringLiteral("Could not start %1").arg(program);
}

namespace {

// The process's age from the kernel's record of its start: field 22 of /proc/self/stat, in
// clock ticks since boot, against the boot-time clock.
std::optional<double> ageFromKernel()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name may hold blanks and parentheses; the fields after it may not.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    // Skips the parenthesis and the blank after it: "12 (a b) S 1" leaves "S 1", which splits
    // cleanly.
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // Field 3 (the state) comes first here, so field 22 is at index 19.
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const double startTicks = static_cast<double>(fields.at(19).toULongLong(&ok));
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    // This clock keeps counting while the machine sleeps, as the start ticks do; the monotonic
    // clock would give too small an age after a suspend.
    timespec boot {};
    if (!ok || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return std::nullopt;
    const double nowMs = static_cast<double>(boot.tv_sec) * 1000.0 + static_cast<double>(boot.tv_nsec) / 1e6;
    // With 100 ticks a second, a start at tick 250000 is 2500000 ms after boot; at 2501500 ms the
    // age is 1500 ms.
    return nowMs - startTicks * 1000.0 / static_cast<double>(ticksPerSecond);
}

// Writes the milestones that the environment asks for and quits after the one it names.
class StartupTrace : public QObject {
public:
    StartupTrace(bool print, QString exitAfter, QObject* parent)
        : QObject(parent)
        , m_print(print)
        , m_exitAfter(std::move(exitAfter))
    {
    }

    void mark(const QString& milestone)
    {
        if (m_reached.contains(milestone))
            return;
        m_reached.insert(milestone);
        if (m_print)
            std::fprintf(stderr, "orvel: %s %.1f ms\n", qPrintable(milestone), msSinceProcessStart());
        // Quitting is posted, not called, so the current handler finishes first and a request made
        // before the main loop starts is not lost.
        if (milestone == m_exitAfter)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

    // The window's first paint; the frame counts once it has gone out, after the event that
    // painted it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_framed) {
            m_framed = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { mark(QStringLiteral("first-frame")); });
        }
        return false;
    }

    // Runs at every page change, so a screen already being watched is skipped to avoid a second
    // connection. The guarded pointer clears itself when the screen is destroyed, so a new one at
    // the same address is not mistaken for it.
    void watchList(AuthGate* gate)
    {
        auto* screen = qobject_cast<TodoListScreen*>(gate->currentScreen());
        if (!screen || screen == m_screen)
            return;
        m_screen = screen;
        connect(screen, &TodoListScreen::listPainted, this, [this] { mark(QStringLiteral("list-painted")); });
    }

private:
    bool m_print;
    QString m_exitAfter;
    QSet<QString> m_reached;
    bool m_framed = false;
    QPointer<TodoListScreen> m_screen;
};

// Waits for the first paint of one window, then runs its work once, after that event.
class FirstFrameWork : public QObject {
public:
    FirstFrameWork(QWidget& window, std::function<void()> work)
        : QObject(&window)
        , m_work(std::move(work))
    {
        window.installEventFilter(this);
        // The fallback for a window that never paints. Whichever comes first, this timer or the
        // one posted after a paint, does the work.
        QTimer::singleShot(std::chrono::seconds(1), this, &FirstFrameWork::run);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &FirstFrameWork::run);
        }
        return false;
    }

private:
    void run()
    {
        if (!m_work)
            return;
        // The work is moved out and the member cleared before the call: if the work turns the
        // event loop, the other timer may fire inside it and must find nothing left to run.
        std::function<void()> work = std::move(m_work);
        m_work = nullptr;
        work();
        deleteLater();
    }

    std::function<void()> m_work;
};

} // namespace

void afterFirstFrame(QWidget& window, std::function<void()> work)
{
    // The window owns the object, which deletes itself after running. If the window is destroyed
    // first, the work never runs.
    new FirstFrameWork(window, std::move(work));
}

double msSinceProcessStart()
{
    // Started by the first call even when the kernel's record is readable, so the fallback has a
    // starting point.
    static QElapsedTimer sinceFirstCall;
    if (!sinceFirstCall.isValid())
        sinceFirstCall.start();
    if (const std::optional<double> age = ageFromKernel())
        return *age;
    return static_cast<double>(sinceFirstCall.nsecsElapsed()) / 1e6;
}

void traceStartup(OrvelApp& root)
{
    const bool print = qEnvironmentVariable("ORVEL_STARTUP_TRACE") == QStringLiteral("1");
    const QString exitAfter = qEnvironmentVariable("ORVEL_EXIT_AFTER");
    if (!print && exitAfter.isEmpty())
        return;
    // Read the clock once now, so that a process without /proc measures from here.
    static_cast<void>(msSinceProcessStart());
    auto* trace = new StartupTrace(print, exitAfter, &root);
    root.window().installEventFilter(trace);

    TodoProvider* todos = &root.todos();
    // A change counts as loaded only after one that was seen loading, so an early signal from an
    // idle store is passed over. A failed load marks nothing but keeps the flag, so a later
    // success still counts. The lambda's shared pointer keeps the flag alive between signals.
    auto sawLoad = std::make_shared<bool>(false);
    QObject::connect(todos, &TodoProvider::changed, trace, [trace, todos, sawLoad] {
        if (todos->loading())
            *sawLoad = true;
        else if (*sawLoad && !todos->error())
            trace->mark(QStringLiteral("tasks-loaded"));
    });

    AuthGate* gate = root.gate();
    QObject::connect(gate, &AuthGate::pageChanged, trace, [trace, gate] { trace->watchList(gate); });
    // The gate may already show the list, in which case no page change would announce it.
    trace->watchList(gate);
}

} // namespace orvel
