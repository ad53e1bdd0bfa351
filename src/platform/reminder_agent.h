// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/notification_scheduler.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <chrono>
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
// It sleeps on one wall-clock timer set to the earliest pending moment or the next refresh,
// whichever comes first (a timerfd on the real time clock, so that it fires on time after a
// suspend and wakes when the clock is set). It looks at the store again when another connection
// has committed a change to it (SQLite's data_version), never for its own writes, and writes
// only when a row really changes, so that with nothing due it stays asleep. A notice whose moment passed while the machine
// slept or the agent was stopped is shown once, with its original time in the text; a notice
// cancelled while on screen is closed. Notices
// go to org.freedesktop.Notifications with the app's name and icon; where the server offers
// actions, a click opens the task and "Mark done" completes it; the now notice is one resident
// notice replaced in place; "Snooze 10 min" shows a notice again ten minutes later from a row
// of the store. A server without actions or persistence gets plain notices.
class ReminderAgent : public QObject {
    Q_OBJECT
public:
    // How late a notice may be before its text tells the time it was meant for.
    static constexpr qint64 lateAfterMs = 60'000;
    // How long "Snooze 10 min" puts a notice off.
    static constexpr qint64 snoozeMs = 10 * 60'000;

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

    // Runs refresh at start and then every period, woken by the same timer as the notices.
    // The period may change at any time; the next refresh is then one new period after the
    // last one.
    // A clock that runs this far ahead of the system's (negative: behind), for runs that must
    // reach a moment minutes away in seconds; the wall-clock timer is set to match.
    void setClockOffset(qint64 ms) { m_clockOffsetMs = ms; }

    void setRefresh(std::chrono::milliseconds period, std::function<void()> refresh);
    void setRefreshPeriod(std::chrono::milliseconds period);
    [[nodiscard]] std::chrono::milliseconds refreshPeriod() const { return m_refreshPeriod; }
    // This process has changed the store through the agent's own connection (a refresh), which
    // data_version does not tell: look again.
    void storeChanged();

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
    // After file events have settled: whether another connection committed since the last look.
    void checkStore();
    void rememberVersion();
    QStringList capabilities();
    // Shows one notice; false when the server did not take it.
    bool notify(const Notice& notice);
    // Puts the notice shown under serverId off by snoozeMs, in the store.
    void snooze(uint serverId);
    void closeOnServer(uint serverId);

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
    std::optional<qint64> m_seenVersion;
    qint64 m_clockOffsetMs = 0;
    std::chrono::milliseconds m_refreshPeriod{0};
    std::function<void()> m_refresh;
    std::optional<QDateTime> m_lastRefresh;
    std::optional<QStringList> m_capabilities;
    uint m_nowServerId = 0;
    QHash<uint, std::int64_t> m_noticeOfServerId;
    // The notices on screen that can be snoozed, and the bodies they had before "Missed at".
    QHash<uint, Notice> m_shownNotices;
    QHash<uint, QString> m_originalBodies;
    std::optional<QString> m_pendingOriginalBody;
};

} // namespace orvel
