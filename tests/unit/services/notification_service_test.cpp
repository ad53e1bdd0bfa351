// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_notification_scheduler.h"
#include "platform/memory_shared_store.h"
#include "services/notification_service.h"
#include "services/settings_service.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

#include <chrono>

using namespace orvel;
using Call = MemoryNotificationScheduler::Call;

namespace {

// A Tuesday. The expected texts depend on it: three days later has to read "Fri 7 Mar".
const QDate kToday(2025, 3, 4);
// The clock of the service in most tests. Noon leaves room on the same day for moments before and
// after it.
const QDateTime kNow(kToday, QTime(12, 0));

QDateTime at(int dayOffset, int hour, int minute = 0)
{
    return QDateTime(kToday.addDays(dayOffset), QTime(hour, minute));
}

Todo task(std::int64_t id, const QString& title)
{
    Todo todo;
    todo.id = id;
    todo.title = title;
    return todo;
}

// A due time without an estimate is the usual case here; the now notice tests pass one to make a
// task already running at noon.
Todo dueToday(std::int64_t id, const QString& title, const QString& time, std::optional<int> estimate = std::nullopt)
{
    Todo todo = task(id, title);
    todo.dueDate = kToday;
    todo.dueTime = time;
    todo.estimatedMinutes = estimate;
    return todo;
}

// Members are built from top to bottom and destroyed in reverse. The service is made from the
// scheduler and the settings, and the settings from the store, so this order has to stay.
struct Fixture {
    MemoryNotificationScheduler scheduler;
    MemorySharedStore store;
    SettingsService settings{store};
    // The clock stands still, so results do not depend on when or how long the tests run.
    NotificationService service{scheduler, settings, [] { return kNow; }};

    QList<std::int64_t> scheduledIds() const { return scheduler.scheduled().keys(); }
};

} // namespace

// A reminder gets twice its id plus one and a due moment twice the task id, so the two kinds
// cannot meet: reminder 5 gives 11, task 7 gives 14. Now notices use 24 ids from 0x7FF00000, which
// is 2146435072.
TEST(NotificationIds, RemindersOddDueEvenNowFarAbove)
{
    EXPECT_EQ(NotificationService::reminderNoticeId(5), 11);
    EXPECT_EQ(NotificationService::dueNoticeId(7), 14);
    EXPECT_EQ(NotificationService::nowNoticeId(0), 2146435072);
    EXPECT_EQ(NotificationService::nowNoticeId(23), 0x7FF00000 + 23);
    // The last id of the range, 2146435072 + 23. The next one up and the one just below the range
    // are both refused.
    EXPECT_TRUE(NotificationService::isNowNoticeId(2146435095));
    EXPECT_FALSE(NotificationService::isNowNoticeId(2146435096));
    EXPECT_FALSE(NotificationService::isNowNoticeId(2146435071));
}

