// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_shared_store.h"
#include "platform/reminder_agent.h"
#include "platform/store_notification_scheduler.h"
#include "services/notification_service.h"
#include "services/settings_service.h"
#include "support/await_task.h"
#include "support/notification_bus.h"

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace orvel;
using orvel::test::FakeNotificationServer;
using orvel::test::PrivateBus;
using orvel::test::Received;

namespace {

// Runs a reminder agent on a private D-Bus with a fake notification server and checks what reaches
// that server, when and how often. Tests write rows through the rig's store, as the app would,
// while the agent reads the same database file through a scheduler of its own. It shows what is
// due, sleeps until the next moment and is woken by changes to the store; button presses and
// withdrawals travel back the same ways. Tests that pin the clock also pass an alarm callback, and
// move time on by calling timerFired or starting a new agent.
Notice notice(std::int64_t id, const QString& title)
{
    return Notice{id, title, QStringLiteral("Write report"), {}, {}};
}

// Fills the last two fields that notice() leaves empty. Tests that use this helper expect one
// resident notice that is replaced in place.
Notice nowNotice(std::int64_t id, const QString& title)
{
    return Notice{id, title, QStringLiteral("Due 18:00"), QDateTime::currentDateTime().addSecs(3600), 60'000};
}

// What the fake server says it can do unless a test passes its own list; the agent adapts its
// buttons and hints to it.
const QStringList kFullCapabilities{QStringLiteral("body"), QStringLiteral("actions"), QStringLiteral("persistence")};

// One agent over a fresh store on a private bus with a fake server.
class AgentRig {
public:
    // Without a bus the constructor returns early and leaves server and store null, so a test must
    // pass REQUIRE_BUS before it touches either.
    explicit AgentRig(const QStringList& capabilities = kFullCapabilities)
    {
        if (!m_bus.isUp())
            return;
        server = std::make_unique<FakeNotificationServer>(m_bus.connect(QStringLiteral("server")), capabilities);
        store = std::make_unique<StoreNotificationScheduler>(path(), m_bus.connect(QStringLiteral("app")));
        test::awaitTask(store->initialize());
    }
    [[nodiscard]] bool isUp() const { return m_bus.isUp(); }
    [[nodiscard]] QString path() const { return m_dir.filePath(QStringLiteral("shared.sqlite3")); }

    // Everything the agent depends on is set before start(), because start() already shows the
    // notices that are due. Hooks needed during that first pass belong in setUp; those set on the
    // returned agent apply only afterwards.
    ReminderAgent& startAgent(ReminderAgent::Clock now = {}, ReminderAgent::Alarm alarm = {},
                              const std::function<void(ReminderAgent&)>& setUp = {})
    {
        agentScheduler = std::make_unique<StoreNotificationScheduler>(path(), QDBusConnection(QString()));
        agent = std::make_unique<ReminderAgent>(*agentScheduler, path(), m_bus.connect(QStringLiteral("agent")));
        // Stands in for the app's numbering: positive even ids belong to task id / 2, so notice 42
        // leads to task 21, while 0 and odd ids have no task.
        agent->taskOfNotice = [](std::int64_t id) -> std::optional<std::int64_t> {
            if (id > 0 && id % 2 == 0)
                return id / 2;
            return std::nullopt;
        };
        // The alarm is used only together with a clock; passed alone it would be ignored.
        if (now)
            agent->setClock(std::move(now), std::move(alarm));
        if (setUp)
            setUp(*agent);
        agent->start();
        return *agent;
    }

    // The server's list has one entry for each notice sent, also for one that replaces another, so
    // the size of the result tells how often a title was sent.
    QList<Received> shownWithTitle(const QString& title) const
    {
        QList<Received> found;
        for (const Received& r : server->received()) {
            if (r.summary == title)
                found << r;
        }
        return found;
    }

    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<StoreNotificationScheduler> store;
    std::unique_ptr<StoreNotificationScheduler> agentScheduler;
    // Declared below agentScheduler, which it is built on, so that the agent is destroyed first.
    std::unique_ptr<ReminderAgent> agent;

private:
    QTemporaryDir m_dir;
    PrivateBus m_bus;
};

// GTEST_SKIP returns from the function it stands in, so this is a macro: inside a helper function
// it would leave only the helper, and the test would run on with null pointers.
#define REQUIRE_BUS(rig) \
    if (!(rig).isUp())   \
    GTEST_SKIP() << "dbus-daemon is not installed"

TEST(ReminderAgent, ShowsANoticeAtItsMomentWithTheAppsNameAndIcon)
{
    AgentRig rig;
    REQUIRE_BUS(rig);
    // The store is still empty, so the agent has no moment to wait for yet.
    rig.startAgent();
    // Stored after the agent went to sleep: the store change wakes it to set its timer.
    const QDateTime moment = QDateTime::currentDateTime().addMSecs(2000);
    test::awaitTask(rig.store->schedule(notice(4, QStringLiteral("Reminder")), moment));

    // qWaitFor keeps the event loop turning, which the agent's timer and the bus messages need; a
    // plain sleep would stall both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.server->received().isEmpty(); }, 6000));
    const Received r = rig.server->received().constFirst();
    const qint64 lateMs = moment.msecsTo(r.at);
    std::printf("reminder agent: notice %lld ms after its moment\n", static_cast<long long>(lateMs));
    // Early is an error, however little; late is tolerated up to a second and a half.
    EXPECT_GE(lateMs, 0);
    EXPECT_LE(lateMs, 1500);
    EXPECT_EQ(r.appName, QStringLiteral("orvel"));
    EXPECT_EQ(r.icon, QStringLiteral("orvel"));
    EXPECT_EQ(r.body, QStringLiteral("Write report"));
    // Actions are a flat list of pairs, each key followed by its label, so the order matters.
    EXPECT_EQ(r.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open"), QStringLiteral("done"),
                                      QStringLiteral("Mark done"), QStringLiteral("snooze"),
                                      QStringLiteral("Snooze 10 min")}));
    EXPECT_EQ(r.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("orvel"));
}

