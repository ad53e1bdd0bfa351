// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// "Mark done" on a reminder shown by the session agent, against a real orvel-server.
#include "platform/reminder_agent.h"
#include "platform/store_notification_scheduler.h"
#include "services/todo_service.h"
#include "services/widget_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/notification_bus.h"
#include "support/server_fixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// The notice travels from the app's scheduler through a shared file to the agent, then over a
// private bus to a fake notification server. Pressing its button sends the widget's toggle link to
// the real server.
TEST(ReminderAction, MarkDoneCompletesTheTaskAndRewritesTheWidget)
{
    ServerFixture server;
    if (!server.available())
        GTEST_SKIP() << server.error().toStdString();
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    PrivateBus bus;
    if (!bus.isUp())
        GTEST_SKIP() << "dbus-daemon is not installed";

    AppState kim(server.baseUrl(), QDateTime::currentDateTime());
    awaitTask(kim.auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("kim"), QStringLiteral("KIM"),
                                    QStringLiteral("correct horse battery")));
    NewTodo rent;
    rent.title = QStringLiteral("Pay rent");
    const Todo task = awaitTask(TodoService(kim.api).createTodo(rent));
    awaitTask(kim.todos.load());
    // The starting count of one gives the zero checked at the end its meaning.
    ASSERT_EQ(kim.store.readInteger(QStringLiteral("open_count")), qint64(1));

    // The due notice of the task, stored for now, as the app's sync leaves it.
    FakeNotificationServer notices(bus.connect(QStringLiteral("server")),
                                   {QStringLiteral("actions"), QStringLiteral("persistence")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.sqlite3"));
    StoreNotificationScheduler app(path, QDBusConnection(QString()));
    // Due at the current time, so the agent has it to show as soon as it starts and the test need
    // not wait.
    awaitTask(app.schedule(Notice{NotificationService::dueNoticeId(task.id), QStringLiteral("Task due"), task.title, {}, {}},
                           QDateTime::currentDateTime()));

    // A second scheduler on the same path: the agent learns of the notice from the file, not from
    // the app's object.
    StoreNotificationScheduler agentStore(path, QDBusConnection(QString()));
    ReminderAgent agent(agentStore, path, bus.connect(QStringLiteral("agent")));
    // Turns a notice id back into its task id, so it has to undo dueNoticeId(). Integer division
    // maps 14 and 15 both to task 7.
    agent.taskOfNotice = [](std::int64_t id) -> std::optional<std::int64_t> { return id / 2; };
    bool finished = false;
    agent.onMarkDone = [&](std::int64_t id) {
        // The handler returns at once and the request runs on. The flag is set when it completes,
        // with the agent as the context object of that connection.
        QCoro::connect(widgetInteractionCallback(QUrl(kim.widget.toggleLink(id)), kim.secrets,
                                                 kim.widget, server.baseUrl()),
                       &agent, [&finished] { finished = true; });
    };
    // Both hooks are set before the start, so no notice is handled without them.
    agent.start();
    ASSERT_EQ(notices.received().size(), 1);
    EXPECT_TRUE(notices.received()[0].actions.contains(QStringLiteral("Mark done")));

    // The action is invoked by its key, "done", while the check above looks for the label the user
    // reads.
    notices.invoke(notices.received()[0].id, QStringLiteral("done"));
    // Keeps the event loop running for up to ten seconds, which the bus signal and the network
    // request both need to make progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000)) << server.output().toStdString();
    // Read before the reload below, so the zero can only come from the widget callback and not
    // from the app's own refresh.
    EXPECT_EQ(kim.store.readInteger(QStringLiteral("open_count")), qint64(0));
    // The app's list was not part of the change. Loading it again shows that the server itself
    // holds the task as completed.
    awaitTask(kim.todos.load());
    ASSERT_EQ(kim.todos.todos().size(), 1);
    EXPECT_TRUE(kim.todos.todos()[0].completed);
}

} // namespace