// Seven tasks, five notices. Task 4 gives the due notice 8; reminders 11, 20, 21 and 22 give 23,
// 41, 43 and 45. The completed task gives nothing, and neither does a due date without a time or a
// due time that has passed.
TEST(NotificationSync, SchedulesRemindersAndDueMomentsStillAhead)
{
    Fixture f;
    Todo twoReminders = task(1, QStringLiteral("Pay rent"));
    // The first of these passed yesterday, more than an hour ago, so it is dropped and 21 is
    // missing from the ids.
    twoReminders.reminders = {Reminder{10, at(-1, 9)}, Reminder{11, at(1, 9)}};
    Todo threeReminders = task(2, QStringLiteral("Call mum"));
    threeReminders.reminders = {Reminder{20, at(0, 13)}, Reminder{21, kNow}, Reminder{22, at(0, 18)}};
    Todo completed = dueToday(3, QStringLiteral("Done already"), QStringLiteral("23:00"));
    completed.completed = true;
    completed.reminders = {Reminder{30, at(1, 9)}};
    const Todo dueLate = dueToday(4, QStringLiteral("Submit"), QStringLiteral("23:00"));
    Todo noTime = task(5, QStringLiteral("Someday today"));
    noTime.dueDate = kToday;
    // Its due time is still ahead, yet no notice 12 is expected: a task with reminders gets no due
    // notice, even if all its reminders have passed.
    Todo pastReminderWithTime = dueToday(6, QStringLiteral("Past"), QStringLiteral("23:30"));
    pastReminderWithTime.reminders = {Reminder{60, at(0, 8)}};
    const Todo duePast = dueToday(7, QStringLiteral("Morning"), QStringLiteral("08:00"));
    test::LogCapture log;

    test::awaitTask(f.service.sync({twoReminders, threeReminders, completed, dueLate, noTime,
                                    pastReminderWithTime, duePast}));

    const auto& scheduled = f.scheduler.scheduled();
    // The reminder due exactly now is handed over too (passed less than an hour ago, first seen).
    EXPECT_EQ(f.scheduledIds(), (QList<std::int64_t>{8, 2 * 11 + 1, 2 * 20 + 1, 2 * 21 + 1, 2 * 22 + 1}));
    EXPECT_EQ(scheduled[43].at, kNow);
    // The title follows the place among all reminders of the task, also those already passed:
    // reminder 11 is the last of two and so the final one.
    EXPECT_EQ(scheduled[23].notice.title, QStringLiteral("Final reminder"));
    EXPECT_EQ(scheduled[23].notice.body, QStringLiteral("Pay rent"));
    EXPECT_EQ(scheduled[23].at, at(1, 9));
    EXPECT_EQ(scheduled[41].notice.title, QStringLiteral("1st reminder"));
    EXPECT_EQ(scheduled[45].notice.title, QStringLiteral("Final reminder"));
    EXPECT_EQ(scheduled[8].notice.title, QStringLiteral("Task due"));
    EXPECT_EQ(scheduled[8].notice.body, QStringLiteral("Submit"));
    EXPECT_EQ(scheduled[8].at, at(0, 23));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Reminders scheduled: 5 (exact alarms: true)")));
}

// A reminder set elsewhere while nothing here ran: shown once if its moment passed less than an
// hour before the sync that first sees it, at that moment (the agent adds "Missed at").
TEST(NotificationSync, AReminderPassedLessThanAnHourAgoIsHandedOverOnceOnFirstSight)
{
    // The limit itself is outside: 59 minutes ago is still handed over, 60 is not.
    const struct {
        int minutesAgo;
        bool handedOver;
    } cases[] = {{1, true}, {10, true}, {59, true}, {60, false}, {61, false}, {24 * 60, false}};
    for (const auto& c : cases) {
        // A new fixture for each row, since a reminder seen in one row would no longer be on first
        // sight in the next.
        Fixture f;
        Todo todo = task(1, QStringLiteral("Water the plants"));
        const QDateTime moment = kNow.addSecs(-60 * c.minutesAgo);
        todo.reminders = {Reminder{10, moment}};

        test::awaitTask(f.service.sync({todo}));
        // 21 is the notice id of reminder 10, twice ten plus one.
        ASSERT_EQ(f.scheduler.scheduled().contains(21), c.handedOver) << c.minutesAgo << " minutes ago";
        if (!c.handedOver)
            continue;
        // The row keeps the original moment and is not moved to the time of the sync.
        EXPECT_EQ(f.scheduler.scheduled()[21].at, moment);
        // While it waits for the agent, a second sync leaves the row alone.
        f.scheduler.clearLog();
        test::awaitTask(f.service.sync({todo}));
        // Neither written again nor cancelled, although its moment lies in the past by now.
        EXPECT_EQ(f.scheduler.callCount(Call::schedule), 0);
        EXPECT_FALSE(f.scheduler.cancelled().contains(21));
        // Once the agent took it, it is never handed over again.
        test::awaitTask(f.scheduler.cancel(21));
        // The cancel above stands in for the agent taking the row. The row is gone, so only the
        // memory of the first sight keeps this sync from adding it again.
        test::awaitTask(f.service.sync({todo}));
        EXPECT_FALSE(f.scheduler.scheduled().contains(21)) << c.minutesAgo << " minutes ago";
    }
}

