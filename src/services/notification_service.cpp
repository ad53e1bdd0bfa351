// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/notification_service.h"

#include "models/reminder.h"
#include "platform/date_format.h"
#include "platform/store_notification_scheduler.h"
#include "services/error_text.h"
#include "services/settings_service.h"

#include <QCoro/QCoroTimer>

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <chrono>

namespace orvel {

namespace {

// Compares the notices the tasks call for with those the scheduler already holds, and writes or
// withdraws the difference. Methods that talk to the scheduler first pass through ensureReady,
// which runs init on demand. sync reads the pending rows, builds the wanted ones, settles each by
// its moment, cancels what is left over and ends in syncNow. syncNow keeps the fingerprint of its
// last outcome in m_nowKey, where these two words stand for a notice switched off and for no
// slices to show.
const QString kOffKey = QStringLiteral("off");
const QString kEmptyKey = QStringLiteral("empty");

QString quoted(const QString& title)
{
    return QLatin1Char('"') + title + QLatin1Char('"');
}

} // namespace

NotificationService::NotificationService(NotificationScheduler& scheduler, SettingsService& settings, Clock clock)
    : m_scheduler(scheduler)
    , m_settings(settings)
    , m_clock(std::move(clock))
{
}

NotificationService& NotificationService::instance()
{
    static NotificationService service(StoreNotificationScheduler::shared(), SettingsService::instance());
    return service;
}

QDateTime NotificationService::now() const
{
    return inZone(m_clock ? m_clock() : QDateTime::currentDateTime());
}

QDateTime NotificationService::inZone(const QDateTime& moment) const
{
    return m_zone.isValid() ? moment.toTimeZone(m_zone) : moment;
}

QCoro::Task<> NotificationService::init()
{
    // Once set-up has failed, m_enabled stays false and later calls return here without another
    // try.
    if (!m_enabled || m_ready) {
        co_return;
    }
    if (m_starting) {
        // The app starts this after its first frame, and a first reminder sync may ask for it
        // meanwhile: one start, which the later caller waits out (a round trip at most).
        while (m_starting)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return;
    }
    // Set before the first co_await, so a caller that arrives while this one is suspended sees a
    // start under way.
    m_starting = true;
    // Clears the flag however the coroutine ends. If it stayed true, callers in the waiting loop
    // above would never leave it.
    struct EndStart {
        bool& starting;
        ~EndStart() { starting = false; }
    } endStart{m_starting};
    try {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (!zone.isValid()) {
            throw NotificationError(QStringLiteral("the device's time zone is unknown"));
        }
        m_zone = zone;
        co_await m_scheduler.initialize();
        m_ready = true;
    } catch (const std::exception& error) {
        m_enabled = false;
        qWarning().noquote() << QStringLiteral("Notifications unavailable: ") + errorText(error);
    }
}

QCoro::Task<bool> NotificationService::ensureReady()
{
    if (!m_enabled) {
        co_return false;
    }
    co_await init();
    // init logs its failures instead of throwing them, so m_ready is what tells whether set-up
    // worked, also for a caller that only waited for another's start.
    co_return m_ready;
}

QCoro::Task<> NotificationService::requestPermissions()
{
    if (!co_await ensureReady()) {
        co_return;
    }
    try {
        co_await m_scheduler.requestPermission();
        const std::optional<bool> exact = co_await m_scheduler.canScheduleExactAlarms();
        // An empty answer does not equal false, so the further request is made only after an
        // explicit no.
        if (exact == false) {
            co_await m_scheduler.requestExactAlarmPermission();
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Notification permission request failed: ") + errorText(error);
    }
}

QCoro::Task<> NotificationService::sync(QList<Todo> todos)
{
    // Runs before the readiness check, so the hook is called even when notifications are off.
    if (m_syncHook) {
        m_syncHook();
    }
    if (!co_await ensureReady()) {
        co_return;
    }

    // What is there already, so that only rows that really change are written.
    QHash<std::int64_t, PendingNotice> pending;
    try {
        for (PendingNotice& request : co_await m_scheduler.pendingRequests()) {
            // The now notice has its own fingerprint and is rebuilt only when it changes.
            if (!isNowNoticeId(request.notice.id)) {
                pending.insert(request.notice.id, std::move(request));
            }
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Could not clear reminders: ") + errorText(error);
        // Without the pending rows there is nothing to compare with or withdraw, so the sync ends
        // here and leaves the now notice as it was.
        co_return;
    }

    // Used only in the closing log line; the scheduling below is the same either way.
    bool exact = true;
    try {
        const std::optional<bool> answer = co_await m_scheduler.canScheduleExactAlarms();
        exact = answer.value_or(true);
    } catch (const std::exception&) {
        // A platform that cannot answer counts as allowing them.
    }

    // Read once, so that every moment in this pass is measured against the same instant even
    // though the loop suspends in between.
    const QDateTime current = now();
    // The title is kept beside the notice because the notice is moved into schedule, while the log
    // line for a failure still needs the title.
    struct Wanted {
        PendingNotice pending;
        QString taskTitle;
    };
    QList<Wanted> wanted;
    for (const Todo& todo : std::as_const(todos)) {
        if (todo.completed) {
            continue;
        }
        if (!todo.reminders.isEmpty()) {
            const auto count = int(todo.reminders.size());
            for (int i = 0; i < count; ++i) {
                const Reminder& reminder = todo.reminders.at(i);
                // Reminder ids are odd and due ids even, so the two never collide: reminder 5
                // becomes 11 and task 5 becomes 10.
                Notice notice{reminderNoticeId(reminder.id), Reminder::labelFor(i, count),
                              reminderBody(todo, inZone(reminder.remindAt)), {}, {}};
                wanted.append({PendingNotice{std::move(notice), inZone(reminder.remindAt)}, todo.title});
            }
        } else if (const auto due = todo.dueAt()) {
            Notice notice{dueNoticeId(todo.id), QStringLiteral("Task due"), todo.title, {}, {}};
            wanted.append({PendingNotice{std::move(notice), inZone(*due)}, todo.title});
        }
    }

    // The ids that survive the withdrawal at the end. A wanted notice skipped before it is added
    // here loses any row it still has pending.
    QSet<std::int64_t> kept;
    int scheduled = 0;
    for (Wanted& want : wanted) {
        const std::int64_t id = want.pending.notice.id;
        const QDateTime moment = want.pending.at;
        if (!moment.isValid()) {
            continue;
        }
        const auto already = pending.constFind(id);
        // Snoozed from its notice: it waits for its new moment while the task stays open.
        if (already != pending.constEnd() && already->snoozed && moment <= current) {
            kept.insert(id);
            continue;
        }
        // A row under the same id but for another moment does not count as waiting, so a reminder
        // moved to a time already past has to go through the first-sight check.
        const bool waiting = already != pending.constEnd() && already->at == moment;
        if (moment <= current) {
            // Passed: a row still waiting is the agent's to show; one passed less than an hour
            // ago and never seen before (set elsewhere while nothing here ran) is shown once,
            // late, with the time it was meant for.
            if (!waiting) {
                // The difference is negative for a past moment. At 10:00, one from 09:15 gives
                // -2,700,000 ms and goes on; one from exactly 09:00 gives -3,600,000 and is
                // dropped.
                if (current.msecsTo(moment) <= -missedWindowMs) {
                    continue;
                }
                // Stays false when the claim throws, so a failure there means the late notice is
                // skipped rather than shown on a guess.
                bool first = false;
                try {
                    first = co_await m_scheduler.claimFirstSight(id, moment);
                } catch (const std::exception& error) {
                    qWarning().noquote() << QStringLiteral("Could not schedule reminder for ") + quoted(want.taskTitle)
                            + QStringLiteral(": ") + errorText(error);
                }
                if (!first) {
                    continue;
                }
            }
        }
        kept.insert(id);
        try {
            // The result is ignored because the notice is scheduled regardless. The claim matters
            // later: a sync that runs after the moment has passed then finds it already seen and
            // does not show it again as missed.
            if (moment > current) {
                (void)co_await m_scheduler.claimFirstSight(id, moment);
            }
            // Compares the text as well as the moment, so a renamed task is written again though
            // its time is the same. An unchanged row still counts as scheduled in the log.
            if (already != pending.constEnd() && *already == want.pending) {
                ++scheduled;
                continue;
            }
            co_await m_scheduler.schedule(std::move(want.pending.notice), moment);
            ++scheduled;
        } catch (const std::exception& error) {
            // Takes the id back, so that an older row pending under it is withdrawn below instead
            // of firing with outdated content.
            kept.remove(id);
            qWarning().noquote() << QStringLiteral("Could not schedule reminder for ") + quoted(want.taskTitle)
                    + QStringLiteral(": ") + errorText(error);
        }
    }

    // Rows of deleted, completed or changed tasks go.
    try {
        for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
            if (!kept.contains(it.key())) {
                co_await m_scheduler.cancel(it.key());
            }
        }
        // Keeps two hours of sights, twice the window in which they matter. At 10:00 those before
        // 08:00 go, while only moments after 09:00 can still be shown late, so forgetting never
        // causes a second showing.
        co_await m_scheduler.forgetSightsBefore(current.addMSecs(-2 * missedWindowMs));
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Could not clear reminders: ") + errorText(error);
    }
    qDebug().noquote() << QStringLiteral("Reminders scheduled: %1 (exact alarms: %2)")
                              .arg(scheduled)
                              .arg(exact ? QStringLiteral("true") : QStringLiteral("false"));

    const bool on = co_await m_settings.nowNotice();
    co_await syncNow(std::move(todos), on);
}

QString NotificationService::reminderBody(const Todo& todo, const QDateTime& at)
{
    if (!todo.dueDate) {
        return todo.title;
    }
    // Days are counted from when the reminder appears, not from when the sync runs: one set for
    // Wednesday about a Thursday task says "tomorrow" even if it is written on Monday.
    const QDate shownOn = at.toLocalTime().date();
    const std::optional<QDateTime> due = todo.dueAt();
    const QDate day = due ? due->toLocalTime().date() : *todo.dueDate;
    QString when;
    if (day == shownOn) {
        when = due ? formatDate(due->toLocalTime(), u"HH:mm") : QStringLiteral("today");
    } else if (day == shownOn.addDays(1)) {
        when = due ? QStringLiteral("tomorrow ") + formatDate(due->toLocalTime(), u"HH:mm") : QStringLiteral("tomorrow");
    } else {
        // Also takes days before the one it is shown on, so an overdue task gets its date rather
        // than a relative word.
        when = due ? formatDate(due->toLocalTime(), u"EEE d MMM HH:mm") : formatDate(day, u"EEE d MMM");
    }
    return QStringLiteral("Due ") + when + QStringLiteral(" · ") + todo.title;
}

QString NotificationService::nowKeyFor(const QList<NowSlice>& slices)
{
    QStringList parts;
    parts.reserve(slices.size());
    for (const NowSlice& slice : slices) {
        parts.append(QString::number(slice.todo.id) + QLatin1Char('@') + slice.from.toString(Qt::ISODateWithMs)
                     + QLatin1Char('-') + slice.until.toString(Qt::ISODateWithMs) + QLatin1Char(':')
                     + slice.todo.title);
    }
    return parts.join(QLatin1Char('|'));
}

Notice NotificationService::nowNoticeFor(const NowSlice& slice, int number)
{
    // An assumed time is not one the task gives, so only the day is named.
    QString due = slice.window.timeAssumed
        ? QStringLiteral("Due today")
        : QStringLiteral("Due ") + slice.window.deadline.toLocalTime().time().toString(QStringLiteral("HH:mm"));
    if (slice.others >= 1) {
        due += QStringLiteral("  ·  +") + QString::number(slice.others) + QStringLiteral(" more");
    }
    // The last value is the slice's length in milliseconds: 10:00 to 10:30 gives 1,800,000.
    return Notice{nowNoticeId(number), QStringLiteral("Now: ") + slice.todo.title, due, slice.window.deadline,
                  slice.from.msecsTo(slice.until)};
}

QCoro::Task<> NotificationService::_clearNow()
{
    // Goes through all the ids because the number of slices posted before is not remembered. The
    // try sits inside the loop so that one failure does not keep the others from being withdrawn.
    for (int k = 0; k < nowNoticeSlots; ++k) {
        try {
            co_await m_scheduler.cancel(nowNoticeId(k));
        } catch (const std::exception&) {
            // A notice that cannot be withdrawn is replaced by the next one under its id.
        }
    }
}

QCoro::Task<> NotificationService::syncNow(QList<Todo> todos, bool on)
{
    if (!co_await ensureReady()) {
        co_return;
    }
    if (!on) {
        // m_nowKey starts out empty, which differs from any key, so the first call clears notices
        // left by an earlier run. Repeated calls while off then cost nothing.
        if (m_nowKey != kOffKey) {
            co_await _clearNow();
            m_nowKey = kOffKey;
        }
        co_return;
    }

    const QList<NowSlice> slices = nowSlices(todos, now());
    if (slices.isEmpty()) {
        if (m_nowKey != kEmptyKey) {
            co_await _clearNow();
            m_nowKey = kEmptyKey;
        }
        co_return;
    }

    const QString key = nowKeyFor(slices);
    if (m_nowKey == key) {
        co_return;
    }
    // The new list may be shorter than the old: after five slices, a list of three would replace
    // ids 0 to 2 and leave 3 and 4 behind.
    co_await _clearNow();
    m_nowKey = key;
    for (int k = 0; k < slices.size(); ++k) {
        const NowSlice& slice = slices.at(k);
        try {
            Notice notice = nowNoticeFor(slice, k);
            // The first slice is posted at once, and each later one is scheduled for its own
            // start, to take over without another sync.
            if (k == 0) {
                co_await m_scheduler.show(std::move(notice));
            } else {
                const QDateTime moment = inZone(slice.from);
                co_await m_scheduler.schedule(std::move(notice), moment);
            }
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("Could not post the now notice for ") + quoted(slice.todo.title)
                    + QStringLiteral(": ") + errorText(error);
        }
    }
}

QCoro::Task<bool> NotificationService::showTest()
{
    // A service that is off answers false here without trying to post.
    if (!co_await ensureReady()) {
        co_return false;
    }
    try {
        co_await m_scheduler.show(Notice{testNoticeId, QStringLiteral("Test reminder"),
                                         QStringLiteral("Reminders for your tasks will look like this."), {}, {}});
        co_return true;
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Test notification failed: ") + errorText(error);
        co_return false;
    }
}

} // namespace orvel
