// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/notification_scheduler.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace orvel {

// The notification scheduler in memory, for tests: it keeps what was shown, scheduled and
// cancelled, and can be told to fail one kind of call, or the notices with given ids.
class MemoryNotificationScheduler final : public NotificationScheduler {
public:
    enum class Call {
        initialize,
        pendingRequests,
        show,
        schedule,
        cancel,
        requestPermission,
        canScheduleExactAlarms,
        requestExactAlarmPermission,
    };

    QCoro::Task<> initialize() override;
    QCoro::Task<QList<PendingNotice>> pendingRequests() override;
    QCoro::Task<> show(Notice notice) override;
    QCoro::Task<> schedule(Notice notice, QDateTime at) override;
    QCoro::Task<> cancel(std::int64_t id) override;
    QCoro::Task<> requestPermission() override;
    QCoro::Task<std::optional<bool>> canScheduleExactAlarms() override;
    QCoro::Task<> requestExactAlarmPermission() override;
    QCoro::Task<bool> claimFirstSight(std::int64_t id, QDateTime at) override;
    QCoro::Task<> forgetSightsBefore(QDateTime moment) override;

    // Every later call of that kind throws NotificationError(message).
    void failOn(Call call, const QString& message = QStringLiteral("scheduler refused"));
    // Showing or scheduling a notice with this id throws NotificationError(message).
    void failId(std::int64_t id, const QString& message = QStringLiteral("scheduler refused"));
    void clearFailures();
    void setExactAlarms(std::optional<bool> answer) { m_exactAlarms = answer; }

    // Pending notices by id.
    [[nodiscard]] const QMap<std::int64_t, PendingNotice>& scheduled() const { return m_scheduled; }
    // Notices shown at once, oldest first; a cancelled one stays listed here.
    [[nodiscard]] const QList<Notice>& shown() const { return m_shown; }
    [[nodiscard]] const QList<std::int64_t>& cancelled() const { return m_cancelled; }
    [[nodiscard]] int callCount(Call call) const { return m_calls.value(call); }
    void clearLog();

private:
    void enter(Call call);
    void checkId(std::int64_t id) const;

    QMap<std::int64_t, PendingNotice> m_scheduled;
    QList<Notice> m_shown;
    QList<std::int64_t> m_cancelled;
    QHash<Call, int> m_calls;
    QHash<Call, QString> m_failingCalls;
    QHash<std::int64_t, QString> m_failingIds;
    QHash<std::int64_t, QDateTime> m_sighted;
    std::optional<bool> m_exactAlarms = true;
};

} // namespace orvel