TEST(NotificationSync, AReminderScheduledAheadIsNotHandedOverAgainOnceItHasPassed)
{
    // This test moves time forward, so it builds the parts itself with a clock that reads this
    // variable; the fixture's clock cannot change.
    QDateTime clock = kNow;
    MemoryNotificationScheduler scheduler;
    MemorySharedStore store;
    SettingsService settings{store};
    NotificationService service{scheduler, settings, [&] { return clock; }};
    Todo todo = task(1, QStringLiteral("Water the plants"));
    todo.reminders = {Reminder{10, kNow.addSecs(5 * 60)}};
    test::awaitTask(service.sync({todo}));
    ASSERT_TRUE(scheduler.scheduled().contains(21));

    // The agent shows it at its moment; the next sync a few minutes later leaves it be.
    test::awaitTask(scheduler.cancel(21));
    // Ten minutes on, the reminder passed five minutes ago. That is well within the hour, so its
    // age alone would let it be handed over; having been scheduled before is what prevents it.
    clock = kNow.addSecs(10 * 60);
    test::awaitTask(service.sync({todo}));
    EXPECT_FALSE(scheduler.scheduled().contains(21));
}

TEST(NotificationSync, AnUnchangedListWritesNothingAndAChangedOneOnlyItsRows)
{
    Fixture f;
    Todo first = dueToday(1, QStringLiteral("Submit"), QStringLiteral("23:00"));
    Todo second = task(2, QStringLiteral("Call mum"));
    second.reminders = {Reminder{20, at(1, 9)}};
    test::awaitTask(f.service.sync({first, second}));
    // Empties the record of calls but not the scheduled rows, so the counts below belong to the
    // next sync alone.
    f.scheduler.clearLog();

    test::awaitTask(f.service.sync({first, second}));
    EXPECT_EQ(f.scheduler.callCount(Call::schedule), 0);
    // Also shows that the now step, cleared by the first sync with its setting off, does not clear
    // its ids again.
    EXPECT_EQ(f.scheduler.callCount(Call::cancel), 0);

    second.reminders = {Reminder{20, at(1, 10)}};
    // Two changes at once: reminder 20 has a new time, and task 1 has left the list.
    test::awaitTask(f.service.sync({second}));
    EXPECT_EQ(f.scheduler.callCount(Call::schedule), 1);
    EXPECT_EQ(f.scheduler.scheduled()[41].at, at(1, 10));
    // The row of the changed reminder is overwritten under the same id 41 without a cancel. The
    // one cancel is for 2, the due notice of the task that is gone.
    EXPECT_EQ(f.scheduler.cancelled(), QList<std::int64_t>{2});
}

TEST(NotificationSync, TheBodyTellsWhenTheTaskIsDue)
{
    // The day words are counted from this moment, so the day after it is "tomorrow". From three
    // days on the weekday and date are named.
    const QDateTime remindAt = at(0, 14, 0);
    const struct {
        std::optional<QDate> day;
        std::optional<QString> time;
        QString body;
    } cases[] = {
        {kToday, QStringLiteral("14:30"), QStringLiteral("Due 14:30 · Write report")},
        {kToday, std::nullopt, QStringLiteral("Due today · Write report")},
        {kToday.addDays(1), QStringLiteral("09:00"), QStringLiteral("Due tomorrow 09:00 · Write report")},
        {kToday.addDays(1), std::nullopt, QStringLiteral("Due tomorrow · Write report")},
        {kToday.addDays(3), QStringLiteral("09:00"), QStringLiteral("Due Fri 7 Mar 09:00 · Write report")},
        {std::nullopt, std::nullopt, QStringLiteral("Write report")},
    };
    for (const auto& c : cases) {
        Todo todo = task(1, QStringLiteral("Write report"));
        todo.dueDate = c.day;
        todo.dueTime = c.time;
        EXPECT_EQ(NotificationService::reminderBody(todo, remindAt), c.body);
    }
    // Said from the day the notice shows, not the day of the sync.
    Todo todo = dueToday(1, QStringLiteral("Write report"), QStringLiteral("09:00"));
    // Due tomorrow at 09:00 with a reminder at 08:50 the same day. Seen from the sync it is
    // tomorrow, but the user reads it on the day itself, so the body says just "Due 09:00".
    todo.dueDate = kToday.addDays(1);
    todo.reminders = {Reminder{10, at(1, 8, 50)}};
    Fixture f;
    test::awaitTask(f.service.sync({todo}));
    EXPECT_EQ(f.scheduler.scheduled()[21].notice.body, QStringLiteral("Due 09:00 · Write report"));
}