TEST(ReminderAgent, AMissedNoticeIsShownOnceAtStartWithItsTime)
{
    AgentRig rig;
    REQUIRE_BUS(rig);
    const QDateTime missed = QDateTime::currentDateTime().addSecs(-3 * 3600);
    test::awaitTask(rig.store->schedule(notice(6, QStringLiteral("Reminder")), missed));

    rig.startAgent();
    // No waiting here: start() has already sent the missed notice when it returns.
    ASSERT_EQ(rig.server->received().size(), 1);
    EXPECT_EQ(rig.server->received()[0].body, ReminderAgent::lateBody(QStringLiteral("Write report"), missed,
                                                                   QDateTime::currentDateTime()));
    // The line above takes its expected text from lateBody itself, so this one checks separately
    // that the original time is in it.
    EXPECT_TRUE(rig.server->received()[0].body.contains(missed.time().toString(QStringLiteral("HH:mm"))));

    // Later store changes and a second agent do not show it again.
    test::awaitTask(rig.store->schedule(notice(8, QStringLiteral("Later")), QDateTime::currentDateTime().addDays(1)));
    // Gives the agent time to react to the store change before a second one is started.
    QTest::qWait(300);
    rig.startAgent();
    QTest::qWait(100);
    EXPECT_EQ(rig.shownWithTitle(QStringLiteral("Reminder")).size(), 1);
}

TEST(ReminderAgent, CancelledRowsNeverShow)
{
    AgentRig rig;
    REQUIRE_BUS(rig);
    rig.startAgent();
    const QDateTime soon = QDateTime::currentDateTime().addMSecs(800);
    test::awaitTask(rig.store->schedule(notice(10, QStringLiteral("Cancelled")), soon));
    // Due 200 ms after the row to be cancelled, so once this one shows, the other's moment has
    // surely passed.
    test::awaitTask(rig.store->schedule(notice(12, QStringLiteral("Kept")), soon.addMSecs(200)));
    // Lets the agent notice both rows and set its timer, so that the cancel reaches an agent
    // already waiting for that moment.
    QTest::qWait(100);
    test::awaitTask(rig.store->cancel(10));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.shownWithTitle(QStringLiteral("Kept")).isEmpty(); }, 5000));
    // Leaves room for a cancelled notice that would come late.
    QTest::qWait(200);
    EXPECT_TRUE(rig.shownWithTitle(QStringLiteral("Cancelled")).isEmpty());
}

