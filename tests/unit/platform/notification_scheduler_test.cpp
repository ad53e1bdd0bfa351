// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/store_notification_scheduler.h"

#include "support/await_task.h"
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

QDBusConnection noBus()
{
    return QDBusConnection(QStringLiteral("orvel-test-no-bus"));
}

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
    StoreNotificationScheduler agent(path, noBus());
    test::awaitTask(app.initialize());

    const QDateTime nine(QDate(2025, 3, 4), QTime(9, 0));
    const QDateTime ten(QDate(2025, 3, 4), QTime(10, 0));
    Notice now{2146435073, QStringLiteral("Now: Report"), QStringLiteral("Due 10:00"), ten, qint64(3600000)};
    test::awaitTask(app.schedule(notice(7, QStringLiteral("first")), ten));
    test::awaitTask(app.schedule(now, nine));
    // The same id again replaces the row.
    test::awaitTask(app.schedule(notice(7, QStringLiteral("second")), ten.addSecs(60)));

    const auto pending = test::awaitTask(agent.pendingRequests());
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0], (PendingNotice{now, nine}));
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

    const auto due = test::awaitTask(scheduler.takeDue(noon));
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0].notice.id, 2);
    EXPECT_EQ(due[1].notice.id, 4);
    EXPECT_TRUE(test::awaitTask(scheduler.takeDue(noon)).isEmpty());
    EXPECT_EQ(test::awaitTask(scheduler.pendingRequests()).size(), 1);
}

TEST(StoreNotificationScheduler, FailsClearlyWithoutFileOrBus)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    StoreNotificationScheduler unopenable(dir.filePath(QStringLiteral("data/shared.sqlite3")), noBus());
    EXPECT_THROW(test::awaitTask(unopenable.initialize()), NotificationError);
    EXPECT_THROW(test::awaitTask(unopenable.pendingRequests()), NotificationError);

    StoreNotificationScheduler busless(dir.filePath(QStringLiteral("ok.sqlite3")), noBus());
    test::awaitTask(busless.initialize());
    try {
        test::awaitTask(busless.show(notice(1, QStringLiteral("now"))));
        ADD_FAILURE() << "show without a bus should fail";
    } catch (const NotificationError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("D-Bus")));
    }
}