TEST(NotificationSync, ClearsEarlierRemindersButLeavesThePendingNowNoticeToItsOwnStep)
{
    Fixture f;
    // An odd id that fits no task in the list, as a row left from an earlier run would be.
    test::awaitTask(f.scheduler.schedule(Notice{99, QStringLiteral("old"), QStringLiteral("x"), {}, {}}, at(1, 9)));
    test::awaitTask(f.scheduler.schedule(
        Notice{NotificationService::nowNoticeId(3), QStringLiteral("now"), QStringLiteral("x"), {}, {}}, at(0, 15)));
    f.scheduler.clearLog();

    test::awaitTask(f.service.sync({}));

    EXPECT_TRUE(f.scheduler.scheduled().isEmpty());
    // 99 by the clearing; the now ids only by the now step (the setting is off).
    EXPECT_EQ(f.scheduler.cancelled().first(), 99);
    // Once, not twice: the clearing step passes over ids in the now range, and the now step
    // cancels them.
    EXPECT_EQ(f.scheduler.cancelled().count(NotificationService::nowNoticeId(3)), 1);
    // One cancel for 99 and one for each of the 24 now ids, whether or not a notice was pending
    // under them.
    EXPECT_EQ(f.scheduler.cancelled().size(), 1 + 24);
}

TEST(NotificationSync, FailureToClearStopsTheWholeSync)
{
    Fixture f;
    // Without the list of pending rows the sync cannot tell what to cancel or what is already
    // there, so it has to stop before it changes anything.
    f.scheduler.failOn(Call::pendingRequests, QStringLiteral("daemon gone"));
    test::LogCapture log;

    test::awaitTask(f.service.sync({dueToday(4, QStringLiteral("Submit"), QStringLiteral("23:00"))}));

    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Could not clear reminders: daemon gone")});
    EXPECT_TRUE(f.scheduler.scheduled().isEmpty());
    EXPECT_EQ(f.scheduler.callCount(Call::cancel), 0);
    // No key means that the now step did not run either.
    EXPECT_FALSE(f.service.nowKey().has_value());
}

TEST(NotificationSync, ARefusedNoticeIsLoggedAndTheOthersAreStillScheduled)
{
    Fixture f;
    // 8 is the due notice of task 4, so one of the two tasks below is refused and the other is
    // not.
    f.scheduler.failId(8, QStringLiteral("too many alarms"));
    f.scheduler.setExactAlarms(false);
    test::LogCapture log;

    test::awaitTask(f.service.sync({dueToday(4, QStringLiteral("Submit"), QStringLiteral("23:00")),
                                    dueToday(5, QStringLiteral("Read"), QStringLiteral("22:00"))}));

    EXPECT_EQ(f.scheduledIds(), QList<std::int64_t>{10});
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Could not schedule reminder for \"Submit\": too many alarms")));
    // Counts the notices that were accepted, not the ones that were tried.
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Reminders scheduled: 1 (exact alarms: false)")));
}

