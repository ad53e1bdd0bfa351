// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/reminder_agent.h"

#include "platform/store_notification_scheduler.h"

#include <QCoro/QCoroTask>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDebug>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariantMap>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <ctime>

namespace orvel {

namespace {

// Delivers stored reminders to the desktop's notification server over D-Bus and handles the
// buttons pressed on them. Everything turns on wake(): timers, store changes and refreshes lead to
// it, and it shows what is due, closes what was withdrawn and sets the timer for the next moment.
// The store holds what is still to come; the maps keyed by server id hold what is on screen and
// link button presses and closings back to notices. A refused notice returns to the store and is
// retried.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenAction = QStringLiteral("default");
const QString kDoneAction = QStringLiteral("done");
const QString kSnoozeAction = QStringLiteral("snooze");

// Changes to the store come in bursts (a sync rewrites every row); one look after they settle.
constexpr int settleMs = 50;
// A server that refused a notice is asked again after this long.
constexpr int retryMs = 30'000;

} // namespace

// Sets up the timers and the bus signals but delivers nothing until start() is called. The
// scheduler is held by reference and must outlive the agent.
ReminderAgent::ReminderAgent(StoreNotificationScheduler& scheduler, QString storePath, QDBusConnection bus,
                             QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_storePath(std::move(storePath))
    , m_bus(std::move(bus))
    , m_settle(new QTimer(this))
    , m_retry(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(settleMs);
    connect(m_settle, &QTimer::timeout, this, &ReminderAgent::checkStore);
    m_retry->setSingleShot(true);
    m_retry->setInterval(retryMs);
    connect(m_retry, &QTimer::timeout, this, &ReminderAgent::wake);

    // Non-blocking, so that the read in the handler below returns with an error instead of hanging
    // when there is nothing to read.
    m_timerFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0) {
        m_timerNotifier = std::make_unique<QSocketNotifier>(m_timerFd, QSocketNotifier::Read);
        connect(m_timerNotifier.get(), &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            // ECANCELED: the clock was set. Either way the time is read anew.
            [[maybe_unused]] const auto got = ::read(m_timerFd, &expirations, sizeof expirations);
            wake();
        });
    } else {
        qWarning().noquote() << QStringLiteral("Reminders: no wall-clock timer, falling back to a plain one");
    }

    if (m_bus.isConnected()) {
        // Connected by name and signature, so the slot's name and its argument types must stay in
        // step with this text.
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onNotificationClosed(uint, uint)));
    }
}

ReminderAgent::~ReminderAgent()
{
    // The notifier goes first, since it must not watch a descriptor that is closed or whose number
    // has been given out again.
    m_timerNotifier.reset();
    if (m_timerFd >= 0) {
        ::close(m_timerFd);
    }
}

void ReminderAgent::start()
{
    // Reading first opens (and so creates) the store, whose folder and files are then watched.
    wake();
    watchStore();
}

// May be called any number of times: the watcher, its connections and the folder are set up once,
// and later calls only add files that are not watched yet.
void ReminderAgent::watchStore()
{
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        // A file event may be a write of this process; the settled look tells.
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
            // The watcher drops a file that was removed or replaced, so it is added again here if
            // it exists.
            watchStore();
            // A running timer is not restarted, so a steady stream of writes cannot put the look
            // off: it comes 50 ms after the first event.
            if (!m_settle->isActive())
                m_settle->start();
        });
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
            watchStore();
            if (!m_settle->isActive())
                m_settle->start();
        });
        // The folder is watched too, because a -wal file that does not exist yet cannot be.
        m_watcher->addPath(QFileInfo(m_storePath).absolutePath());
    }
    // SQLite writes to the -wal file first and to the main file at checkpoints; both come and
    // go, so they are added again whenever the folder changes.
    for (const QString& path : {m_storePath, m_storePath + QStringLiteral("-wal")}) {
        if (QFileInfo::exists(path) && !m_watcher->files().contains(path)) {
            m_watcher->addPath(path);
        }
    }
}

// Replaces the time source and the timer. With an alarm set, armAt() only reports the moment, and
// the caller brings the wake-up about with timerFired(). An empty function keeps the built-in
// behaviour.
void ReminderAgent::setClock(Clock now, Alarm arm)
{
    m_now = std::move(now);
    m_alarm = std::move(arm);
}

void ReminderAgent::timerFired()
{
    wake();
}

void ReminderAgent::storeChanged()
{
    // Queued: the caller may be in the middle of a wake-up (a refresh that ended at once).
    QMetaObject::invokeMethod(this, &ReminderAgent::wake, Qt::QueuedConnection);
}