TEST(ReminderAgent, TheNowNoticeIsOneResidentNoticeReplacedInPlace)
{
    AgentRig rig;
    REQUIRE_BUS(rig);
    const QDateTime start = QDateTime::currentDateTime();
    test::awaitTask(rig.store->schedule(nowNotice(100, QStringLiteral("Now: Standup")), start));
    // The first row is due at once and the second 700 ms later, so the replacement comes from the
    // running agent and not from its start.
    test::awaitTask(rig.store->schedule(nowNotice(101, QStringLiteral("Now: Review")), start.addMSecs(700)));
    rig.startAgent();

    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.server->received().size() == 2; }, 5000));
    const Received first = rig.server->received()[0];
    const Received second = rig.server->received()[1];
    EXPECT_EQ(first.summary, QStringLiteral("Now: Standup"));
    EXPECT_EQ(second.summary, QStringLiteral("Now: Review"));
    EXPECT_EQ(first.replaces, 0u);
    // The first notice is sent with 0, meaning a new one; the second names the id the server gave
    // the first and keeps it.
    EXPECT_EQ(second.replaces, first.id);
    EXPECT_EQ(second.id, first.id);
    EXPECT_TRUE(second.hints.value(QStringLiteral("resident")).toBool());
    // Urgency 0 is the low level in the desktop notification protocol.
    EXPECT_EQ(second.hints.value(QStringLiteral("urgency")).toInt(), 0);
}

TEST(ReminderAgent, AServerWithoutActionsOrPersistenceGetsPlainNotices)
{
    // Only body is offered, so the agent must leave out buttons and the resident hint, yet still
    // show both notices.
    AgentRig rig({QStringLiteral("body")});
    REQUIRE_BUS(rig);
    const QDateTime now = QDateTime::currentDateTime();
    test::awaitTask(rig.store->schedule(notice(14, QStringLiteral("Reminder")), now));
    test::awaitTask(rig.store->schedule(nowNotice(100, QStringLiteral("Now: Standup")), now));
    rig.startAgent();

    ASSERT_EQ(rig.server->received().size(), 2);
    for (const Received& r : rig.server->received()) {
        EXPECT_TRUE(r.actions.isEmpty()) << r.summary.toStdString();
        EXPECT_FALSE(r.hints.contains(QStringLiteral("resident"))) << r.summary.toStdString();
    }
}

TEST(ReminderAgent, ActionsReachTheirTask)
{
    AgentRig rig;
    REQUIRE_BUS(rig);
    // Notice 42 belongs to task 21 by the rig's numbering, the number both callbacks must receive.
    test::awaitTask(rig.store->schedule(notice(42, QStringLiteral("Reminder")), QDateTime::currentDateTime()));
    ReminderAgent& agent = rig.startAgent();
    std::optional<std::int64_t> done;
    // The outer optional tells whether onOpen was called at all, the inner one whether it was
    // given a task.
    std::optional<std::optional<std::int64_t>> opened;
    agent.onMarkDone = [&](std::int64_t task) { done = task; };
    agent.onOpen = [&](std::optional<std::int64_t> task) { opened = task; };
    ASSERT_EQ(rig.server->received().size(), 1);

    rig.server->invoke(rig.server->received()[0].id, QStringLiteral("done"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 3000));
    EXPECT_EQ(done, 21);
    // The same notice is used a second time, so the agent must still know its task after the first
    // action.
    rig.server->invoke(rig.server->received()[0].id, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 3000));
    EXPECT_EQ(*opened, std::optional<std::int64_t>(21));
    // An id the agent never showed is somebody else's notice.
    done.reset();
    rig.server->invoke(9999, QStringLiteral("done"));
    // Nothing is expected to happen, so there is no condition to wait for, only a fixed time.
    QTest::qWait(200);
    EXPECT_FALSE(done.has_value());
}

