// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/now_slice.h"
#include "models/todo.h"
#include "platform/notification_scheduler.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvel {

class SettingsService;

// Turns the user's tasks into local notices: one per reminder of each open task, "Task due"
// at the due moment of an open task without reminders, and, while the "now_notification"
// setting is on, an ongoing notice of the task running now, slice by slice. Nothing here
// throws: every failure is one log line, and a failed set-up turns the service off for the
// rest of the run.
class NotificationService {
public:
    using Clock = std::function<QDateTime()>;

    // The 24 ids of the now notice: nowNoticeBaseId + slice number.
    static constexpr std::int64_t nowNoticeBaseId = 2146435072; // 0x7FF00000
    static constexpr int nowNoticeSlots = 24;
    // The test notice's id, which no task or reminder can produce.
    static constexpr std::int64_t testNoticeId = 0;
    // A reminder or due moment that passed less than this long before the sync that first
    // sees it is still shown, once, as missed.
    static constexpr qint64 missedWindowMs = 60 * 60 * 1000;

    // clock gives the current moment; the system clock when empty.
    NotificationService(NotificationScheduler& scheduler, SettingsService& settings, Clock clock = {});

    // The process-wide instance over the desktop scheduler and the shared settings.
    [[nodiscard]] static NotificationService& instance();

    // Sets up the scheduler once; "Notifications unavailable: <error>" and off on failure.
    QCoro::Task<> init();
    // Asks for the platform's notification permissions.
    QCoro::Task<> requestPermissions();
    // Brings the scheduled reminder and due notices in line with the open tasks of todos:
    // those still ahead are scheduled, those of other tasks withdrawn, and one passed less
    // than an hour ago that no sync has seen before is handed over at once to be shown as
    // missed. Rows that stay as they are are not written again. Then updates the now notice.
    QCoro::Task<> sync(QList<Todo> todos);
    // Called at the start of every sync (the application checks that the agent runs).
    void setSyncHook(std::function<void()> hook) { m_syncHook = std::move(hook); }
    // Replaces the clock (the agent's, when it runs ahead for a test).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Posts the now notice's slices for todos, or withdraws it when on is false. Reposts only
    // when what it would show has changed since the last call.
    QCoro::Task<> syncNow(QList<Todo> todos, bool on);
    // Posts a test notice at once; false when it could not.
    QCoro::Task<bool> showTest();

    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    // A fingerprint of what the now notice shows, "off", "empty", or nothing yet.
    [[nodiscard]] std::optional<QString> nowKey() const { return m_nowKey; }

    [[nodiscard]] static std::int64_t reminderNoticeId(std::int64_t reminderId) { return 2 * reminderId + 1; }
    [[nodiscard]] static std::int64_t dueNoticeId(std::int64_t todoId) { return 2 * todoId; }
    [[nodiscard]] static std::int64_t nowNoticeId(int slice) { return nowNoticeBaseId + slice; }
    [[nodiscard]] static bool isNowNoticeId(std::int64_t id)
    {
        return id >= nowNoticeBaseId && id < nowNoticeBaseId + nowNoticeSlots;
    }

    // The fingerprint of a list of slices: per slice "<id>@<from>-<until>:<title>", joined by "|".
    [[nodiscard]] static QString nowKeyFor(const QList<NowSlice>& slices);
    // The now notice of one slice: "Now: <title>" over "Due today" or "Due HH:MM", followed by
    // "  ·  +N more" when N other windows are open.
    [[nodiscard]] static Notice nowNoticeFor(const NowSlice& slice, int number);
    // The body of a reminder of todo shown at the moment at: "Due 14:30 · Write report",
    // "Due today · …" (no due time), "Due tomorrow 09:00 · …", "Due Mon 9 Mar · …" for other
    // days; only the title when the task has no due date.
    [[nodiscard]] static QString reminderBody(const Todo& todo, const QDateTime& at);

private:
    // Runs set-up when needed; true when the service can work.
    QCoro::Task<bool> ensureReady();
    QCoro::Task<> _clearNow();
    [[nodiscard]] QDateTime now() const;
    // The moment in the device's time zone once that is known; unchanged before.
    [[nodiscard]] QDateTime inZone(const QDateTime& moment) const;

    NotificationScheduler& m_scheduler;
    SettingsService& m_settings;
    Clock m_clock;
    QTimeZone m_zone;
    bool m_ready = false;
    bool m_enabled = true;
    // While init() runs: later callers wait for its end instead of starting again.
    bool m_starting = false;
    std::optional<QString> m_nowKey;
    std::function<void()> m_syncHook;
};

} // namespace orvel
