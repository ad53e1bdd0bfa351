// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/notification_scheduler.h"

#include <QDBusConnection>

#include <memory>

namespace orvel {

class SqliteConnection;

// The desktop's notification scheduler. Notices for later are rows of the shared SQLite file
// (id, moment, texts), which the session agent fires on time; "pending requests" and "cancel"
// act on those rows. A notice for now is a row due now, so that the agent shows every notice
// and owns the one resident notice; cancelling an id also asks the agent to close a notice it
// shows under that id. The bus argument is kept for callers and no longer used.
class StoreNotificationScheduler final : public NotificationScheduler {
public:
    explicit StoreNotificationScheduler(QString path, QDBusConnection bus = QDBusConnection::sessionBus());
    ~StoreNotificationScheduler() override;

    // The process-wide scheduler over the default shared store file, created on first use.
    [[nodiscard]] static StoreNotificationScheduler& shared();

    // Opens the file and makes sure its table exists.
    QCoro::Task<> initialize() override;
    QCoro::Task<QList<PendingNotice>> pendingRequests() override;
    QCoro::Task<> show(Notice notice) override;
    QCoro::Task<> schedule(Notice notice, QDateTime at) override;
    QCoro::Task<> cancel(std::int64_t id) override;
    // The desktop asks no permission for notices and fires rows at their exact minute.
    QCoro::Task<> requestPermission() override;
    QCoro::Task<std::optional<bool>> canScheduleExactAlarms() override;
    QCoro::Task<> requestExactAlarmPermission() override;
    // Kept in the file, so that the application and the agent share them.
    QCoro::Task<bool> claimFirstSight(std::int64_t id, QDateTime at) override;
    QCoro::Task<> forgetSightsBefore(QDateTime moment) override;

    // For the agent: shows the notice again at the moment given. The row is marked snoozed,
    // so that a sync of its task's reminders leaves it in place until it is shown.
    void snooze(const Notice& notice, const QDateTime& at);
    // For the agent: removes and returns the pending notices whose moment is at or before
    // now, earliest first. A notice is handed out once even when two agents ask together.
    QCoro::Task<QList<PendingNotice>> takeDue(QDateTime now);
    // For the agent: removes and returns the ids cancelled since the last call, so that their
    // notices on screen can be closed.
    [[nodiscard]] QList<std::int64_t> takeWithdrawn();
    // The earliest moment of a pending notice, or nothing when none waits.
    [[nodiscard]] std::optional<QDateTime> nextMoment();
    // SQLite's data_version of this connection: it changes when another connection (of this
    // process or another) has committed a change to the file, never for this one's own writes.
    [[nodiscard]] qint64 dataVersion();

private:
    SqliteConnection& db();

    QString m_path;
    std::unique_ptr<SqliteConnection> m_db;
};

} // namespace orvel