// Only stores the two; the next wake() acts on them. With no refresh done yet, that wake-up
// refreshes at once. A period of zero or less turns refreshing off.
void ReminderAgent::setRefresh(std::chrono::milliseconds period, std::function<void()> refresh)
{
    m_refreshPeriod = period;
    m_refresh = std::move(refresh);
}

void ReminderAgent::setRefreshPeriod(std::chrono::milliseconds period)
{
    if (period == m_refreshPeriod)
        return;
    m_refreshPeriod = period;
    // The timer may be set for the old period. If the last refresh was at 10:00 and at 10:20 the
    // period drops from 60 to 15 minutes, the new moment 10:15 has passed and the agent wakes at
    // once.
    arm();
}

void ReminderAgent::checkStore()
{
    std::optional<qint64> version;
    try {
        version = m_scheduler.dataVersion();
    } catch (const NotificationError& error) {
        qWarning().noquote() << QStringLiteral("Reminders: cannot read the store: ") + error.message();
        return;
    }
    // wake() notes the version after its own writes, so these do not wake the agent again. When no
    // version could be noted, one that can be read counts as a change.
    if (version != m_seenVersion)
        wake();
}

void ReminderAgent::rememberVersion()
{
    try {
        m_seenVersion = m_scheduler.dataVersion();
    } catch (const NotificationError&) {
        m_seenVersion.reset();
    }
}

// The offset shifts the system clock only; a clock given to setClock() is used as it is.
QDateTime ReminderAgent::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTime().addMSecs(m_clockOffsetMs);
}

// The order matters: the version is noted after the steps that may write to the store, and the
// timer is set last, so that it takes rows put back by deliverDue() into account.
void ReminderAgent::wake()
{
    if (m_refresh && m_refreshPeriod.count() > 0) {
        const QDateTime current = now();
        const qint64 period = m_refreshPeriod.count();
        // Also when the clock was set back, so that the refresh is not put off.
        if (!m_lastRefresh || m_lastRefresh->msecsTo(current) >= period || current < *m_lastRefresh) {
            // Noted before the call, so that a wake-up arising from the refresh does not start
            // another.
            m_lastRefresh = current;
            m_refresh();
        }
    }
    deliverDue();
    closeWithdrawn();
    rememberVersion();
    arm();
}

void ReminderAgent::closeWithdrawn()
{
    QList<std::int64_t> withdrawn;
    try {
        withdrawn = m_scheduler.takeWithdrawn();
    } catch (const NotificationError& error) {
        qWarning().noquote() << QStringLiteral("Reminders: cannot read the store: ") + error.message();
    }
    for (const std::int64_t id : std::as_const(withdrawn)) {
        // One notice can be on screen more than once, so all its server ids are collected. The
        // list is a copy, which lets the loop remove entries from the map.
        const QList<uint> serverIds = m_noticeOfServerId.keys(id);
        for (const uint serverId : serverIds) {
            closeOnServer(serverId);
            m_noticeOfServerId.remove(serverId);
            m_shownNotices.remove(serverId);
            m_originalBodies.remove(serverId);
            if (serverId == m_nowServerId) {
                // Zero makes the next ongoing notice a new one instead of a replacement for the
                // closed one.
                m_nowServerId = 0;
            }
        }
    }
}

void ReminderAgent::deliverDue()
{
    // Waiting for a task can run the event loop, from which a timer may call wake() again; the
    // inner call leaves the delivery to the outer one.
    if (m_delivering) {
        return;
    }
    m_delivering = true;
    const QDateTime current = now();
    QList<PendingNotice> due;
    try {
        due = QCoro::waitFor(m_scheduler.takeDue(current));
    } catch (const NotificationError& error) {
        qWarning().noquote() << QStringLiteral("Reminders: cannot read the store: ") + error.message();
    }
    for (const PendingNotice& pending : std::as_const(due)) {
        // Only this copy gets the missed line. The row put back after a refusal keeps its own
        // body, so the line cannot pile up with each retry.
        Notice notice = pending.notice;
        // The now notice tells what runs now, whenever it is shown: it has no missed time.
        if (pending.at.msecsTo(current) > lateAfterMs && !notice.deadline) {
            notice.body = lateBody(notice.body, pending.at, current);
        }
        // Hands the unchanged body to notify(), which keeps it for a later snooze.
        m_pendingOriginalBody = pending.notice.body;
        const bool taken = notify(notice);
        m_pendingOriginalBody.reset();
        if (!taken) {
            // Never dropped: the row goes back under its own moment and is tried again later.
            try {
                if (pending.snoozed) {
                    m_scheduler.snooze(pending.notice, pending.at);
                } else {
                    QCoro::waitFor(m_scheduler.schedule(pending.notice, pending.at));
                }
            } catch (const NotificationError& error) {
                qWarning().noquote() << QStringLiteral("Reminders: lost a notice: ") + error.message();
            }
            // Starting a running timer restarts it, so the retry comes 30 seconds after the last
            // refusal.
            m_retry->start();
        }
    }
    m_delivering = false;
}

