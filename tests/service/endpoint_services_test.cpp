// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/record_error.h"
#include "platform/memory_secure_store.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "services/share_service.h"
#include "services/todo_service.h"
#include "support/api_failure.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/scripted_peer.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <QSignalSpy>

#include <QNetworkAccessManager>

#include <functional>

using namespace orvel;
using namespace orvel::test;

namespace {

const QByteArray kTodo = R"({"id":5,"title":"Pay rent"})";
const QByteArray kGroup = R"({"id":7,"name":"Home"})";
const QByteArray kShare = R"({"id":3,"email":"ana@example.com"})";
const QByteArray kLink = R"({"id":4,"url":"https://t.example/p/abc"})";
// Holds both tokens and a user with an id, which is what sign-in needs to succeed; the tests
// further down take one of these parts away at a time.
const QByteArray kSignedIn = R"({"access":"acc-1","refresh":"ref-1","user":{"id":1,"name":"Kim"}})";

// The services sit in one bundle so that a table row can be a lambda without captures that
// receives them as its argument.
struct Services {
    AuthService auth;
    TodoService todos;
    ShareService shares;
};

// GoogleTest builds a new fixture for each test, so tokens and queued answers do not leak between
// tests. They do carry over between the passes of a loop inside one test.
class EndpointTest : public ::testing::Test {
protected:
    EndpointTest()
    {
        // The token has to be in the store before loadTokens reads it. No refresh token is seeded,
        // which lets a later test check that none was written.
        store.setValue(kAccessTokenKey, QStringLiteral("acc-0"));
        awaitTask(client.loadTokens());
    }

