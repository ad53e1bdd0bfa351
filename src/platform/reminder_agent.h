// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/notification_scheduler.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

namespace orvel {

class StoreNotificationScheduler;

// Delivers the pending notices of the shared store at their moment, for the session agent.
//
// It sleeps on one wall-clock timer set to the earliest pending moment (a timerfd on the real
// time clock, so that it fires on time after a suspend and wakes when the clock is set), and
// re-reads the store whenever the file changes. A notice whose moment passed while the machine
// slept or the agent was stopped is shown once, with its original time in the text; a notice
// cancelled while on screen is closed. Notices
// go to org.freedesktop.Notifications with the app's name and icon; where the server offers
// actions, a click opens the task and "Mark done" completes it; the now notice is one resident
// notice replaced in place. A server without actions or persistence gets plain notices.
class ReminderAgent : public QObject {
    Q_OBJECT
public:
    // How late a notice may be before its text tells the time it was meant for.
    static constexpr qint64 lateAfterMs = 60'000;

    ReminderAgent(StoreNotificationScheduler& scheduler, QString storePath,
                  QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~ReminderAgent() override;

    // Shows what is due now and sleeps until the next moment.
    void start();

    // Seams for tests, set before start(): the clock the agent reads, and the timer it sleeps
    // on, given the next moment (nothing: sleep until the store changes). With them set,
    // timerFired() is how a test says that the timer went off or the clock was set.
    using Clock = std::function<QDateTime()>;
    using Alarm = std::function<void(std::optional<QDateTime>)>;
    void setClock(Clock now, Alarm arm);
    void timerFired();

    // The task a notice id belongs to, when known; without it notices get no "Mark done".
    std::function<std::optional<std::int64_t>(std::int64_t noticeId)> taskOfNotice;
    // Called with the task of a clicked notice (nothing when unknown) and of "Mark done".
    std::function<void(std::optional<std::int64_t> task)> onOpen;
    std::function<void(std::int64_t task)> onMarkDone;

    // The text a notice shows when it comes late: the body, then "Missed at HH:mm" (with the
    // day when it was another day).
    [[nodiscard]] static QString lateBody(const QString& body, const QDateTime& at, const QDateTime& now);
    // Text with "&", "<" and ">" written as entities, for a server that reads markup.
    [[nodiscard]] static QString markupEscaped(const QString& text);

Q_SIGNALS:
    // One notice went to the notification server under the server's id.
    void shown(const Notice& notice, uint serverId);

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString& action);
    void onNotificationClosed(uint serverId, uint reason);

private:
    void wake();
    [[nodiscard]] QDateTime now() const;
    void deliverDue();
    void closeWithdrawn();
    void arm();
    void armAt(const std::optional<QDateTime>& moment);
    void watchStore();
    QStringList capabilities();
    // Shows one notice; false when the server did not take it.
    bool notify(const Notice& notice);

    StoreNotificationScheduler& m_scheduler;
    Clock m_now;
    Alarm m_alarm;
    QString m_storePath;
    QDBusConnection m_bus;
    int m_timerFd = -1;
    std::unique_ptr<QSocketNotifier> m_timerNotifier;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_settle = nullptr;
    QTimer* m_retry = nullptr;
    bool m_delivering = false;
    std::optional<QStringList> m_capabilities;
    uint m_nowServerId = 0;
    QHash<uint, std::int64_t> m_noticeOfServerId;
};

} // namespace orvel
