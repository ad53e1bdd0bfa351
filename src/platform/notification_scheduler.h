// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace orvel {

// The platform could not set up, show, schedule or cancel a notice.
class NotificationError : public std::runtime_error {
public:
    explicit NotificationError(const QString& message);
    [[nodiscard]] QString message() const;
};

// One local notice: a heading and a body under an id chosen by the caller. An ongoing notice
// (the "now" notice) also carries the deadline it counts down to and how long it stays.
struct Notice {
    std::int64_t id = 0;
    QString title;
    QString body;
    std::optional<QDateTime> deadline;
    std::optional<qint64> durationMs;

    bool operator==(const Notice&) const = default;
};

// A notice waiting to be shown at a moment; snoozed when it was shown already and put off
// from its notice.
struct PendingNotice {
    Notice notice;
    QDateTime at;
    bool snoozed = false;

    bool operator==(const PendingNotice&) const = default;
};

// The platform's local-notification scheduler. Every call may throw NotificationError.
// A notice shown or scheduled under an id that is already in use replaces the old one.
class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;

    // Prepares the scheduler; called once before anything else.
    virtual QCoro::Task<> initialize() = 0;

    virtual QCoro::Task<QList<PendingNotice>> pendingRequests() = 0;
    // Shows the notice now.
    virtual QCoro::Task<> show(Notice notice) = 0;
    // Shows the notice once, at the moment given.
    virtual QCoro::Task<> schedule(Notice notice, QDateTime at) = 0;
    // Withdraws a pending or shown notice; an unknown id is no failure.
    virtual QCoro::Task<> cancel(std::int64_t id) = 0;

    // Permission questions. A platform without such a permission answers at once.
    virtual QCoro::Task<> requestPermission() = 0;
    // Whether notices may fire at their exact moment; absent when the platform cannot tell.
    virtual QCoro::Task<std::optional<bool>> canScheduleExactAlarms() = 0;
    virtual QCoro::Task<> requestExactAlarmPermission() = 0;

    // Notes that the notice id is meant for the moment at; true when that pair was not noted
    // before (by this process or, for a shared scheduler, by another). A notice whose moment
    // has just passed is shown once on first sight, never again at a later sync.
    virtual QCoro::Task<bool> claimFirstSight(std::int64_t id, QDateTime at) = 0;
    // Forgets the pairs noted for moments before the one given.
    virtual QCoro::Task<> forgetSightsBefore(QDateTime moment) = 0;
};

} // namespace orvel