// Picks the earlier of the next stored moment and the next refresh. If the store cannot be read,
// the refresh alone still keeps the agent waking.
void ReminderAgent::arm()
{
    std::optional<QDateTime> next;
    try {
        next = m_scheduler.nextMoment();
    } catch (const NotificationError& error) {
        qWarning().noquote() << QStringLiteral("Reminders: cannot read the store: ") + error.message();
    }
    // While a refused notice waits for its retry, the timer does not spin on it.
    if (next && m_retry->isActive() && *next <= now()) {
        next.reset();
    }
    if (m_refresh && m_refreshPeriod.count() > 0 && m_lastRefresh) {
        const QDateTime refresh = m_lastRefresh->addMSecs(m_refreshPeriod.count());
        // With a refresh at 10:00, a period of 15 minutes and the next notice at 10:20, the timer
        // is set for 10:15 and that wake-up sets it again for 10:20.
        if (!next || refresh < *next)
            next = refresh;
    }
    armAt(next);
}

// An absent moment turns the timerfd off. A new call replaces the timerfd's earlier setting, so it
// holds one moment at a time.
void ReminderAgent::armAt(const std::optional<QDateTime>& moment)
{
    if (m_alarm) {
        m_alarm(moment);
        return;
    }
    if (m_timerFd < 0) {
        // Without a timerfd a plain timer does, though it may be late after a suspend.
        if (moment) {
            QTimer::singleShot(std::max<qint64>(0, now().msecsTo(*moment)),
                               Qt::PreciseTimer, this, &ReminderAgent::wake);
        }
        return;
    }
    // All zero means disarmed, and the zero interval makes the timer fire once; each wake-up sets
    // it anew.
    itimerspec spec{};
    if (moment) {
        // The kernel knows nothing of the offset: with one of 60000 ms, a notice for 10:05 by
        // now() is set for 10:04 system time. At least 1 ms is kept, because zero would disarm the
        // timer, whereas a moment in the past fires at once.
        const qint64 ms = std::max<qint64>(moment->toMSecsSinceEpoch() - m_clockOffsetMs, 1);
        spec.it_value.tv_sec = time_t(ms / 1000);
        // The rest below a second, in nanoseconds: 1234567 ms gives 1234 s and 567000000 ns.
        spec.it_value.tv_nsec = long(ms % 1000) * 1'000'000L;
    }
    // An absolute time on the real-time clock: it counts the time asleep, and setting the clock
    // cancels it (the read then fails with ECANCELED), which wakes the agent to look again.
    if (::timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
        qWarning().noquote() << QStringLiteral("Reminders: cannot set the timer: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
}

QStringList ReminderAgent::capabilities()
{
    if (!m_capabilities) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
        const QDBusReply<QStringList> reply = m_bus.call(call, QDBus::Block, 5000);
        if (!reply.isValid()) {
            // A failure is not remembered, so the next notice asks again. Until then the notice
            // goes out without buttons and with its text unescaped.
            return {};
        }
        m_capabilities = reply.value();
    }
    return *m_capabilities;
}

// Returns false when the bus is down or the call fails, which tells deliverDue() to put the row
// back. The call blocks for up to five seconds.
bool ReminderAgent::notify(const Notice& notice)
{
    if (!m_bus.isConnected()) {
        return false;
    }
    const QStringList caps = capabilities();
    const bool actions = caps.contains(QStringLiteral("actions"));
    const bool persistence = caps.contains(QStringLiteral("persistence"));
    // A server that reads markup in bodies would draw links and pictures out of task titles.
    const bool markup = caps.contains(QStringLiteral("body-markup"));
    const QString title = markup ? markupEscaped(notice.title) : notice.title;
    const QString body = markup ? markupEscaped(notice.body) : notice.body;
    const bool ongoing = notice.deadline.has_value();
    const std::optional<std::int64_t> task = taskOfNotice ? taskOfNotice(notice.id) : std::nullopt;

    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("orvel"));
    QStringList actionList;
    if (ongoing) {
        // The notification specification wants a byte here, and the D-Bus type follows the C++
        // type, so a plain int would be sent as the wrong type. Zero is low urgency.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(0)));
        if (persistence) {
            // Asks the server to keep the notice when one of its buttons is used.
            hints.insert(QStringLiteral("resident"), true);
        }
    }
    if (actions) {
        // The list is flat, each key followed by its label. The specification gives the key
        // "default" to a click on the notice itself.
        actionList << kOpenAction << QStringLiteral("Open");
        if (task && !ongoing) {
            actionList << kDoneAction << QStringLiteral("Mark done");
        }
        if (!ongoing) {
            actionList << kSnoozeAction << QStringLiteral("Snooze 10 min");
        }
    }
    // Zero asks for a new notice. An ongoing one names its predecessor, so the server updates it
    // in place instead of stacking a second one.
    const uint replaces = ongoing ? m_nowServerId : 0u;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Order and types are fixed by the Notify method: program, replaced id, icon, title, body,
    // actions, hints, timeout. The -1 leaves the display time to the server.
    call << QStringLiteral("orvel") << replaces << QStringLiteral("orvel") << title << body << actionList
         << hints << qint32(-1);
    const QDBusReply<uint> reply = m_bus.call(call, QDBus::Block, 5000);
    if (!reply.isValid()) {
        qWarning().noquote() << QStringLiteral("Reminders: the notification server refused a notice: ")
                + reply.error().message();
        return false;
    }
    const uint serverId = reply.value();
    if (ongoing) {
        m_nowServerId = serverId;
    }
    m_noticeOfServerId.insert(serverId, notice.id);
    if (!ongoing) {
        // Ongoing notices are left out, so snooze() finds nothing for them and returns.
        m_shownNotices.insert(serverId, notice);
        if (m_pendingOriginalBody) {
            m_originalBodies.insert(serverId, *m_pendingOriginalBody);
        }
    }
    // Sent after the maps are filled, so a listener can already act on the server id.
    Q_EMIT shown(notice, serverId);
    return true;
}

