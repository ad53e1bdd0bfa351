// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/session_end.h"

#include <QDBusObjectPath>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace orvel {

namespace {

// The write end of the pipe a signal handler may touch; -1 while no watcher lives.
int g_signalWrite = -1;
// The end read by the event loop. Both ends are opened together by the watcher that made the pair,
// and closed together by the same one.
int g_signalRead = -1;

constexpr int watchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Runs in signal context, where only async-signal-safe calls such as write are allowed. It
// therefore passes the signal number on as one byte, 15 for SIGTERM, and leaves the real work to
// the notifier in the event loop.
extern "C" void onSignal(int number)
{
    // The write may change errno while the interrupted code still has to read its own value, so it
    // is put back at the end.
    const int saved = errno;
    const char byte = char(number);
    if (g_signalWrite >= 0) {
        [[maybe_unused]] const auto sent = ::write(g_signalWrite, &byte, 1);
    }
    errno = saved;
}

QString signalName(int number)
{
    switch (number) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(number);
    }
}

} // namespace

SessionEnd::SessionEnd(QDBusConnection bus, int checkMs, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_hadBus(m_bus.isConnected())
    , m_sessionId(qEnvironmentVariable("XDG_SESSION_ID"))
    , m_check(new QTimer(this))
{
    int pair[2] = {-1, -1};
    // A second watcher finds g_signalWrite taken and gets no notifier; it still watches the bus
    // and the session. The pair is non-blocking so that a full buffer cannot hang the signal
    // handler.
    if (g_signalWrite < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) == 0) {
        g_signalRead = pair[0];
        g_signalWrite = pair[1];
        m_signals = std::make_unique<QSocketNotifier>(g_signalRead, QSocketNotifier::Read);
        connect(m_signals.get(), &QSocketNotifier::activated, this, [this] {
            char byte = 0;
            if (::read(g_signalRead, &byte, 1) == 1)
                end(QStringLiteral("%1 received").arg(signalName(int(byte))));
        });
        // The handlers go in only after both descriptors are set, so that the first signal already
        // has somewhere to go.
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int number : watchedSignals)
            ::sigaction(number, &action, nullptr);
    }

    if (m_hadBus) {
        m_bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                      QStringLiteral("Disconnected"), this, SLOT(onBusDisconnected()));
        // The link is also looked at now and then: not every bus says goodbye.
        connect(m_check, &QTimer::timeout, this, [this] {
            if (!m_bus.isConnected())
                onBusDisconnected();
        });
        m_check->start(checkMs);
    }
    // Without an id of our own no removal could be matched, so logind is not listened to.
    if (!m_sessionId.isEmpty()) {
        QDBusConnection system = QDBusConnection::systemBus();
        if (system.isConnected())
            system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("SessionRemoved"), this,
                           SLOT(onSessionRemoved(QString, QDBusObjectPath)));
    }
}

SessionEnd::~SessionEnd()
{
    // Only the watcher that made the pair may restore the handlers and close it.
    if (!m_signals)
        return;
    // The order matters: the notifier goes before its descriptor, and the default actions return
    // before the descriptors close, so that no handler writes to a closed one.
    m_signals.reset();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : watchedSignals)
        ::sigaction(number, &action, nullptr);
    ::close(g_signalWrite);
    ::close(g_signalRead);
    // Back at -1, a later watcher can make a new pair.
    g_signalWrite = -1;
    g_signalRead = -1;
}

void SessionEnd::onBusDisconnected()
{
    end(QStringLiteral("the session bus went away"));
}

// logind announces the removal of other sessions too, so the id is compared.
void SessionEnd::onSessionRemoved(const QString& id, const QDBusObjectPath& /*path*/)
{
    if (id == m_sessionId)
        end(QStringLiteral("the desktop session %1 ended").arg(id));
}

// Every reason meets here and the first one wins: SIGTERM followed by the loss of the bus reports
// only the signal. The flag is set before the emit, so a slot that leads back here does not emit
// again.
void SessionEnd::end(const QString& why)
{
    if (m_ended)
        return;
    m_ended = true;
    m_check->stop();
    Q_EMIT ended(why);
}

} // namespace orvel