TEST(NotificationSetUp, FailedSetUpTurnsTheServiceOffForTheRun)
{
    Fixture f;
    f.scheduler.failOn(Call::initialize, QStringLiteral("no time zones"));
    test::LogCapture log;

    test::awaitTask(f.service.init());
    // Each call after the failed start has to come back quietly, without an exception and without
    // reaching the scheduler.
    test::awaitTask(f.service.sync({dueToday(4, QStringLiteral("Submit"), QStringLiteral("23:00"))}));
    test::awaitTask(f.service.requestPermissions());
    // The scheduler would work again from here on, so the false below comes from the service being
    // off for the run.
    f.scheduler.clearFailures();
    EXPECT_FALSE(test::awaitTask(f.service.showTest()));

    EXPECT_FALSE(f.service.isEnabled());
    // The start is not tried again by the later calls.
    EXPECT_EQ(f.scheduler.callCount(Call::initialize), 1);
    EXPECT_EQ(f.scheduler.callCount(Call::pendingRequests), 0);
    EXPECT_EQ(f.scheduler.callCount(Call::requestPermission), 0);
    EXPECT_TRUE(f.scheduler.shown().isEmpty());
    // One line in all: the calls made while the service is off log nothing.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Notifications unavailable: no time zones")});
}

TEST(NotificationSetUp, TestNoticeAnswersWhetherItWasPosted)
{
    Fixture f;
    EXPECT_TRUE(test::awaitTask(f.service.showTest()));
    EXPECT_EQ(f.scheduler.shown().size(), 1);

    f.scheduler.failOn(Call::show, QStringLiteral("no daemon"));
    test::LogCapture log;
    // The failure reaches the caller as false and the log as text; no exception comes out of the
    // task.
    EXPECT_FALSE(test::awaitTask(f.service.showTest()));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Test notification failed: no daemon")});
}

TEST(NotificationSetUp, PermissionsAskForExactAlarmsOnlyOnADefiniteNo)
{
    // No answer means that the platform does not say, and the user is not bothered then; just a
    // clear false leads to the second request.
    const std::pair<std::optional<bool>, int> cases[] = {{true, 0}, {std::nullopt, 0}, {false, 1}};
    for (const auto& [answer, asked] : cases) {
        Fixture f;
        f.scheduler.setExactAlarms(answer);
        test::awaitTask(f.service.requestPermissions());
        EXPECT_EQ(f.scheduler.callCount(Call::requestPermission), 1);
        EXPECT_EQ(f.scheduler.callCount(Call::requestExactAlarmPermission), asked);
    }

    Fixture f;
    f.scheduler.failOn(Call::requestPermission, QStringLiteral("denied"));
    test::LogCapture log;
    test::awaitTask(f.service.requestPermissions());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Notification permission request failed: denied")});
}

// The slice runs from 08:50 to 09:05 although the task's own window began at 08:35. The duration
// has to be the 15 minutes of the slice, not the 30 of the window.
TEST(NowNotice, DueLineAndNumbersOfASlice)
{
    const QDateTime from = at(0, 8, 50);
    const QDateTime until = at(0, 9, 5);
    struct Case {
        // A time that was assumed is not shown as if the user had set it: the line says "Due
        // today" instead.
        bool timeAssumed;
        int others;
        const char* due;
    };
    const Case cases[] = {
        {false, 0, "Due 09:05"},
        {false, 2, "Due 09:05  ·  +2 more"},
        {true, 0, "Due today"},
        {true, 1, "Due today  ·  +1 more"},
    };
    for (const auto& c : cases) {
        NowSlice slice{from, until, task(3, QStringLiteral("Report")), TaskWindow{at(0, 8, 35), until, 30, c.timeAssumed, false},
                       c.others};
        const Notice notice = NotificationService::nowNoticeFor(slice, 2);
        // The id is the base of the now range plus the index passed in: 2146435072 + 2.
        EXPECT_EQ(notice.id, 2146435074);
        EXPECT_EQ(notice.title, QStringLiteral("Now: Report"));
        // The middle dot is not ASCII, so the text has to be read as UTF-8.
        EXPECT_EQ(notice.body, QString::fromUtf8(c.due));
        EXPECT_EQ(notice.deadline, until);
        EXPECT_EQ(notice.durationMs, 15 * 60 * 1000);
    }
}

