// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_notification_scheduler.h"

namespace orvel {

// Records notification calls in maps and lists instead of showing anything. The calls that stand
// for platform work pass through enter() first, which counts them and throws a planned failure, so
// a refused call is counted but changes nothing else. Showing and scheduling then also pass
// checkId(), which fails single notices.
void MemoryNotificationScheduler::enter(Call call)
{
    ++m_calls[call];
    const auto failing = m_failingCalls.constFind(call);
    if (failing != m_failingCalls.constEnd()) {
        throw NotificationError(*failing);
    }
}

void MemoryNotificationScheduler::checkId(std::int64_t id) const
{
    const auto failing = m_failingIds.constFind(id);
    if (failing != m_failingIds.constEnd()) {
        throw NotificationError(*failing);
    }
}

QCoro::Task<> MemoryNotificationScheduler::initialize()
{
    enter(Call::initialize);
    co_return;
}

QCoro::Task<QList<PendingNotice>> MemoryNotificationScheduler::pendingRequests()
{
    enter(Call::pendingRequests);
    // The map is ordered by id, so the list comes in id order, not by moment.
    co_return m_scheduled.values();
}

QCoro::Task<> MemoryNotificationScheduler::show(Notice notice)
{
    enter(Call::show);
    checkId(notice.id);
    m_shown.append(notice);
    co_return;
}

QCoro::Task<> MemoryNotificationScheduler::schedule(Notice notice, QDateTime at)
{
    enter(Call::schedule);
    checkId(notice.id);
    // Copied out first, because the order in which the arguments of insert() are evaluated is not
    // fixed and the notice is moved from in one of them.
    const std::int64_t id = notice.id;
    m_scheduled.insert(id, PendingNotice{std::move(notice), at});
    co_return;
}

QCoro::Task<> MemoryNotificationScheduler::cancel(std::int64_t id)
{
    enter(Call::cancel);
    m_scheduled.remove(id);
    // Logged even when nothing was pending under the id.
    m_cancelled.append(id);
    co_return;
}

QCoro::Task<> MemoryNotificationScheduler::requestPermission()
{
    enter(Call::requestPermission);
    co_return;
}

QCoro::Task<std::optional<bool>> MemoryNotificationScheduler::canScheduleExactAlarms()
{
    enter(Call::canScheduleExactAlarms);
    co_return m_exactAlarms;
}

QCoro::Task<> MemoryNotificationScheduler::requestExactAlarmPermission()
{
    enter(Call::requestExactAlarmPermission);
    co_return;
}

void MemoryNotificationScheduler::failOn(Call call, const QString& message)
{
    m_failingCalls.insert(call, message);
}

void MemoryNotificationScheduler::failId(std::int64_t id, const QString& message)
{
    m_failingIds.insert(id, message);
}

void MemoryNotificationScheduler::clearFailures()
{
    m_failingCalls.clear();
    m_failingIds.clear();
}

// Clears the record only: scheduled notices, noted sights and planned failures stay.
void MemoryNotificationScheduler::clearLog()
{
    m_shown.clear();
    m_cancelled.clear();
    m_calls.clear();
}

// Holds one moment per id: the same pair again gives false, while a new moment for a known id
// replaces the old one and gives true. It does not go through enter(), so it is neither counted
// nor made to fail.
QCoro::Task<bool> MemoryNotificationScheduler::claimFirstSight(std::int64_t id, QDateTime at)
{
    const auto found = m_sighted.constFind(id);
    if (found != m_sighted.constEnd() && *found == at)
        co_return false;
    m_sighted.insert(id, at);
    co_return true;
}

QCoro::Task<> MemoryNotificationScheduler::forgetSightsBefore(QDateTime moment)
{
    // A sight noted for exactly this moment is kept.
    m_sighted.removeIf([&](const auto& entry) { return entry.value() < moment; });
    co_return;
}

} // namespace orvel
