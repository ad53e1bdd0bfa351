// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace orvel {

// Tells a background process that the desktop session it serves has ended: SIGTERM, SIGINT or
// SIGHUP arrived, the session bus went away, or logind removed the session (XDG_SESSION_ID).
// Signals are turned into an event of the loop, so that the process can end cleanly and
// release what it holds. One watcher per process.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    // bus: the session bus to watch; checkMs: how often its link is looked at.
    explicit SessionEnd(QDBusConnection bus = QDBusConnection::sessionBus(), int checkMs = 5000,
                        QObject* parent = nullptr);
    ~SessionEnd() override;

Q_SIGNALS:
    // Once, with the reason in words.
    void ended(const QString& why);

private Q_SLOTS:
    void onBusDisconnected();
    void onSessionRemoved(const QString& id, const QDBusObjectPath& path);

private:
    void end(const QString& why);

    QDBusConnection m_bus;
    bool m_hadBus = false;
    bool m_ended = false;
    QString m_sessionId;
    std::unique_ptr<QSocketNotifier> m_signals;
    QTimer* m_check = nullptr;
};

} // namespace orvel