void ReminderAgent::onActionInvoked(uint serverId, const QString& action)
{
    const auto found = m_noticeOfServerId.constFind(serverId);
    // The server may announce actions on other programs' notices as well; only ids handed out to
    // this agent count.
    if (found == m_noticeOfServerId.constEnd()) {
        return;
    }
    const std::optional<std::int64_t> task = taskOfNotice ? taskOfNotice(*found) : std::nullopt;
    if (action == kSnoozeAction) {
        snooze(serverId);
        return;
    }
    if (action == kDoneAction && task) {
        if (onMarkDone) {
            onMarkDone(*task);
        }
    } else if (action == kOpenAction && onOpen) {
        // The task is absent when the notice belongs to none, so the handler must cope with that.
        onOpen(task);
    }
}

// Puts a shown notice back into the store for later and takes it off the screen. The store comes
// first: if it refuses, the notice stays visible and its entries stay in place.
void ReminderAgent::snooze(uint serverId)
{
    const auto shown = m_shownNotices.constFind(serverId);
    if (shown == m_shownNotices.constEnd()) {
        return;
    }
    // The row goes into the store, so that an agent started again still shows it.
    Notice notice = *shown;
    // Goes back to the body without the missed line, which would be out of date when the notice
    // returns.
    notice.body = m_originalBodies.value(serverId, notice.body);
    try {
        m_scheduler.snooze(notice, now().addMSecs(snoozeMs));
    } catch (const NotificationError& error) {
        qWarning().noquote() << QStringLiteral("Reminders: cannot snooze a notice: ") + error.message();
        return;
    }
    m_shownNotices.remove(serverId);
    m_originalBodies.remove(serverId);
    m_noticeOfServerId.remove(serverId);
    closeOnServer(serverId);
    // The new moment may be earlier than the one the timer is set for.
    arm();
}

void ReminderAgent::closeOnServer(uint serverId)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << serverId;
    // The reply is ignored: if the notice has already gone from the server, there is nothing left
    // to do.
    m_bus.call(call, QDBus::Block, 5000);
}

// Also runs for closings the agent asked for itself; their entries are gone by then, and removing
// a missing key does nothing.
void ReminderAgent::onNotificationClosed(uint serverId, uint /*reason*/)
{
    m_shownNotices.remove(serverId);
    m_originalBodies.remove(serverId);
    m_noticeOfServerId.remove(serverId);
    if (serverId == m_nowServerId) {
        m_nowServerId = 0;
    }
}

// Works through the text once, so the ampersands it adds are not escaped again.
QString ReminderAgent::markupEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

// Compares both dates in local time. A notice for 09:30 shown at 14:00 the same day reads "Missed
// at 09:30"; on another day the weekday and date come before the time.
QString ReminderAgent::lateBody(const QString& body, const QDateTime& at, const QDateTime& now)
{
    const QDateTime local = at.toLocalTime();
    const QString when = local.date() == now.toLocalTime().date()
        ? local.time().toString(QStringLiteral("HH:mm"))
        : local.toString(QStringLiteral("ddd d MMM, HH:mm"));
    const QString missed = QStringLiteral("Missed at ") + when;
    // An empty body gets no leading line break.
    return body.isEmpty() ? missed : body + QLatin1Char('\n') + missed;
}

} // namespace orvel
