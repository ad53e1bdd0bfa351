// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// A start while orvel-server is gone, after a session that ran against it.
#include "platform/task_cache.h"
#include "services/auth_service.h"
#include "support/api_failure.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/lists.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Both app states below get this same moment, so the first session and the later start agree on
// what the time is.
const QDateTime kNow(QDate(2025, 3, 4), QTime(12, 0));

} // namespace

// Two app states share one cache file. The first fills it and leaves its tokens behind, then the
// server goes, and the second has to start from those two things alone.
TEST(OfflineStart, WithTheServerStoppedTheKeptListShowsAndChangesAreRefusedUntilLogout)
{
    auto server = std::make_unique<ServerFixture>();
    if (!server->available())
        GTEST_SKIP() << server->error().toStdString();
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    // Copied out because the fixture is destroyed before the second start, which still needs the
    // address to try.
    const QString base = server->baseUrl();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvel/offline/tasks.json"));

    // A session that signs up, adds a task and quits.
    MemorySecureStore tokens;
    QList<std::int64_t> kept;
    {
        // Declared before the app state that holds a pointer to it: locals are destroyed in
        // reverse order, so the cache outlives its user.
        TaskCache cache(path);
        AppState first(base, kNow);
        first.auth.setCache(&cache);
        first.todos.setCache(&cache);
        awaitTask(first.auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("kim"),
                                          QStringLiteral("Kim"), QStringLiteral("correct horse battery")));
        NewTodo todo;
        todo.title = QStringLiteral("Water the plants");
        awaitTask(first.todos.addTodo(todo));
        kept = ids(first.todos.todos());
        ASSERT_EQ(kept.size(), 1);
        // Taken before the block ends and destroys the session. No logout runs here, since that
        // would delete the cache file.
        tokens = first.secrets;
    }
    ASSERT_TRUE(QFile::exists(path));

    server.reset();

    TaskCache cache(path);
    AppState next(base, kNow);
    // The tokens must be in place before bootstrap() runs, as a returning user's would be.
    next.secrets = tokens;
    next.auth.setCache(&cache);
    next.todos.setCache(&cache);
    awaitTask(next.auth.bootstrap());
    ASSERT_EQ(next.auth.status(), AuthStatus::authenticated);
    EXPECT_EQ(next.auth.user()->username, QStringLiteral("kim"));

    ASSERT_TRUE(next.todos.showCached());
    EXPECT_EQ(ids(next.todos.todos()), kept);
    // The load cannot reach the server, yet it does not throw: it sets the offline flag and leaves
    // the cached list standing.
    awaitTask(next.todos.load());
    EXPECT_TRUE(next.todos.offline());
    EXPECT_EQ(ids(next.todos.todos()), kept);

    NewTodo another;
    another.title = QStringLiteral("Call mum");
    EXPECT_EQ(apiExceptionMessage(next.todos.addTodo(another)), offlineChangesText);
    EXPECT_EQ(apiExceptionMessage(next.todos.deleteTodo(kept.front())), offlineChangesText);
    // Neither the refused addition nor the refused deletion may leave a trace in the list.
    EXPECT_EQ(ids(next.todos.todos()), kept);

    awaitTask(next.auth.logout());
    EXPECT_FALSE(QFile::exists(path));
}
