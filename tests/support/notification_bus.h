// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QList>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace orvel::test {

// Gives a test a D-Bus session of its own and a notification server to put on it. PrivateBus
// starts a daemon and opens connections to its address; FakeNotificationServer takes a connection,
// claims the notifications path and name on it, and turns incoming Notify calls into Received
// records. Calls are handled on the server's own thread while a test reads from another, so the
// records and closed ids are shared under a mutex.
inline const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
inline const QString kNotificationsInterface = QStringLiteral("org.freedesktop.Notifications");

// A private session bus for one test: its own dbus-daemon, stopped at the end.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_daemon.start();
        // The daemon prints its address as one line on standard output (descriptor 1). If it does
        // not start, or prints nothing within the five seconds of each wait, the address stays
        // empty and isUp() returns false.
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt keeps a named connection open beyond the life of the QDBusConnection objects, so each
        // name handed out is released before the daemon is killed.
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    [[nodiscard]] bool isUp() const { return !m_address.isEmpty(); }
    // For programs started by the test (DBUS_SESSION_BUS_ADDRESS).
    [[nodiscard]] QString address() const { return m_address; }
    QDBusConnection connect(const QString& name)
    {
        // Qt hands back the existing connection when a name is reused, so the serial sets apart
        // repeated names within this bus and the time helps across buses: a first "agent" becomes
        // "agent1" followed by the milliseconds.
        const QString unique = name + QString::number(++m_serial) + QString::number(QDateTime::currentMSecsSinceEpoch());
        m_names << unique;
        return QDBusConnection::connectToBus(m_address, unique);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
    int m_serial = 0;
};

// What a desktop's notification server would see.
struct Received {
    uint replaces = 0;
    uint id = 0;
    QString appName;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    QDateTime at;
};

// A minimal org.freedesktop.Notifications: records every notice and answers with ids. It
// answers from a thread of its own, as a real server answers from its own process, so that
// the agent's blocking calls get their replies.
class FakeNotificationServer : public QDBusVirtualObject {
public:
    FakeNotificationServer(QDBusConnection bus, QStringList capabilities)
        : m_bus(std::move(bus))
        , m_capabilities(std::move(capabilities))
    {
        // QtDBus delivers calls in the thread the object belongs to, so the move comes before
        // registration; otherwise the first calls could land in the creating thread.
        moveToThread(&m_thread);
        m_thread.start();
        m_bus.registerVirtualObject(kNotificationsPath, this);
        m_bus.registerService(kNotificationsInterface);
    }
    ~FakeNotificationServer() override
    {
        // Unregistering comes first so that no new calls are routed here while the thread ends;
        // wait() then lets a handler in progress finish before the members are destroyed.
        m_bus.unregisterObject(kNotificationsPath);
        m_thread.quit();
        m_thread.wait();
    }

    [[nodiscard]] QList<Received> received() const
    {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (member == QStringLiteral("GetCapabilities")) {
            connection.send(message.createReply(QVariant(m_capabilities)));
            return true;
        }
        if (member == QStringLiteral("Notify")) {
            const QList<QVariant> a = message.arguments();
            Received r;
            r.appName = a.value(0).toString();
            r.replaces = a.value(1).toUInt();
            r.icon = a.value(2).toString();
            r.summary = a.value(3).toString();
            r.body = a.value(4).toString();
            r.actions = a.value(5).toStringList();
            // The hints arrive as a map still wrapped in a QDBusArgument, which qdbus_cast
            // unpacks.
            r.hints = qdbus_cast<QVariantMap>(a.value(6));
            r.at = QDateTime::currentDateTime();
            {
                QMutexLocker lock(&m_mutex);
                // A notice that replaces another keeps that id, and the rest take the next number.
                // A first Notify with replaces 0 gets id 1; a second with replaces 1 gets id 1
                // again and leaves the counter alone. Both are appended, so m_received is a
                // history and may hold an id twice.
                r.id = r.replaces != 0 ? r.replaces : ++m_lastId;
                m_received << r;
            }
            // The reply goes out after the record is stored, so a caller that has its id can
            // already find the notice in received().
            connection.send(message.createReply(QVariant::fromValue(r.id)));
            return true;
        }
        if (member == QStringLiteral("CloseNotification")) {
            QMutexLocker lock(&m_mutex);
            m_closed << message.arguments().value(0).toUInt();
        }
        // CloseNotification and members not named above end here with an empty reply, so that a
        // blocking caller does not wait for its timeout.
        connection.send(message.createReply());
        return true;
    }
    // The ids asked to close, in order.
    [[nodiscard]] QList<uint> closed() const
    {
        QMutexLocker lock(&m_mutex);
        return m_closed;
    }
    QString introspect(const QString&) const override { return {}; }

    void invoke(uint id, const QString& action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kNotificationsPath, kNotificationsInterface, QStringLiteral("ActionInvoked"));
        signal << id << action;
        m_bus.send(signal);
    }

private:
    QThread m_thread;
    mutable QMutex m_mutex;
    QList<Received> m_received;
    QList<uint> m_closed;
    QDBusConnection m_bus;
    QStringList m_capabilities;
    uint m_lastId = 0;
};

} // namespace orvel::test