    // Declaration order matters here: the client takes http, the store and the peer's address in
    // its initializer, so those three must be constructed first. Destruction runs in reverse,
    // services first.
    QNetworkAccessManager http;
    MemorySecureStore store;
    ScriptedPeer peer;
    ApiClient client{http, store, peer.baseUrl()};
    Services services{AuthService(client), TodoService(client), ShareService(client)};
};

// 09:30 on a summer day in Berlin (two hours ahead of UTC).
QDateTime berlinSummerMorning()
{
    // Without a zone argument QDateTime means local time, so the instant depends on the TZ of the
    // test process. In Berlin 09:30 is 07:30 UTC, the value the reminder row expects.
    return QDateTime(QDate(2024, 5, 31), QTime(9, 30));
}

// One row per call. A change to a key, its position in the body or the way a missing value is
// written shows up here as a byte difference.
TEST_F(EndpointTest, EveryCallSendsItsMethodPathAndBodyBytes)
{
    // 7200 seconds are the two hours of summer time. In another zone the reminder row would fail
    // with a puzzling timestamp, so the test stops here with the reason instead.
    ASSERT_EQ(berlinSummerMorning().offsetFromUtc(), 7200) << "the tests run with TZ=Europe/Berlin";
    using Call = std::function<QCoro::Task<>(Services&)>;
    // One call with the answer it gets and the request it must produce. An empty answer makes the
    // loop send a 204.
    struct Case {
        const char* name;
        Call call;
        QByteArray answer;
        QByteArray method;
        QByteArray target;
        QByteArray body; // exact bytes; empty: no body at all
        // Defaults to true, so rows leave it out unless the call must go without an Authorization
        // header, as login and register do even though a token is loaded.
        bool bearer = true;
    };
    const Case cases[] = {
        {"login", [](Services& s) -> QCoro::Task<> { co_await s.auth.login(QStringLiteral("kim"), QStringLiteral("pw")); },
         kSignedIn, "POST", "/api/auth/token/", R"({"email":"kim","password":"pw"})", false},
        {"register",
         [](Services& s) -> QCoro::Task<> {
             // The arguments run email, name, password, username, while the body runs email,
             // username, name, password. All are strings, so the compiler would not notice a swap;
             // the distinct values here do.
             co_await s.auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("Kim Lee"),
                                          QStringLiteral("pw"), QStringLiteral("kim"));
         },
         kSignedIn, "POST", "/api/auth/register/",
         R"({"email":"kim@example.com","username":"kim","name":"Kim Lee","password":"pw"})", false},
        {"me", [](Services& s) -> QCoro::Task<> { co_await s.auth.me(); }, R"({"id":1})", "GET", "/api/auth/me/", ""},
        {"profile, first day only",
         [](Services& s) -> QCoro::Task<> { co_await s.auth.updateProfile({.weekStartsOn = 7}); }, R"({"id":1})",
         "PATCH", "/api/auth/me/", R"({"week_starts_on":6})"},
        {"profile, everything",
         [](Services& s) -> QCoro::Task<> {
             // The first day counts from 1 in the app and from 0 on the wire: 1 is sent as 0 here,
             // and 7 as 6 in the row above. That row also shows that unset fields stay out of the
             // body.
             co_await s.auth.updateProfile({.email = QStringLiteral("k@example.com"), .name = QStringLiteral("Kim"),
                                            .showWeekend = true, .username = QStringLiteral("kim"),
                                            .weekStartsOn = 1});
         },
         R"({"id":1})", "PATCH", "/api/auth/me/",
         R"({"name":"Kim","username":"kim","email":"k@example.com","week_starts_on":0,"show_weekend":true})"},
        {"all tasks", [](Services& s) -> QCoro::Task<> { co_await s.todos.fetchTodos(); }, "[]", "GET", "/api/todos/",
         ""},
        {"tasks of a group", [](Services& s) -> QCoro::Task<> { co_await s.todos.fetchTodos(12); }, "[]", "GET",
         "/api/todos/?category=12", ""},
        {"groups", [](Services& s) -> QCoro::Task<> { co_await s.todos.fetchCategories(); }, "[]", "GET",
         "/api/categories/", ""},
        {"events",
         [](Services& s) -> QCoro::Task<> { co_await s.todos.fetchEvents(QDate(2025, 1, 5), QDate(2025, 2, 19)); },
         R"({"events":[]})", "GET", "/api/calendar-events/?from=2025-01-05&to=2025-02-19", ""},
        {"top-level group",
         [](Services& s) -> QCoro::Task<> {
             // The colour comes before the name in the arguments. A missing parent is sent as an
             // explicit null, not left out.
             co_await s.todos.createCategory(QStringLiteral("#ff0000"), QStringLiteral("Work"), std::nullopt);
         },
         kGroup, "POST", "/api/categories/", R"({"name":"Work","color":"#ff0000","parent":null})"},
        {"nested group",
         [](Services& s) -> QCoro::Task<> {
             // Same call with a parent id, which goes out as a plain number.
             co_await s.todos.createCategory(QStringLiteral("#00ff00"), QStringLiteral("Garden"), 7);
         },
         kGroup, "POST", "/api/categories/", R"({"name":"Garden","color":"#00ff00","parent":7})"},
        {"new task, everything",
         [](Services& s) -> QCoro::Task<> {
             // Built outside the co_await: g++ 12 destroys some temporaries of a co_await
             // expression twice.
             const NewTodo todo{.title = QStringLiteral("Pay rent"), .notes = QStringLiteral("by transfer"),
                                .categoryId = 7, .priority = 3, .dueDate = QDate(2025, 3, 1),
                                .dueTime = QStringLiteral("09:30"), .estimatedMinutes = 45, .autoComplete = true,
                                .reminderTimes = {berlinSummerMorning()}};
             // With everything set, the due time stays the local text "09:30" while the reminder
             // is converted to UTC with milliseconds. The next row sets just a title and shows the
             // defaults: priority 2, and null or empty values written out, unlike an update, which
             // drops unset fields.
             co_await s.todos.createTodo(todo);
         },
         kTodo, "POST", "/api/todos/",
         R"({"title":"Pay rent","notes":"by transfer","category":7,"priority":3,"due_date":"2025-03-01",)"
         R"("due_time":"09:30","estimated_minutes":45,"auto_complete":true,"reminder_times":["2024-05-31T07:30:00.000Z"]})"},
        {"new task, nothing optional",
         [](Services& s) -> QCoro::Task<> { co_await s.todos.createTodo({.title = QStringLiteral("Call Ana")}); },
         kTodo, "POST", "/api/todos/",
         R"({"title":"Call Ana","notes":"","category":null,"priority":2,"due_date":null,"due_time":null,)"
         R"("estimated_minutes":null,"auto_complete":false,"reminder_times":[]})"},
        {"tick", [](Services& s) -> QCoro::Task<> { co_await s.todos.updateTodo(5, {.completed = true}); }, kTodo,
         "PATCH", "/api/todos/5/", R"({"completed":true})"},
        {"clear flags win over values",
         [](Services& s) -> QCoro::Task<> {
             // Each clear flag is paired with a value that contradicts it. Category 7 with
             // clearCategory gives "category":null, so a flag turns into null whatever the value
             // says.
             co_await s.todos.updateTodo(5, {.categoryId = 7, .clearCategory = true, .dueDate = QDate(2025, 3, 1),
                                             .clearDueDate = true, .dueTime = QStringLiteral("10:00"),
                                             .clearDueTime = true, .estimatedMinutes = 30, .clearEstimate = true});
         },
         kTodo, "PATCH", "/api/todos/5/",
         R"({"category":null,"due_date":null,"due_time":null,"estimated_minutes":null})"},
        {"every change in order",
         [](Services& s) -> QCoro::Task<> {
             // Zero, false and an empty list are real changes and must be sent. An update that
             // tested values for truth instead of presence would lose the estimate of 0, both
             // flags and the emptied reminders.
             co_await s.todos.updateTodo(5, {.title = QStringLiteral("T"), .notes = QStringLiteral("N"),
                                             .categoryId = 4, .priority = 1, .dueDate = QDate(2025, 12, 24),
                                             .dueTime = QStringLiteral("18:05"), .estimatedMinutes = 0,
                                             .autoComplete = false, .completed = false,
                                             .reminderTimes = QList<QDateTime>{}});
         },
         kTodo, "PATCH", "/api/todos/5/",
         R"({"title":"T","notes":"N","category":4,"priority":1,"due_date":"2025-12-24","due_time":"18:05",)"
         R"("estimated_minutes":0,"auto_complete":false,"completed":false,"reminder_times":[]})"},
        {"delete task", [](Services& s) -> QCoro::Task<> { co_await s.todos.deleteTodo(5); }, "", "DELETE",
         "/api/todos/5/", ""},
        {"remove attachment", [](Services& s) -> QCoro::Task<> { co_await s.todos.removeAttachment(9); }, "",
         "DELETE", "/api/attachments/9/", ""},
        {"invite to a task",
         [](Services& s) -> QCoro::Task<> {
             // The arguments are access, group id, email, task id. Without a group the body names
             // the task.
             co_await s.shares.invite(QStringLiteral("write"), std::nullopt, QStringLiteral("ana@example.com"), 5);
         },
         kShare, "POST", "/api/shares/", R"({"email":"ana@example.com","access":"write","todo":5})"},
        {"invite: the group wins",
         [](Services& s) -> QCoro::Task<> {
             co_await s.shares.invite(QStringLiteral("read"), 7, QStringLiteral("ana@example.com"), 5);
         },
         kShare, "POST", "/api/shares/", R"({"email":"ana@example.com","access":"read","category":7})"},
        {"set access", [](Services& s) -> QCoro::Task<> { co_await s.shares.setAccess(3, QStringLiteral("read")); },
         kShare, "PATCH", "/api/shares/3/", R"({"access":"read"})"},
        {"revoke", [](Services& s) -> QCoro::Task<> { co_await s.shares.revoke(3); }, "", "DELETE", "/api/shares/3/",
         ""},
        {"publish a task", [](Services& s) -> QCoro::Task<> { co_await s.shares.publish(std::nullopt, 5); }, kLink,
         "POST", "/api/public-links/", R"({"todo":5})"},
        {"publish: the group wins", [](Services& s) -> QCoro::Task<> { co_await s.shares.publish(7, 5); }, kLink,
         "POST", "/api/public-links/", R"({"category":7})"},
        {"show completed", [](Services& s) -> QCoro::Task<> { co_await s.shares.setShowCompleted(4, false); }, kLink,
         "PATCH", "/api/public-links/4/", R"({"show_completed":false})"},
        {"rotate", [](Services& s) -> QCoro::Task<> { co_await s.shares.rotate(4); }, kLink, "POST",
         "/api/public-links/4/rotate/", ""},
        {"unpublish", [](Services& s) -> QCoro::Task<> { co_await s.shares.unpublish(4); }, "", "DELETE",
         "/api/public-links/4/", ""},
        {"invitations", [](Services& s) -> QCoro::Task<> { co_await s.shares.fetchInvitations(); }, "[]", "GET",
         "/api/invitations/", ""},
        {"accept", [](Services& s) -> QCoro::Task<> { co_await s.shares.acceptInvitation(8); }, "", "POST",
         "/api/invitations/8/accept/", ""},
        {"decline", [](Services& s) -> QCoro::Task<> { co_await s.shares.declineInvitation(8); }, "", "POST",
         "/api/invitations/8/decline/", ""},
    };
    // The rows share one peer and one store, so each pass first undoes what the previous one left
    // behind.
    for (const Case& c : cases) {
        // Adds the row's name to any failure below, since the line number is the same for all
        // rows.
        SCOPED_TRACE(c.name);
        peer.clearRequests();
        // The login and register rows replace the token with acc-1. Writing acc-0 back and loading
        // it gives each row the same signed-in start, so a missing header is the call's own
        // choice.
        store.setValue(kAccessTokenKey, QStringLiteral("acc-0"));
        awaitTask(client.loadTokens());
        // Chooses by the row: "" for a delete becomes a 204 without a body, while "[]" for a list
        // becomes a 200 with JSON.
        peer.enqueue(c.answer.isEmpty() ? CannedResponse::empty(204) : CannedResponse::json(200, c.answer));

        awaitTask(c.call(services));

        // An ASSERT, because front() below needs an element. It also catches a call that sends a
        // second request.
        ASSERT_EQ(peer.requests().size(), 1);
        const RecordedRequest& request = peer.requests().front();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        // Compares bytes, not parsed JSON, so key order and spacing count. An empty expected body
        // means nothing was sent.
        EXPECT_EQ(request.body, c.body);
        // Expected for calls without a body too, such as the GET and DELETE rows.
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.hasHeader("Authorization"), c.bearer);
    }
}

// The fixture starts with acc-0, so finding acc-1 proves that the old token was replaced.
TEST_F(EndpointTest, SignInStoresBothTokensAndReturnsTheUser)
{
    peer.enqueue(CannedResponse::json(200, kSignedIn));

    const User user = awaitTask(services.auth.login(QStringLiteral("kim"), QStringLiteral("pw")));

    EXPECT_EQ(user.name, QStringLiteral("Kim"));
    EXPECT_EQ(store.value(kAccessTokenKey), QStringLiteral("acc-1"));
    EXPECT_EQ(store.value(kRefreshTokenKey), QStringLiteral("ref-1"));
    // The client keeps its own copy beside the store; both must change, or the next request would
    // still carry acc-0.
    EXPECT_EQ(client.accessToken(), QStringLiteral("acc-1"));
}

TEST_F(EndpointTest, SignInKeepsTheTokensWhenTheUserIsUnreadable)
{
    // The first answer has no user at all, the second a user without an id. Both carry the two
    // tokens.
    for (const QByteArray& answer : {QByteArray(R"({"access":"acc-1","refresh":"ref-1"})"),
                                    QByteArray(R"({"access":"acc-1","refresh":"ref-1","user":{"name":"no id"}})")}) {
        SCOPED_TRACE(answer.toStdString());
        peer.enqueue(CannedResponse::json(201, answer));

        // The error must come after the tokens are saved: the account exists by then, and the
        // session stays usable although its user could not be read.
        EXPECT_THROW(awaitTask(services.auth.registerUser(QStringLiteral("k@example.com"), QStringLiteral("Kim"),
                                                         QStringLiteral("pw"), QStringLiteral("kim"))),
                     RecordError);

        EXPECT_EQ(store.value(kAccessTokenKey), QStringLiteral("acc-1"));
        EXPECT_EQ(store.value(kRefreshTokenKey), QStringLiteral("ref-1"));
    }
}

TEST_F(EndpointTest, SignInWithoutBothTokensStoresNothing)
{
    // The access token is there but the refresh token is missing.
    peer.enqueue(CannedResponse::json(200, R"({"access":"acc-1","user":{"id":1}})"));

    EXPECT_THROW(awaitTask(services.auth.login(QStringLiteral("kim"), QStringLiteral("pw"))), RecordError);

    // Still the seeded value, so the answer is checked for both tokens before either is written.
    // Saving them one by one would leave acc-1 here without a matching refresh token.
    EXPECT_EQ(store.value(kAccessTokenKey), QStringLiteral("acc-0"));
    EXPECT_FALSE(store.contains(kRefreshTokenKey));
}

TEST_F(EndpointTest, LogoutAsksTheServiceToEndTheSessionAndForgetsTheTokensWhateverItAnswers)
{
    struct Case {
        const char* what;
        CannedResponse answer;
    };
    const Case cases[] = {
        {"ended", CannedResponse::empty(204)},
        {"a service without the route", CannedResponse::json(404, R"({"detail":"Not found."})")},
        {"a service that refuses the method", CannedResponse::json(405, R"({"detail":"Method not allowed."})")},
        {"a dropped connection", CannedResponse::closeConnection()},
    };
    for (const auto& c : cases) {
        // The previous pass ended with a logout that emptied the store, so both tokens are put
        // back and loaded again.
        store.setValue(kAccessTokenKey, QStringLiteral("acc-0"));
        store.setValue(kRefreshTokenKey, QStringLiteral("ref-0"));
        awaitTask(client.loadTokens());
        peer.clearRequests();
        peer.enqueue(c.answer);
        // Created before the logout, since a signal emitted earlier than the spy would go
        // unnoticed.
        QSignalSpy arrived(&peer, &ScriptedPeer::requestReceived);

        EXPECT_NO_THROW(awaitTask(services.auth.logout())) << c.what;

        EXPECT_FALSE(store.contains(kAccessTokenKey)) << c.what;
        EXPECT_FALSE(store.contains(kRefreshTokenKey)) << c.what;
        EXPECT_FALSE(client.refreshToken().has_value()) << c.what;
        // Logout can return before its request reaches the peer. If nothing is recorded yet, this
        // waits up to five seconds for the arrival; front() is read after that.
        ASSERT_TRUE(!peer.requests().isEmpty() || arrived.wait(5000)) << c.what;
        const RecordedRequest& request = peer.requests().front();
        EXPECT_EQ(request.method, "POST") << c.what;
        EXPECT_EQ(request.target, "/api/auth/logout/") << c.what;
        EXPECT_EQ(request.body, QByteArrayLiteral(R"({"refresh":"ref-0"})"))
            << c.what;
        // The refresh token is the whole credential; no access token rides along.
        EXPECT_TRUE(request.header("Authorization").isEmpty()) << c.what;
    }
}

TEST_F(EndpointTest, LogoutNeitherWaitsForNorNeedsAServiceOutOfReach)
{
    // Port 0 lets the system pick a free port. Closing the server again leaves an address where
    // nothing listens.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Must be read while the server is listening, as serverPort() gives 0 after close().
    const QString nobody = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    ApiClient unreachable(http, store, nobody);
    AuthService auth(unreachable);
    store.setValue(kRefreshTokenKey, QStringLiteral("ref-0"));
    awaitTask(unreachable.loadTokens());
    EXPECT_NO_THROW(awaitTask(auth.logout()));
    EXPECT_FALSE(store.contains(kRefreshTokenKey));

    // A service that never answers does not hold logging out up either.
    peer.hold();
    store.setValue(kRefreshTokenKey, QStringLiteral("ref-1"));
    awaitTask(client.loadTokens());
    // The limit of two seconds is the actual check: the peer is on hold, so a logout that waited
    // for the answer would run into it.
    awaitTask(services.auth.logout(), std::chrono::seconds(2));
    EXPECT_FALSE(store.contains(kRefreshTokenKey));
    peer.release();

    // Without a refresh token there is no session to end and nothing is sent.
    peer.clearRequests();
    // The logout above already removed ref-1, and the cleared request list means that anything
    // recorded now comes from this call.
    awaitTask(services.auth.logout());
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(EndpointTest, ListsComeBackAsRecordsInTheOrderSent)
{
    // The ids arrive as 2, 1, so a service that sorted its records would fail the checks below.
    peer.enqueue(CannedResponse::json(200, R"([{"id":2,"title":"b"},{"id":1,"title":"a"}])"));
    // A null list and, in the next answer, a missing one both read as no events. A value of
    // another type is an error, as a later test shows.
    peer.enqueue(CannedResponse::json(200, R"({"events":null})"));
    peer.enqueue(CannedResponse::json(200, R"({})"));
    peer.enqueue(CannedResponse::json(
        200, R"({"events":[{"id":1,"summary":"Dentist","starts_at":"2025-01-05T10:00:00Z","ends_at":"2025-01-05T11:00:00Z"}]})"));

    // The calls must follow the order of the queued answers: tasks first, then the null, missing
    // and filled event lists.
    const QList<Todo> todos = awaitTask(services.todos.fetchTodos());
    const QDate from(2025, 1, 5);
    const QDate to(2025, 2, 19);
    const QList<CalendarEvent> nullEvents = awaitTask(services.todos.fetchEvents(from, to));
    const QList<CalendarEvent> missingEvents = awaitTask(services.todos.fetchEvents(from, to));
    const QList<CalendarEvent> events = awaitTask(services.todos.fetchEvents(from, to));

    ASSERT_EQ(todos.size(), 2);
    EXPECT_EQ(todos[0].id, 2);
    EXPECT_EQ(todos[1].title, QStringLiteral("a"));
    EXPECT_TRUE(nullEvents.isEmpty());
    EXPECT_TRUE(missingEvents.isEmpty());
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].summary, QStringLiteral("Dentist"));
}

