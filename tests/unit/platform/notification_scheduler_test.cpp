// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/store_notification_scheduler.h"

#include "support/await_task.h"
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Tests a notification scheduler that keeps its notices as rows in a database file, so that an app
// and an agent can work on the same list. One side stores, shows or cancels; the other lists what
// is pending, takes what is due and takes the ids that were withdrawn. Two scheduler objects on
// one path play the two processes, and the bus connection they get is one that was never opened,
// so the results come from the file alone.
QDBusConnection noBus()
{
    return QDBusConnection(QStringLiteral("orvel-test-no-bus"));
}

// The body is derived from the title, so two notices with different titles differ in both fields
// when compared as a whole.
Notice notice(std::int64_t id, const QString& title)
{
    return Notice{id, title, QStringLiteral("body of ") + title, std::nullopt, std::nullopt};
}

} // namespace

TEST(StoreNotificationScheduler, ScheduledNoticesAreRowsSharedWithOtherProcesses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.sqlite3"));
    StoreNotificationScheduler app(path, noBus());
    // Only app is initialized; agent is used straight away and still sees the rows.
    StoreNotificationScheduler agent(path, noBus());
    test::awaitTask(app.initialize());

    const QDateTime nine(QDate(2025, 3, 4), QTime(9, 0));
    const QDateTime ten(QDate(2025, 3, 4), QTime(10, 0));
    Notice now{2146435073, QStringLiteral("Now: Report"), QStringLiteral("Due 10:00"), ten, qint64(3600000)};
    // Stored before the earlier notice, so the order checked below comes from the moments and not
    // from the order of insertion.
    test::awaitTask(app.schedule(notice(7, QStringLiteral("first")), ten));
    test::awaitTask(app.schedule(now, nine));
    // The same id again replaces the row.
    test::awaitTask(app.schedule(notice(7, QStringLiteral("second")), ten.addSecs(60)));

    const auto pending = test::awaitTask(agent.pendingRequests());
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0], (PendingNotice{now, nine}));
    // The row for id 7 carries the new title and the new moment, 10:01, so replacing covers the
    // whole row.
    EXPECT_EQ(pending[1], (PendingNotice{notice(7, QStringLiteral("second")), ten.addSecs(60)}));

    test::awaitTask(agent.cancel(2146435073));
    test::awaitTask(agent.cancel(99)); // unknown ids are no failure
    const auto left = test::awaitTask(app.pendingRequests());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].notice.id, 7);
}

TEST(StoreNotificationScheduler, TakeDueHandsOutEachDueNoticeOnce)
{
    QTemporaryDir dir;
    StoreNotificationScheduler scheduler(dir.filePath(QStringLiteral("shared.sqlite3")), noBus());
    const QDateTime noon(QDate(2025, 3, 4), QTime(12, 0));
    test::awaitTask(scheduler.schedule(notice(2, QStringLiteral("past")), noon.addSecs(-60)));
    test::awaitTask(scheduler.schedule(notice(4, QStringLiteral("exactly now")), noon));
    test::awaitTask(scheduler.schedule(notice(6, QStringLiteral("later")), noon.addSecs(60)));

    // The limit is inclusive: with noon as the limit, 11:59 and 12:00 are handed out and 12:01
    // stays behind.
    const auto due = test::awaitTask(scheduler.takeDue(noon));
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0].notice.id, 2);
    EXPECT_EQ(due[1].notice.id, 4);
    // Taking removes the rows, so the same limit yields nothing the second time.
    EXPECT_TRUE(test::awaitTask(scheduler.takeDue(noon)).isEmpty());
    EXPECT_EQ(test::awaitTask(scheduler.pendingRequests()).size(), 1);
}

TEST(StoreNotificationScheduler, FailsClearlyWithoutItsFile)
{
    QTemporaryDir dir;
    // A regular file named data stands where the path below needs a folder, so the database can be
    // neither opened nor created.
    QFile blocker(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    StoreNotificationScheduler unopenable(dir.filePath(QStringLiteral("data/shared.sqlite3")), noBus());
    EXPECT_THROW(test::awaitTask(unopenable.initialize()), NotificationError);
    // The later calls have to report the failure too, not only initialize.
    EXPECT_THROW(test::awaitTask(unopenable.pendingRequests()), NotificationError);
    EXPECT_THROW(test::awaitTask(unopenable.show(notice(1, QStringLiteral("now")))), NotificationError);
}

TEST(StoreNotificationScheduler, ANoticeForNowIsARowDueNowForTheAgent)
{
    QTemporaryDir dir;
    StoreNotificationScheduler app(dir.filePath(QStringLiteral("shared.sqlite3")), noBus());
    const QDateTime before = QDateTime::currentDateTime();
    test::awaitTask(app.show(notice(1, QStringLiteral("now"))));
    const QList<PendingNotice> pending = test::awaitTask(app.pendingRequests());
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].notice.title, QStringLiteral("now"));
    // The row is stamped with about the current time; a second is allowed for slow machines.
    EXPECT_LE(before.msecsTo(pending[0].at), 1000);
    // The moment is not after the current time, so an agent that looks now gets the row at once.
    EXPECT_EQ(test::awaitTask(app.takeDue(QDateTime::currentDateTime())).size(), 1);

    // Cancelled ids are handed to the agent once, so that it closes what it shows; one shown
    // again is no longer withdrawn.
    test::awaitTask(app.cancel(1));
    // Id 2 is cancelled and then shown again, which takes it off the withdrawn list; only id 1 is
    // left there. Id 1 is listed although its row was already taken as due.
    test::awaitTask(app.cancel(2));
    test::awaitTask(app.show(notice(2, QStringLiteral("again"))));
    EXPECT_EQ(app.takeWithdrawn(), QList<std::int64_t>{1});
    EXPECT_TRUE(app.takeWithdrawn().isEmpty());
}

TEST(StoreNotificationScheduler, AFirstSightIsSharedByEveryProcessAndLooksWriteNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.sqlite3"));
    StoreNotificationScheduler app(path, noBus());
    StoreNotificationScheduler agent(path, noBus());
    test::awaitTask(app.initialize());
    test::awaitTask(agent.initialize());
    const QDateTime nine(QDate(2025, 3, 4), QTime(9, 0));

    // A sight is claimed for an id together with a moment, and the first caller gets true
    // whichever process it is.
    EXPECT_TRUE(test::awaitTask(app.claimFirstSight(21, nine)));
    EXPECT_FALSE(test::awaitTask(agent.claimFirstSight(21, nine)));
    // Looking again at what was seen, or at what is not due, is no write the others hear of.
    const qint64 version = app.dataVersion();
    // The agent makes these calls while the version is read through app, so a write by the other
    // connection would show up in the comparison.
    EXPECT_FALSE(test::awaitTask(agent.claimFirstSight(21, nine)));
    EXPECT_TRUE(test::awaitTask(agent.takeDue(nine)).isEmpty());
    EXPECT_TRUE(agent.takeWithdrawn().isEmpty());
    EXPECT_EQ(app.dataVersion(), version);
    // The reminder moved: a new sight.
    EXPECT_TRUE(test::awaitTask(agent.claimFirstSight(21, nine.addSecs(600))));
    EXPECT_NE(app.dataVersion(), version);

    // The limit is 09:00 the next day, so the sight at 09:10 is forgotten and can be claimed
    // again.
    test::awaitTask(app.forgetSightsBefore(nine.addDays(1)));
    EXPECT_TRUE(test::awaitTask(agent.claimFirstSight(21, nine.addSecs(600))));
}
