// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "support/await_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

TEST(FixtureSession, SignInLoadsTheDemoAccountThroughTheCannedService)
{
    FixtureSession session(nullptr, kNow);
    session.signIn();

    ASSERT_TRUE(session.auth.user().has_value());
    EXPECT_EQ(session.auth.user()->name, QStringLiteral("Alex Morgan"));
    EXPECT_EQ(session.todos.todos().size(), 8);
    EXPECT_EQ(session.todos.categories().size(), 5);
    EXPECT_EQ(session.todos.events().size(), 2);
    EXPECT_FALSE(session.todos.error().has_value());
    // Dates follow the session's clock: the first demo task was due yesterday.
    EXPECT_EQ(session.todos.todos().front().dueDate, QDate(2026, 3, 4));
    EXPECT_TRUE(session.http.requests().contains(QStringLiteral("GET /auth/me/")));
}

TEST(FixtureSession, ChangesAreRecordedWithTheirBodies)
{
    FixtureSession session(nullptr, kNow);
    session.signIn();
    // Drops the requests of the sign-in, so that front() below is the deletion.
    session.http.clearRequests();

    test::awaitTask(session.todos.deleteTodo(103));

    ASSERT_FALSE(session.http.requests().isEmpty());
    EXPECT_EQ(session.http.requests().front(), QStringLiteral("DELETE /todos/103/"));
}

TEST(FixtureSession, ARefusalReachesTheCallerAsTheServiceWordedIt)
{
    FixtureSession session(nullptr, kNow);
    session.signIn();
    session.http.answer("DELETE", QStringLiteral("/todos/"), R"({"detail":"You may only look at this task."})", 403);

    try {
        test::awaitTask(session.todos.deleteTodo(106));
        // Reached only if the deletion did not throw.
        FAIL() << "the refusal was swallowed";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("You may only look at this task."), std::string::npos) << error.what();
    }
}

TEST(FixtureSession, HeldAnswersWaitForRelease)
{
    FixtureSession session(nullptr, kNow);
    session.signIn();
    // Set after sign-in, because signing in loads the tasks itself and would meet the hold.
    session.http.hold("GET", QStringLiteral("/todos/"));

    QCoro::Task<> load = session.todos.load();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(session.todos.loading());

    session.http.release();
    // A QCoro task cannot be copied, so it is moved into the wait.
    test::awaitTask(std::move(load));
    EXPECT_FALSE(session.todos.loading());
}

} // namespace