TEST_F(EndpointTest, AnUnreadableRecordIsLeftOutOfItsListNotTheWholeList)
{
    // An end in a year no date can hold, as an absurd DURATION once gave.
    peer.enqueue(CannedResponse::json(200, R"({"events":[
        {"id":1,"summary":"Dentist","starts_at":"2025-01-05T10:00:00Z","ends_at":"2025-01-05T11:00:00Z"},
        {"id":2,"summary":"Endless","starts_at":"2025-01-05T12:00:00Z","ends_at":"3507977-08-12T09:00:00Z"},
        {"id":3,"summary":"Lunch","starts_at":"2025-01-06T12:00:00Z","ends_at":"2025-01-06T13:00:00Z"}]})"));
    // The middle id is a string, which makes that record unreadable while its neighbours stay
    // good.
    peer.enqueue(CannedResponse::json(200, R"([{"id":1,"title":"a"},{"id":"two","title":"b"},{"id":3,"title":"c"}])"));

    const QList<CalendarEvent> events = awaitTask(services.todos.fetchEvents(QDate(2025, 1, 5), QDate(2025, 1, 6)));
    const QList<Todo> todos = awaitTask(services.todos.fetchTodos());

    // Two of three remain. The bad record sits in the middle, so reading that stopped at it would
    // lose Lunch and give one.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].summary, QStringLiteral("Dentist"));
    EXPECT_EQ(events[1].summary, QStringLiteral("Lunch"));
    ASSERT_EQ(todos.size(), 2);
    EXPECT_EQ(todos[1].id, 3);
}