// The key decides whether a now step has anything to do, so its exact form is fixed here. A new
// task, time or title changes it; the number of other tasks, 1 in the second slice, is not part of
// it.
TEST(NowNotice, KeyNamesEachSliceTaskAndTimes)
{
    const NowSlice a{at(0, 12), at(0, 13), task(7, QStringLiteral("A")), TaskWindow{}, 0};
    const NowSlice b{at(0, 13, 30), at(0, 14), task(8, QStringLiteral("B|c")), TaskWindow{}, 1};
    EXPECT_EQ(NotificationService::nowKeyFor({a, b}),
              QStringLiteral("7@2025-03-04T12:00:00.000-2025-03-04T13:00:00.000:A|"
                             "8@2025-03-04T13:30:00.000-2025-03-04T14:00:00.000:B|c"));
}

TEST(NowNotice, OffClearsOnceAndThenDoesNothing)
{
    Fixture f;
    // The list is empty and the setting off; "off" has to win over "empty" as the key.
    test::awaitTask(f.service.syncNow({}, false));
    EXPECT_EQ(f.scheduler.cancelled().size(), 24);
    EXPECT_EQ(f.scheduler.cancelled().first(), 2146435072);
    EXPECT_EQ(f.scheduler.cancelled().last(), 2146435095);
    EXPECT_EQ(f.service.nowKey(), QStringLiteral("off"));

    test::awaitTask(f.service.syncNow({dueToday(1, QStringLiteral("A"), QStringLiteral("13:00"))}, false));
    // Still 24: the key is "off" already, so a changed list makes no difference while the notice
    // is turned off.
    EXPECT_EQ(f.scheduler.cancelled().size(), 24);
}

TEST(NowNotice, PostsTheFirstSliceAtOnceSchedulesTheRestAndSkipsAnUnchangedKey)
{
    Fixture f;
    // sync() takes the on or off from this setting, while syncNow() gets it as an argument.
    f.store.write(QStringLiteral("now_notification"), true);
    // A runs from 11:00 to 13:00 and is under way at noon. B has no estimate and gets 30 minutes,
    // 13:30 to 14:00, so it comes later as a second slice.
    const QList<Todo> todos{dueToday(1, QStringLiteral("A"), QStringLiteral("13:00"), 120),
                            dueToday(2, QStringLiteral("B"), QStringLiteral("14:00"))};

    test::awaitTask(f.service.sync(todos));

    ASSERT_EQ(f.scheduler.shown().size(), 1);
    EXPECT_EQ(f.scheduler.shown()[0].id, 2146435072);
    EXPECT_EQ(f.scheduler.shown()[0].title, QStringLiteral("Now: A"));
    EXPECT_EQ(f.scheduler.shown()[0].body, QStringLiteral("Due 13:00"));
    // value() gives an empty notice if the id is missing, so the title check below fails instead
    // of the access.
    const PendingNotice second = f.scheduler.scheduled().value(2146435073);
    EXPECT_EQ(second.notice.title, QStringLiteral("Now: B"));
    EXPECT_EQ(second.at, at(0, 13, 30));
    const auto key = f.service.nowKey();

    f.scheduler.clearLog();
    // The same list gives the same key, so nothing is posted, scheduled or cancelled. Otherwise
    // every sync would show the notice again.
    test::awaitTask(f.service.syncNow(todos, true));
    EXPECT_TRUE(f.scheduler.shown().isEmpty());
    EXPECT_TRUE(f.scheduler.cancelled().isEmpty());
    EXPECT_EQ(f.service.nowKey(), key);

    // Nothing running any more: cleared once, then left alone.
    test::awaitTask(f.service.syncNow({}, true));
    // A key of its own for "on, but nothing to show", so the ids are cleared once and a later task
    // still gives a different key.
    EXPECT_EQ(f.service.nowKey(), QStringLiteral("empty"));
    EXPECT_EQ(f.scheduler.cancelled().size(), 24);
    test::awaitTask(f.service.syncNow({}, true));
    EXPECT_EQ(f.scheduler.cancelled().size(), 24);
}