TEST(ReminderAgent, NoticesForNowAreShownByTheAgentWhichAlsoClosesThemWhenWithdrawn)
{
    AgentRig rig;
    REQUIRE_BUS(rig);
    rig.startAgent();

    // Id 0 leads to no task, and the notice must be shown all the same.
    test::awaitTask(rig.store->show(Notice{0, QStringLiteral("Test reminder"), QStringLiteral("Looks like this."), {}, {}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.shownWithTitle(QStringLiteral("Test reminder")).isEmpty(); }, 3000));
    EXPECT_EQ(rig.shownWithTitle(QStringLiteral("Test reminder"))[0].body, QStringLiteral("Looks like this."));

    // The first slice of the now notice and the next one: one resident notice, replaced in place.
    test::awaitTask(rig.store->show(nowNotice(100, QStringLiteral("Now: Standup"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.shownWithTitle(QStringLiteral("Now: Standup")).isEmpty(); }, 3000));
    // Cancelled and shown again under the same id: the new show takes back the withdrawal, so the
    // server gets a replacement and no close, as the empty closed list below confirms.
    test::awaitTask(rig.store->cancel(100));
    test::awaitTask(rig.store->show(nowNotice(100, QStringLiteral("Now: Review"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.shownWithTitle(QStringLiteral("Now: Review")).isEmpty(); }, 3000));
    const uint resident = rig.shownWithTitle(QStringLiteral("Now: Standup"))[0].id;
    EXPECT_EQ(rig.shownWithTitle(QStringLiteral("Now: Review"))[0].id, resident);
    EXPECT_TRUE(rig.server->closed().isEmpty());

    // Turned off: withdrawn from the screen.
    test::awaitTask(rig.store->cancel(100));
    // This time no show follows the cancel, so the withdrawal reaches the agent and the server is
    // told to close that id.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.server->closed().isEmpty(); }, 3000));
    EXPECT_EQ(rig.server->closed(), QList<uint>{resident});
}

TEST(ReminderAgent, AfterClockJumpsEachNoticeShowsOnceWithItsOriginalTime)
{
    AgentRig rig;
    REQUIRE_BUS(rig);
    const QDateTime start(QDate(2026, 3, 9), QTime(9, 0));
    QDateTime clock = start;
    // Records the moment the agent last asked to be woken at, in place of a real timer.
    std::optional<QDateTime> armed;
    const QDateTime missed = start.addSecs(10 * 60);
    test::awaitTask(rig.store->schedule(notice(6, QStringLiteral("Reminder")), missed));
    // The lambda reads clock by reference, so assigning to clock moves the agent's time, but
    // nothing happens until timerFired or a store change.
    ReminderAgent& agent = rig.startAgent([&] { return clock; }, [&](std::optional<QDateTime> at) { armed = at; });
    EXPECT_TRUE(rig.server->received().isEmpty());
    EXPECT_EQ(armed, missed);

    // Forward past the moment (a suspend, or the clock set ahead): shown at once, as missed.
    clock = start.addSecs(2 * 3600);
    // The clock now says 11:00, 110 minutes after the notice's moment, and the body must still
    // name 09:10.
    agent.timerFired();
    ASSERT_EQ(rig.server->received().size(), 1);
    EXPECT_EQ(rig.server->received()[0].body, QStringLiteral("Write report\nMissed at 09:10"));

    // Back again: the notice is not shown a second time, and a later one waits for its moment.
    clock = start;
    const QDateTime later = start.addSecs(5 * 60);
    test::awaitTask(rig.store->schedule(notice(8, QStringLiteral("Later")), later));
    // With the clock back at 09:00, the row already taken must not return, and the next alarm is
    // the new row's 09:05.
    agent.timerFired();
    EXPECT_EQ(armed, later);
    clock = start.addSecs(2 * 3600);
    // At 11:00 the second notice is shown; the call after it, at 09:00 again, must add nothing.
    agent.timerFired();
    clock = start;
    agent.timerFired();
    EXPECT_EQ(rig.shownWithTitle(QStringLiteral("Reminder")).size(), 1);
    EXPECT_EQ(rig.shownWithTitle(QStringLiteral("Later")).size(), 1);
}

// What an idle agent could change in the store's files.
struct FileState {
    // -1 stands for a missing file, so two looks at a file that does not exist compare equal and
    // an empty file differs from none.
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};

FileState fileState(const QString& path)
{
    const QFileInfo info(path);
    return {info.exists() ? info.size() : -1, info.lastModified()};
}

TEST(ReminderAgent, IdleItNeitherWritesNorWakesButForTheRefreshAndAnotherProcessesChange)
{
    AgentRig rig;
    REQUIRE_BUS(rig);
    const QDateTime start(QDate(2026, 3, 9), QTime(9, 0));
    QDateTime clock = start;
    QList<std::optional<QDateTime>> armed;
    int refreshes = 0;
    test::awaitTask(rig.store->schedule(notice(6, QStringLiteral("Tomorrow")), start.addDays(1)));
    // The refresh is registered in setUp, before start(), which is why it has already run once
    // when startAgent returns.
    rig.startAgent([&] { return clock; }, [&](std::optional<QDateTime> at) { armed << at; },
                   [&](ReminderAgent& agent) { agent.setRefresh(std::chrono::minutes(5), [&] { ++refreshes; }); });
    EXPECT_EQ(refreshes, 1);
    ASSERT_FALSE(armed.isEmpty());
    // Nothing due before it: the timer is set for the refresh.
    EXPECT_EQ(armed.last(), start.addSecs(5 * 60));

    // Another connection writes (as the window does): the agent looks once and sets its timer.
    armed.clear();
    // Due at 09:02, before the refresh at 09:05, so the agent has to bring its alarm forward.
    test::awaitTask(rig.store->schedule(notice(8, QStringLiteral("Soon")), start.addSecs(2 * 60)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !armed.isEmpty() && armed.last() == start.addSecs(2 * 60); }, 5000));

    // Then it rests: no look at the store, no write to it.
    const qint64 version = rig.store->dataVersion();
    const FileState database = fileState(rig.path());
    // With SQLite's write-ahead log, new commits go to the -wal file first and may leave the main
    // file untouched, so both are compared.
    const FileState log = fileState(rig.path() + QStringLiteral("-wal"));
    // Emptied before the wait, so an entry afterwards means that the agent looked at the store
    // again.
    armed.clear();
    QTest::qWait(400);
    EXPECT_EQ(armed.size(), 0) << "the agent woke while idle";
    EXPECT_EQ(rig.store->dataVersion(), version) << "the agent wrote while idle";
    EXPECT_EQ(fileState(rig.path()), database);
    EXPECT_EQ(fileState(rig.path() + QStringLiteral("-wal")), log);

    // The notice at its moment, and the refresh at its own: each is one wake-up.
    clock = start.addSecs(2 * 60);
    rig.agent->timerFired();
    EXPECT_EQ(rig.shownWithTitle(QStringLiteral("Soon")).size(), 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(armed.last(), start.addSecs(5 * 60));
    clock = start.addSecs(5 * 60);
    armed.clear();
    // Read after the notice was taken, which does write, so that only the refresh wake-up is
    // measured.
    const qint64 afterShowing = rig.store->dataVersion();
    rig.agent->timerFired();
    EXPECT_EQ(refreshes, 2);
    // Comparing the whole list shows that the alarm was set exactly once, for five minutes after
    // 09:05.
    EXPECT_EQ(armed, (QList<std::optional<QDateTime>>{start.addSecs(10 * 60)}));
    EXPECT_EQ(rig.store->dataVersion(), afterShowing) << "a wake-up with nothing due wrote";
}

TEST(ReminderAgent, SnoozeShowsTheNoticeAgainTenMinutesLaterAlsoAfterARestartAndASync)
{
    AgentRig rig;
    REQUIRE_BUS(rig);
    const QDateTime start(QDate(2026, 3, 9), QTime(9, 0));
    QDateTime clock = start;
    const auto pinned = [&] { return clock; };
    // Drops the alarm requests; this test moves time on by starting a new agent at a later clock.
    const auto noAlarm = [](std::optional<QDateTime>) {};
    // Reminder 10 of task 1 (notice 21), due at 09:00 and shown then.
    const Notice reminder{21, QStringLiteral("Final reminder"), QStringLiteral("Due 09:10 · Write report"), {}, {}};
    test::awaitTask(rig.store->schedule(reminder, start));
    rig.startAgent(pinned, noAlarm);
    ASSERT_EQ(rig.server->received().size(), 1);
    const Received first = rig.server->received()[0];
    EXPECT_TRUE(first.actions.contains(QStringLiteral("Snooze 10 min")));

    rig.server->invoke(first.id, QStringLiteral("snooze"));
    // Showing the notice took its row, so a pending row can only be the one written back by the
    // snooze.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test::awaitTask(rig.store->pendingRequests()).isEmpty(); }, 3000));
    const PendingNotice snoozed = test::awaitTask(rig.store->pendingRequests()).constFirst();
    // The ten minutes count from the pinned clock: 09:00 becomes 09:10.
    EXPECT_EQ(snoozed.at, start.addSecs(10 * 60));
    EXPECT_TRUE(snoozed.snoozed);
    // Snoozing also closes the notice on screen, so it is not there twice when it returns.
    EXPECT_EQ(rig.server->closed(), QList<uint>{first.id});

    // The window syncs the task's reminders, whose moment has passed: the snoozed row stays.
    MemorySharedStore settingsStore;
    SettingsService settings(settingsStore);
    // The service works on the same store and the same pinned clock as the agent.
    NotificationService service(*rig.store, settings, pinned);
    Todo todo;
    todo.id = 1;
    todo.title = QStringLiteral("Write report");
    todo.reminders = {Reminder{10, start}};
    test::awaitTask(service.sync({todo}));
    ASSERT_EQ(test::awaitTask(rig.store->pendingRequests()).size(), 1);

    // A new agent, ten minutes on, shows it again on time with its own text.
    rig.agent.reset();
    clock = start.addSecs(10 * 60);
    rig.startAgent(pinned, noAlarm);
    ASSERT_EQ(rig.server->received().size(), 2);
    // Due at 09:10 and shown at 09:10, so the body has no line about a missed time.
    EXPECT_EQ(rig.server->received()[1].body, reminder.body);
    EXPECT_TRUE(test::awaitTask(rig.store->pendingRequests()).isEmpty());

    // Once the task is done, a snoozed row goes with the task's other notices.
    rig.server->invoke(rig.server->received()[1].id, QStringLiteral("snooze"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test::awaitTask(rig.store->pendingRequests()).isEmpty(); }, 3000));
    // The same sync call that kept the snoozed row above removes it once the task is marked as
    // completed.
    todo.completed = true;
    test::awaitTask(service.sync({todo}));
    EXPECT_TRUE(test::awaitTask(rig.store->pendingRequests()).isEmpty());
}

// A reminder set elsewhere for 08:45 that the first sync sees at 09:00: shown once, at once,
// with the time it was meant for; neither the next sync nor a new agent shows it again.
TEST(ReminderAgent, AReminderFirstSeenAfterItsMomentIsShownOnceAsMissed)
{
    AgentRig rig;
    REQUIRE_BUS(rig);
    const QDateTime nine(QDate(2026, 3, 9), QTime(9, 0));
    const auto pinned = [&] { return nine; };
    MemorySharedStore settingsStore;
    SettingsService settings(settingsStore);
    // Service and agent share the pinned 09:00, so the reminder at 08:45 is past for both.
    NotificationService service(*rig.store, settings, pinned);
    Todo todo;
    todo.id = 1;
    todo.title = QStringLiteral("Water the plants");
    todo.reminders = {Reminder{10, nine.addSecs(-15 * 60)}};

    // The sync runs before an agent exists: the service leaves a row in the store, and the agent
    // finds it at its start.
    test::awaitTask(service.sync({todo}));
    rig.startAgent(pinned, [](std::optional<QDateTime>) {});
    ASSERT_EQ(rig.shownWithTitle(QStringLiteral("Final reminder")).size(), 1);
    EXPECT_EQ(rig.shownWithTitle(QStringLiteral("Final reminder"))[0].body,
              QStringLiteral("Water the plants\nMissed at 08:45"));

    test::awaitTask(service.sync({todo}));
    // The server belongs to the rig and keeps its list across agents, so a count of 1 covers both.
    rig.agent.reset();
    rig.startAgent(pinned, [](std::optional<QDateTime>) {});
    EXPECT_EQ(rig.shownWithTitle(QStringLiteral("Final reminder")).size(), 1);
}

} // namespace