TEST_F(EndpointTest, AnswersOfTheWrongShapeAreRecordErrorsNotApiExceptions)
{
    using Call = std::function<QCoro::Task<>(Services&)>;
    const std::pair<const char*, Call> calls[] = {
        {"tasks", [](Services& s) -> QCoro::Task<> { co_await s.todos.fetchTodos(); }},
        {"groups", [](Services& s) -> QCoro::Task<> { co_await s.todos.fetchCategories(); }},
        {"invitations", [](Services& s) -> QCoro::Task<> { co_await s.shares.fetchInvitations(); }},
        {"events", [](Services& s) -> QCoro::Task<> { co_await s.todos.fetchEvents(QDate(2025, 1, 1), QDate(2025, 1, 2)); }},
        {"sharing", [](Services& s) -> QCoro::Task<> { co_await s.shares.fetch(std::nullopt, 5); }},
        {"one task", [](Services& s) -> QCoro::Task<> { co_await s.todos.updateTodo(5, {.completed = true}); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // A handler suits this better than a queue, because fetching sharing info sends two
        // requests and others send one.
        peer.setHandler([](const RecordedRequest& request) {
            // Where a list is expected an object comes, and the other way round.
            if (request.path() == "/api/calendar-events/")
                return CannedResponse::json(200, R"({"events":{"id":1}})");
            // The update expects a single task and gets a list.
            if (request.method == "PATCH")
                return CannedResponse::json(200, "[]");
            return CannedResponse::json(200, R"({"results":[]})");
        });

        EXPECT_THROW(awaitTask(call(services)), RecordError);
    }
}

TEST_F(EndpointTest, SharingInfoAsksForSharesAndLinksOfOneTarget)
{
    // The shares and links requests go out together, so their arrival order is not fixed. Queueing
    // by path gives each its own answer; under one path the answers are used in turn, first for
    // the group, then for the task.
    peer.enqueue("/api/shares/", CannedResponse::json(200, "[" + kShare + "]"));
    peer.enqueue("/api/public-links/", CannedResponse::json(200, R"([{"id":4},{"id":6}])"));
    peer.enqueue("/api/shares/", CannedResponse::json(200, "[]"));
    peer.enqueue("/api/public-links/", CannedResponse::json(200, "[]"));

    // Both ids are given, and the group wins as it does for invite and publish: the targets below
    // carry category=7.
    const SharingInfo group = awaitTask(services.shares.fetch(7, 5));
    const SharingInfo task = awaitTask(services.shares.fetch(std::nullopt, 5));

    ASSERT_EQ(group.shares.size(), 1);
    EXPECT_EQ(group.shares[0].email, QStringLiteral("ana@example.com"));
    ASSERT_TRUE(group.link);
    // The service may list several links, here 4 and 6; the first is taken. An empty list gives no
    // link.
    EXPECT_EQ(group.link->id, 4);
    EXPECT_TRUE(task.shares.isEmpty());
    EXPECT_FALSE(task.link);
    QList<QByteArray> targets;
    for (const RecordedRequest& request : peer.requests())
        targets.append(request.target);
    // Sorted because the order of arrival may vary between runs.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (QList<QByteArray>{"/api/public-links/?category=7", "/api/public-links/?todo=5",
                                          "/api/shares/?category=7", "/api/shares/?todo=5"}));
}