TEST(NowNotice, ASliceThatCannotBePostedIsLoggedAndTheKeyStays)
{
    Fixture f;
    // The id of the first slice, the one that is posted at once; the second slice has the next id
    // and is not affected.
    f.scheduler.failId(2146435072, QStringLiteral("daemon busy"));
    test::LogCapture log;
    const QList<Todo> todos{dueToday(1, QStringLiteral("A"), QStringLiteral("13:00"), 120),
                            dueToday(2, QStringLiteral("B"), QStringLiteral("14:00"))};

    test::awaitTask(f.service.syncNow(todos, true));

    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Could not post the now notice for \"A\": daemon busy")});
    EXPECT_TRUE(f.scheduler.scheduled().contains(2146435073));
    // The key is kept although one notice failed, so a sync with the same list counts as done and
    // does not try it again.
    EXPECT_TRUE(f.service.nowKey().has_value());
    EXPECT_NE(f.service.nowKey(), QStringLiteral("empty"));
}

namespace {

// A scheduler whose start takes a moment, as a round trip to the desktop's notification server does.
class SlowStartScheduler final : public NotificationScheduler {
public:
    // Tells one shared start from two; the service's own state would look the same after both.
    int starts = 0;

    QCoro::Task<> initialize() override
    {
        // Counted before the wait, so a second start would show up even if it were still under
        // way.
        ++starts;
        // Gives control back to the event loop, which leaves the first start unfinished while the
        // test makes its second call.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    // The rest answers at once with nothing, so the start is the one step that takes time.
    QCoro::Task<QList<PendingNotice>> pendingRequests() override { co_return QList<PendingNotice>{}; }
    QCoro::Task<> show(Notice) override { co_return; }
    QCoro::Task<> schedule(Notice, QDateTime) override { co_return; }
    QCoro::Task<> cancel(std::int64_t) override { co_return; }
    QCoro::Task<> requestPermission() override { co_return; }
    QCoro::Task<std::optional<bool>> canScheduleExactAlarms() override { co_return std::nullopt; }
    QCoro::Task<> requestExactAlarmPermission() override { co_return; }
    QCoro::Task<bool> claimFirstSight(std::int64_t, QDateTime) override { co_return true; }
    QCoro::Task<> forgetSightsBefore(QDateTime) override { co_return; }
};

} // namespace

TEST(NotificationStart, CallersThatMeetDuringTheStartShareOneStart)
{
    // The app starts the service after its first frame; a first sync may ask for it meanwhile.
    SlowStartScheduler scheduler;
    MemorySharedStore store;
    SettingsService settings{store};
    NotificationService service{scheduler, settings, [] { return kNow; }};

    // A QCoro task runs at once up to its first wait, so the start is already under way when the
    // next line asks for it again.
    QCoro::Task<> first = service.init();
    QCoro::Task<> second = service.init();
    // The event loop has not run since the two calls, so the start cannot have finished yet.
    EXPECT_FALSE(service.isReady()) << "the start is still under way";
    // The second caller is awaited first on purpose. If it returned early instead of waiting for
    // the shared start, the service would not be ready on the next line.
    orvel::test::awaitTask(std::move(second));
    EXPECT_TRUE(service.isReady()) << "the second caller waited for the first start";
    // The first task has to end before the scheduler and the service it uses go out of scope.
    orvel::test::awaitTask(std::move(first));

    EXPECT_EQ(scheduler.starts, 1);
    EXPECT_TRUE(service.isReady());
}
