// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Working without the service: the kept copy, the offline state and its refusals.
#include "platform/task_cache.h"
#include "services/error_text.h"
#include "services/network_error.h"
#include "support/api_failure.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/lists.h"
#include "support/qt_printers.h"
#include "support/scripted_peer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace orvel;
using namespace orvel::test;

namespace {

const QDateTime kNow(QDate(2025, 3, 4), QTime(12, 0));

const QByteArray kUser = R"({"id":3,"email":"kim@example.com","username":"kim","name":"Kim"})";
const QByteArray kTasks = R"([{"id":1,"title":"Fresh from the service"},{"id":2,"title":"Second","access":"write"}])";
const QByteArray kGroups = R"([{"id":7,"name":"Home"}])";
const QByteArray kEvents =
    R"({"events":[{"id":1,"summary":"Standup","starts_at":"2025-03-04T09:00:00Z","ends_at":"2025-03-04T09:15:00Z"}]})";

// A service that answers every call of the task list, or drops every connection while down.
struct Fixture {
    Fixture()
    {
        app.storeTokens(QStringLiteral("acc"), QStringLiteral("ref"));
        // The tokens must be stored before this call, which hands them to the API client; tests
        // that skip bootstrap() then still send their loads with a session.
        awaitTask(app.api.loadTokens());
        // The handler reads down and tasks anew on each request, so a test can change either one
        // between two loads without installing another handler.
        peer.setHandler([this](const RecordedRequest& request) {
            if (down)
                return CannedResponse::closeConnection();
            const QByteArray path = request.path();
            if (path == "/api/auth/me/")
                return CannedResponse::json(200, kUser);
            if (path == "/api/todos/")
                return CannedResponse::json(200, tasks);
            if (path == "/api/categories/")
                return CannedResponse::json(200, kGroups);
            if (path == "/api/invitations/")
                return CannedResponse::json(200, "[]");
            if (path == "/api/calendar-events/")
                return CannedResponse::json(200, kEvents);
            // An unplanned path gets an error instead of an empty success, so a new call made by
            // the app does not pass unnoticed as valid data.
            return CannedResponse::json(500, R"({"detail":"Unexpected."})");
        });
        app.todos.setCache(&cache);
        app.auth.setCache(&cache);
    }

    // What an earlier session of kim left behind.
    void keepEarlierCopy()
    {
        // A second cache object on the same path plays the earlier run. It is gone when this
        // function returns, so what later tests see has come through the file.
        TaskCache earlier(cache.path());
        User kim;
        kim.email = QStringLiteral("kim@example.com");
        kim.username = QStringLiteral("kim");
        kim.name = QStringLiteral("Kim");
        // Ties the copy to kim, with the same e-mail and user name that the service reports in
        // kUser. Whether a later session may see the copy depends on this account.
        earlier.setAccount(kim);
        Todo kept;
        kept.id = 9;
        kept.title = QStringLiteral("Kept from yesterday");
        CalendarEvent event;
        // Runs from 08:00 to 08:30 UTC on the day before kNow, which makes it a different event
        // from the one the service returns.
        event.startsAt = QDateTime(QDate(2025, 3, 3), QTime(8, 0), Qt::UTC);
        event.endsAt = event.startsAt.addSecs(1800);
        earlier.save({kept}, {}, {event}, savedAt);
    }

    [[nodiscard]] std::optional<CachedTasks> onDisk() const
    {
        // Reads through a new object, so the result reflects the file and not what the fixture's
        // own cache holds in memory.
        TaskCache reader(cache.path());
        return reader.stored();
    }

    // Declared before the objects that use it. The cache needs the folder, and app holds a pointer
    // to the cache, so app has to be destroyed first, as the reverse order of members ensures. The
    // offline subfolder is not created here.
    QTemporaryDir dir;
    TaskCache cache{dir.filePath(QStringLiteral("offline/tasks.json"))};
    ScriptedPeer peer;
    AppState app{peer.baseUrl(), kNow};
    bool down = false;
    QByteArray tasks = kTasks;
    const QDateTime savedAt{QDate(2025, 3, 3), QTime(18, 40)};
};

} // namespace

