// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Deletions held back for undo against a real orvel-server: what reaches the service, and when.
#include "providers/undo_queue.h"
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/lists.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Drives an AppState, signed in to a live server, through the ways a queued deletion can end:
// undone, run out of time, flushed before quitting, or flushed before signing out. The fixture
// registers an account, stores three tasks, loads them into the app and takes the undo queue that
// belongs to that task store. Tests remove tasks through the queue and then fetch the list afresh
// from the server to see whether the delete has reached it.
const QDateTime kNow(QDate(2025, 3, 4), QTime(12, 0));

class UndoAgainstServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A server that is not available skips the test, while one that is available but failed to
        // start fails it. Both leave SetUp early, so the test body never runs with a null queue.
        if (!server.available())
            GTEST_SKIP() << server.error().toStdString();
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        app = std::make_unique<AppState>(server.baseUrl(), kNow);
        awaitTask(app->auth.registerUser(QStringLiteral("ada@example.com"), QStringLiteral("ada"),
                                         QStringLiteral("Ada Lovelace"), QStringLiteral("correct horse battery")));
        TodoService todos(app->api);
        for (const char* title : {"Water the plants", "File the taxes", "Call the bank"}) {
            NewTodo todo;
            todo.title = QString::fromUtf8(title);
            created.append(awaitTask(todos.createTodo(todo)));
        }
        // The taxes carry a receipt that a slip must not cost.
        awaitTask(todos.attach(created[1].id, QByteArrayLiteral("receipt"), QStringLiteral("receipt.txt")));
        awaitTask(app->todos.load());
        queue = &UndoQueue::of(app->todos);
        // Long enough that the queue does not send by itself in the middle of a test; the test of
        // the timeout sets 0 instead.
        queue->setTimeout(60000);
    }

    [[nodiscard]] Todo listed(std::int64_t id) const
    {
        for (const Todo& todo : app->todos.todos()) {
            if (todo.id == id)
                return todo;
        }
        throw std::out_of_range("not listed");
    }

    // What the service holds now, read afresh.
    QList<Todo> onServer()
    {
        TodoService todos(app->api);
        return awaitTask(todos.fetchTodos());
    }

    // Members are destroyed in reverse order, so the app goes before the server it talks to. The
    // queue pointer is not owned and is valid only as long as the app.
    ServerFixture server;
    std::unique_ptr<AppState> app;
    QList<Todo> created;
    UndoQueue* queue = nullptr;
};

} // namespace

TEST_F(UndoAgainstServer, UndoLeavesTheTaskAndItsFilesStored)
{
    const std::int64_t taxes = created[1].id;
    ASSERT_TRUE(queue->remove(listed(taxes)));
    EXPECT_EQ(onServer().size(), 3) << "nothing sent while the step can be undone";

    ASSERT_TRUE(queue->undo());
    // Committing and flushing after the undo gives a delete that was wrongly kept the chance to go
    // out before the lists are compared.
    queue->commit();
    awaitTask(queue->flush());
    awaitTask(app->todos.load());

    EXPECT_EQ(ids(app->todos.todos()), ids(onServer()));
    ASSERT_EQ(listed(taxes).attachments.size(), 1);
    EXPECT_EQ(listed(taxes).attachments.front().name, QStringLiteral("receipt.txt"));
}

TEST_F(UndoAgainstServer, TheTimeRunningOutDeletesIt)
{
    queue->setTimeout(0);
    // The spy has to exist before the removal, because a timeout of 0 lets the queue settle as
    // soon as the event loop runs.
    QSignalSpy settled(queue, &UndoQueue::settled);
    ASSERT_TRUE(queue->remove(listed(created[0].id)));
    ASSERT_TRUE(settled.wait(10000));

    // Sorted so that the server's list order does not matter; the expected ids are in order of
    // creation.
    QList<std::int64_t> left = ids(onServer());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (QList<std::int64_t>{created[1].id, created[2].id}));
    EXPECT_FALSE(app->todos.isHeld(created[0].id));
}

TEST_F(UndoAgainstServer, QuittingAndSigningOutSendTheHeldDeleteFirst)
{
    enum class End { quit, signOut };
    // Each round deletes one task for good, so the server goes from three tasks to two and then to
    // one.
    for (End end : {End::quit, End::signOut}) {
        SCOPED_TRACE(int(end));
        const std::int64_t id = app->todos.todos().front().id;
        ASSERT_TRUE(queue->remove(listed(id)));
        if (end == End::quit) {
            queue->flushAndWait();
        } else {
            awaitTask(queue->flush());
            // What the session holds is gone afterwards: the delete had to be answered before.
            awaitTask(app->auth.logout());
            awaitTask(app->auth.login(QStringLiteral("ada@example.com"), QStringLiteral("correct horse battery")));
        }
        EXPECT_FALSE(queue->sending());
        for (const Todo& todo : onServer())
            EXPECT_NE(todo.id, id);
    }
    EXPECT_EQ(onServer().size(), 1);
}