TEST_F(EndpointTest, SharingInfoFailsWhenEitherRequestFails)
{
    for (const QByteArray& failing : {QByteArray("/api/shares/"), QByteArray("/api/public-links/")}) {
        SCOPED_TRACE(failing.toStdString());
        peer.clearRequests();
        // Captures the path by value, since the peer keeps the handler after the loop variable is
        // gone.
        peer.setHandler([failing](const RecordedRequest& request) {
            if (request.path() == failing)
                return CannedResponse::json(403, R"({"detail":"You do not own this task."})");
            return CannedResponse::json(200, "[]");
        });

        // The text comes from the "detail" field of the 403 answer, whichever of the two requests
        // failed.
        EXPECT_EQ(apiExceptionMessage(services.shares.fetch(std::nullopt, 5)),
                  QStringLiteral("You do not own this task."));
        // Both went out together: a failure of the first did not hold back the second.
        EXPECT_EQ(peer.requests().size(), 2);
    }
}

TEST_F(EndpointTest, DownloadFetchesTheAttachmentUrlAsItIs)
{
    // Queued under the bare path although the request carries a query, which is not part of the
    // match.
    peer.enqueue("/media/attachments/9/scan.pdf", CannedResponse::raw(200, "application/pdf", "PDF-BYTES"));
    Attachment attachment;
    attachment.url = peer.baseUrl() + QStringLiteral("/media/attachments/9/scan.pdf?v=2");

    EXPECT_EQ(awaitTask(services.todos.downloadAttachment(attachment)), "PDF-BYTES");

    // The query survives, so the URL is requested as the record gives it and not rebuilt from an
    // id.
    EXPECT_EQ(peer.requests().front().target, "/media/attachments/9/scan.pdf?v=2");
}

TEST_F(EndpointTest, AttachUploadsToTheTaskAndReadsTheAttachment)
{
    peer.enqueue(CannedResponse::json(201, R"({"id":9,"name":"scan.pdf","url":"https://t.example/a/9"})"));

    const Attachment attachment = awaitTask(services.todos.attach(5, "bytes", QStringLiteral("scan.pdf")));

    EXPECT_EQ(attachment.name, QStringLiteral("scan.pdf"));
    EXPECT_EQ(peer.requests().front().target, "/api/todos/5/attachments/");
    // Looks for a fragment because the upload wraps the file in a multipart body, whose boundary
    // text is not fixed by the test.
    EXPECT_TRUE(peer.requests().front().body.contains("filename=\"scan.pdf\""));
}

} // namespace