// Escaping follows the server's capabilities: with body-markup, both title and body have <, > and
// & replaced, while the quotes in the link stay as they are.
TEST(ReminderAgent, EscapesTitleAndBodyForAServerThatReadsMarkup)
{
    const QString title = QStringLiteral("<b>Due</b> & late");
    const QString body = QStringLiteral("<a href=\"https://evil.example\">Pay</a>");
    struct Case {
        QStringList capabilities;
        QString summary;
        QString body;
    };
    const Case cases[] = {
        {kFullCapabilities + QStringList{QStringLiteral("body-markup")},
         QStringLiteral("&lt;b&gt;Due&lt;/b&gt; &amp; late"),
         QStringLiteral("&lt;a href=\"https://evil.example\"&gt;Pay&lt;/a&gt;")},
        // A server that shows bodies as plain text gets them as written.
        {kFullCapabilities, title, body},
    };
    for (const Case& c : cases) {
        AgentRig rig(c.capabilities);
        REQUIRE_BUS(rig);
        // Due 200 ms ago, so it is shown at the start. The exact comparison of the body also shows
        // that so short a delay does not count as missed.
        test::awaitTask(rig.store->schedule(Notice{12, title, body, {}, {}}, QDateTime::currentDateTime().addMSecs(-200)));
        rig.startAgent();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.server->received().isEmpty(); }, 6000));
        const Received r = rig.server->received().constFirst();
        EXPECT_EQ(r.summary, c.summary);
        EXPECT_EQ(r.body, c.body);
    }
}