TEST(OfflineStore, TwoUnreachableLoadsInARowGoOfflineAndTheNextSuccessComesBack)
{
    // Each step: whether the service is down, whether it refuses, and offline() after the load.
    struct Step {
        bool down;
        bool refused;
        bool offline;
    };
    struct Case {
        const char* what;
        QList<Step> steps;
    };
    // Offline needs two unreachable loads in a row. In the second case the 403 between two dropped
    // connections restarts the count, so the third load is again the first failure and offline()
    // stays false. In the third case another failure does not switch the state back.
    const Case cases[] = {
        {"two in a row", {{false, false, false}, {true, false, false}, {true, false, true}, {false, false, false}}},
        {"a refusal is an answer", {{true, false, false}, {false, true, false}, {true, false, false}}},
        {"still offline while down", {{true, false, false}, {true, false, true}, {true, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        for (const Step& step : c.steps) {
            f.down = step.down;
            // The queued answer is used ahead of the fixture's handler for this path, and it
            // serves one request, so the next step is back to the handler.
            if (step.refused)
                f.peer.enqueue("/api/todos/", CannedResponse::json(403, R"({"detail":"Not yours."})"));
            awaitTask(f.app.todos.load());
            EXPECT_EQ(f.app.todos.offline(), step.offline);
        }
    }
}

TEST(OfflineStore, OfflineEveryChangeIsRefusedWithTheReasonAndNothingIsSent)
{
    Fixture f;
    // One good load fills the list, so there is something to compare with afterwards. The two
    // failed loads that follow are the number needed to go offline.
    awaitTask(f.app.todos.load());
    const QList<Todo> before = f.app.todos.todos();
    f.down = true;
    awaitTask(f.app.todos.load());
    awaitTask(f.app.todos.load());
    ASSERT_TRUE(f.app.todos.offline());
    // Forgets the loads above, so a request found at the end must come from one of the changes.
    f.peer.clearRequests();

    TodoProvider& todos = f.app.todos;
    const Todo second = before.at(1);
    NewTodo created;
    created.title = QStringLiteral("New");
    Invitation invitation;
    invitation.id = 4;
    // Stored as functions so that a change starts inside the loop, under its own trace. The
    // lambdas with co_await discard the result of a task that returns a value. Such a coroutine
    // reads its captures from the lambda object, so this table has to outlive the tasks, which it
    // does as each is finished within its round.
    const std::pair<const char*, std::function<QCoro::Task<>()>> changes[] = {
        {"delete", [&] { return todos.deleteTodo(2); }},
        {"reschedule", [&] { return todos.reschedule(second, kNow, 30); }},
        {"add", [&]() -> QCoro::Task<> { co_await todos.addTodo(created); }},
        {"edit", [&]() -> QCoro::Task<> { co_await todos.editTodo(2, TodoChanges{}); }},
        {"attach", [&] { return todos.attach(2, QStringLiteral("a.txt"), QByteArrayLiteral("a")); }},
        {"remove attachment", [&] { return todos.removeAttachment(5); }},
        {"add group", [&]() -> QCoro::Task<> { co_await todos.addCategory(QStringLiteral("G"), QStringLiteral("#fff"), {}); }},
        {"accept", [&] { return todos.acceptInvitation(invitation); }},
        {"decline", [&] { return todos.declineInvitation(invitation); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        EXPECT_EQ(apiExceptionMessage(change()), offlineChangesText);
    }
    // Kept out of the table because toggle() ends without raising the refusal. The comparison
    // below shows that the task was not left half changed.
    awaitTask(todos.toggle(second));
    EXPECT_EQ(todos.todos(), before);
    EXPECT_TRUE(f.peer.requests().isEmpty());
}

TEST(OfflineStore, TheKeptCopyShowsAtOnceAndOneUnreachableLoadIsEnoughToBeOffline)
{
    Fixture f;
    f.keepEarlierCopy();
    // Signs kim in while the service is still up, so the copy belongs to the current account
    // before the connection is cut.
    awaitTask(f.app.auth.bootstrap());
    f.down = true;

    ASSERT_TRUE(f.app.todos.showCached());
    EXPECT_EQ(ids(f.app.todos.todos()), QList<std::int64_t>{9});
    EXPECT_EQ(f.app.todos.lastUpdated(), f.savedAt);
    EXPECT_TRUE(f.app.todos.showingCached());
    // Showing the copy does not by itself mean offline; that takes a load that fails.
    EXPECT_FALSE(f.app.todos.offline());

    // One failure suffices here, where a list that was loaded from the service needs two: what is
    // on screen is already an old copy.
    awaitTask(f.app.todos.load());
    EXPECT_TRUE(f.app.todos.offline());
    EXPECT_EQ(f.app.todos.error(), networkFailureText);
    EXPECT_EQ(f.app.todos.todos().size(), 1);
    awaitTask(f.app.todos.loadEvents(kNow.date(), kNow.date().addDays(7)));
    EXPECT_EQ(f.app.todos.events().size(), 1) << "kept events stay while offline";

    // Back: the service's lists replace the copy, on screen and on disk.
    f.down = false;
    awaitTask(f.app.todos.load());
    EXPECT_FALSE(f.app.todos.offline());
    EXPECT_FALSE(f.app.todos.showingCached());
    // Forces out a pending write, so the file can be compared at once. Ids 1 and 2 from the
    // service have replaced the kept 9.
    f.cache.flush();
    ASSERT_TRUE(f.onDisk().has_value());
    EXPECT_EQ(ids(f.onDisk()->todos), (QList<std::int64_t>{1, 2}));
}

TEST(OfflineStore, OnlyTheListOfAllGroupsIsKept)
{
    Fixture f;
    awaitTask(f.app.auth.bootstrap());
    // Changing the filter loads the list for that group. A part of the tasks must not be saved as
    // if it were the full list, so no copy exists until the filter is lifted below.
    awaitTask(f.app.todos.setCategoryFilter(7));
    f.cache.flush();
    EXPECT_FALSE(f.onDisk().has_value());
    awaitTask(f.app.todos.setCategoryFilter(std::nullopt));
    f.cache.flush();
    EXPECT_TRUE(f.onDisk().has_value());
}

TEST(OfflineStore, TheCopyIsWrittenOnlyWhenItsListsChange)
{
    Fixture f;
    awaitTask(f.app.auth.bootstrap());
    awaitTask(f.app.todos.load());
    awaitTask(f.app.todos.loadEvents(kNow.date(), kNow.date().addDays(7)));
    f.cache.flush();
    ASSERT_TRUE(QFile::exists(f.cache.path()));
    // Gone from under it: a rewrite would bring it back.
    ASSERT_TRUE(QFile::remove(f.cache.path()));

    // Both loads return the same data as before. A comparison with the last saved lists should
    // prevent a write, and the deleted file makes that visible without relying on time stamps.
    awaitTask(f.app.todos.load());
    awaitTask(f.app.todos.loadEvents(kNow.date(), kNow.date().addDays(7)));
    f.cache.flush();
    EXPECT_FALSE(QFile::exists(f.cache.path())) << "the same lists were written again";

    // Proves that the cache still writes when a title differs, so the missing file above was not
    // due to saving having stopped altogether.
    f.tasks = R"([{"id":1,"title":"Renamed at the service"}])";
    awaitTask(f.app.todos.load());
    f.cache.flush();
    ASSERT_TRUE(f.onDisk().has_value());
    EXPECT_EQ(f.onDisk()->todos.front().title, QStringLiteral("Renamed at the service"));
}

TEST(OfflineSession, AStartWithAKeptCopyStaysSignedInWhenTheServiceCannotBeReached)
{
    Fixture f;
    f.keepEarlierCopy();
    // Set before bootstrap(), so the account check itself cannot reach the service. The user must
    // then come from the kept copy, and the tokens survive although the check failed.
    f.down = true;
    awaitTask(f.app.auth.bootstrap());

    EXPECT_EQ(f.app.auth.status(), AuthStatus::authenticated);
    ASSERT_TRUE(f.app.auth.user().has_value());
    EXPECT_EQ(f.app.auth.user()->username, QStringLiteral("kim"));
    EXPECT_TRUE(f.app.api.refreshToken().has_value()) << "the tokens stay for when the service is back";
    EXPECT_TRUE(f.app.todos.showCached());
}

TEST(OfflineSession, TheCopyGoesWhenTheSessionEnds)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> end;
    };
    const Case cases[] = {
        {"refused at start",
         [](Fixture& f) {
             // Both the account check and the token refresh are answered with 401. That is a
             // refusal by a reachable service, which ends the session, unlike a dropped
             // connection.
             f.peer.enqueue("/api/auth/me/", CannedResponse::json(401, R"({"detail":"Token expired."})"));
             f.peer.enqueue("/api/auth/token/refresh/", CannedResponse::json(401, R"({"detail":"Expired."})"));
             awaitTask(f.app.auth.bootstrap());
             EXPECT_EQ(f.app.auth.status(), AuthStatus::unauthenticated);
         }},
        {"logout",
         [](Fixture& f) {
             awaitTask(f.app.auth.bootstrap());
             awaitTask(f.app.todos.load());
             f.cache.flush();
             // Makes sure there is a file for logout to remove; otherwise its absence afterwards
             // would prove nothing.
             ASSERT_TRUE(f.onDisk().has_value());
             awaitTask(f.app.auth.logout());
         }},
        {"expired while running",
         [](Fixture& f) {
             awaitTask(f.app.auth.bootstrap());
             f.peer.enqueue("/api/todos/", CannedResponse::json(401, R"({"detail":"Token expired."})"));
             f.peer.enqueue("/api/auth/token/refresh/", CannedResponse::json(401, R"({"detail":"Expired."})"));
             // Here the session ends during an ordinary load and not through a call on auth, yet
             // the copy has to go just the same.
             awaitTask(f.app.todos.load());
             EXPECT_FALSE(f.app.api.refreshToken().has_value());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.keepEarlierCopy();
        c.end(f);
        // Run before the check so that a write still pending from the ended session would bring
        // the file back and fail the test.
        f.cache.flush();
        EXPECT_FALSE(QFile::exists(f.cache.path()));
        EXPECT_FALSE(f.app.todos.showCached());
    }
}

TEST(OfflineSession, AnotherAccountSigningInNeverSeesTheCopy)
{
    Fixture f;
    f.keepEarlierCopy();
    // The answer names ana, while the copy on disk belongs to kim. It must be neither shown nor
    // left on disk once she is signed in.
    f.peer.enqueue("/api/auth/token/",
                   CannedResponse::json(200, R"({"access":"a2","refresh":"r2","user":{"id":4,"email":"ana@example.com","username":"ana"}})"));
    awaitTask(f.app.auth.login(QStringLiteral("ana"), QStringLiteral("pw")));
    EXPECT_FALSE(f.app.todos.showCached());
    EXPECT_FALSE(QFile::exists(f.cache.path()));
}

TEST(OfflineStore, AStoreWithoutALocalCopyNeverGoesOffline)
{
    Fixture f;
    f.app.todos.setCache(nullptr);
    f.down = true;
    awaitTask(f.app.todos.load());
    awaitTask(f.app.todos.load());
    EXPECT_FALSE(f.app.todos.offline());
    NewTodo todo;
    todo.title = QStringLiteral("Goes out and fails on its own");
    // NetworkError shows that the change really tried the connection; an offline refusal would
    // have raised the API exception with its fixed text.
    EXPECT_THROW(awaitTask(f.app.todos.addTodo(todo)), NetworkError);
}
