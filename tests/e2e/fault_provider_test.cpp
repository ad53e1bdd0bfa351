// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Every operation of the session and the task store, with one request harmed on its way
// through a fault-injecting proxy to a real orvel-server: the operation ends, in time, with
// the text the user is shown, its optimistic change put back and no request sent twice.
#include "config/app_config.h"
#include "services/error_text.h"
#include "services/share_service.h"
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace orvel;
using namespace orvel::test;
using namespace std::chrono_literals;

namespace {

const QDateTime kNow(QDate(2025, 3, 4), QTime(12, 0));
const QString kPassword = QStringLiteral("correct horse battery");
const QString kTimedOut = QStringLiteral("The server took too long to answer.");
const QString kExpired = QStringLiteral("Your session expired. Please log in again.");
// Short enough to keep the stalled cases quick, long enough for a loaded machine's answers.
constexpr auto kStallTimeout = 300ms;
constexpr auto kNormalTimeout = 10s;
// What a harmed call may take at most beyond the request timeout.
constexpr qint64 kSlackMs = 2500;

enum class Op { signIn, load, add, toggle, edit, remove, reschedule, attach, share, signOut };

// How the harmed request's operation is expected to end.
struct FaultCase {
    const char* name;
    Fault fault;
    std::optional<QString> text; // what the user is told; nothing when the call succeeds
    bool closedPort = false;     // nothing listens: the connection attempt itself is refused
    bool everyCall = false;      // every request is harmed, the token renewal included
    [[nodiscard]] bool stalls() const
    {
        return fault.kind == Fault::Kind::stallBeforeHeaders || fault.kind == Fault::Kind::stallMidBody;
    }
};

const FaultCase kFaults[] = {
    {"closedPort", Fault::pass(), networkFailureText, true},
    {"refuse", Fault::of(Fault::Kind::refuse), networkFailureText},
    {"resetMidBody", Fault::of(Fault::Kind::resetMidBody), networkFailureText},
    {"dropAnswer", Fault::of(Fault::Kind::dropAnswer), networkFailureText},
    {"stallBeforeHeaders", Fault::of(Fault::Kind::stallBeforeHeaders), kTimedOut},
    {"stallMidBody", Fault::of(Fault::Kind::stallMidBody), kTimedOut},
    {"status500Json", Fault::json(500, R"({"detail":"The service is down for maintenance."})"),
     QStringLiteral("The service is down for maintenance.")},
    {"status500Empty", Fault::answer(500), QStringLiteral("Something went wrong (HTTP 500).")},
    {"status502Html", Fault::html(502), networkFailureText},
    {"status503Json", Fault::json(503, R"({"detail":"Back in five minutes."})"), QStringLiteral("Back in five minutes.")},
    {"status503Empty", Fault::answer(503), QStringLiteral("Something went wrong (HTTP 503).")},
    {"status200Html", Fault::html(200), networkFailureText},
    {"truncate", Fault::of(Fault::Kind::truncate), networkFailureText},
    {"garble", Fault::of(Fault::Kind::garble), networkFailureText},
    {"unauthorized", Fault::answer(401), kExpired, false, true},
    {"slow", Fault::of(Fault::Kind::slow), std::nullopt},
};

struct Request {
    QByteArray method;
    QString path;
};

// The request an operation makes first, which the fault hits.
Request requestOf(Op op)
{
    switch (op) {
    case Op::signIn: return {"POST", QStringLiteral("/api/auth/token/")};
    case Op::load: return {"GET", QStringLiteral("/api/todos/")};
    case Op::add: return {"POST", QStringLiteral("/api/todos/")};
    case Op::toggle:
    case Op::edit:
    case Op::reschedule: return {"PATCH", QStringLiteral("/api/todos/\\d+/")};
    case Op::remove: return {"DELETE", QStringLiteral("/api/todos/\\d+/")};
    case Op::attach: return {"POST", QStringLiteral("/api/todos/\\d+/attachments/")};
    case Op::share: return {"POST", QStringLiteral("/api/shares/")};
    case Op::signOut: return {};
    }
    return {};
}

const char* nameOf(Op op)
{
    switch (op) {
    case Op::signIn: return "signIn";
    case Op::load: return "load";
    case Op::add: return "add";
    case Op::toggle: return "toggle";
    case Op::edit: return "edit";
    case Op::remove: return "delete";
    case Op::reschedule: return "reschedule";
    case Op::attach: return "attach";
    case Op::share: return "share";
    case Op::signOut: return "signOut";
    }
    return "?";
}

void PrintTo(const FaultCase& harm, std::ostream* out)
{
    *out << harm.name;
}

void PrintTo(Op op, std::ostream* out)
{
    *out << nameOf(op);
}

// Whether the transport sends the harmed request once more by itself: only a read, whose
// connection closed before any answer, goes again (changes go out once, whatever happens).
bool resentByTransport(Op op, const FaultCase& harm)
{
    return op == Op::load && (harm.fault.kind == Fault::Kind::refuse || harm.fault.kind == Fault::Kind::dropAnswer);
}

std::optional<QString> expectedText(Op op, const FaultCase& harm)
{
    // A deletion's answer has no body: there is nothing to cut.
    if (resentByTransport(op, harm) || (op == Op::remove && harm.fault.kind == Fault::Kind::truncate))
        return std::nullopt;
    return harm.text;
}

std::optional<Todo> findTodo(const QList<Todo>& todos, std::int64_t id)
{
    for (const Todo& todo : todos) {
        if (todo.id == id)
            return todo;
    }
    return std::nullopt;
}

class FaultScenario : public ::testing::TestWithParam<std::tuple<Op, FaultCase>> {
protected:
    static void SetUpTestSuite()
    {
        s_server = new ServerFixture({QStringLiteral("--access-ttl"), QStringLiteral("3600")});
        if (!s_server->started())
            return;
        AppState setup(s_server->baseUrl(), kNow);
        awaitTask(setup.auth.registerUser(QStringLiteral("faye@example.com"), QStringLiteral("faye"),
                                          QStringLiteral("Faye"), kPassword));
        s_access = setup.api.accessToken().value_or(QString());
        s_refresh = setup.api.refreshToken().value_or(QString());
    }

    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        if (!s_server->available())
            GTEST_SKIP() << s_server->error().toStdString();
        ASSERT_TRUE(s_server->started()) << s_server->error().toStdString();
        proxy = std::make_unique<FaultProxy>(s_server->baseUrl());
        proxy->setPace(64, 1);
        app = std::make_unique<AppState>(proxy->baseUrl(), kNow);
        direct = std::make_unique<AppState>(s_server->baseUrl(), kNow);
        // Scenarios that log out, or that renew through a refused call, end or rotate their
        // session at the service; they get one of their own so that the shared one stays valid.
        const auto& [op, harm] = GetParam();
        if (op == Op::signIn || op == Op::signOut || harm.name == std::string_view("unauthorized")) {
            awaitTask(direct->auth.login(QStringLiteral("faye"), kPassword));
            app->storeTokens(direct->api.accessToken().value_or(QString()),
                             direct->api.refreshToken().value_or(QString()));
        } else {
            app->storeTokens(s_access, s_refresh);
            direct->storeTokens(s_access, s_refresh);
            awaitTask(direct->api.loadTokens());
        }

        NewTodo todo;
        todo.title = QStringLiteral("File the tax return");
        task = awaitTask(TodoService(direct->api).createTodo(todo));
        awaitTask(app->auth.bootstrap());
        ASSERT_EQ(app->auth.status(), AuthStatus::authenticated);
        awaitTask(app->todos.load());
        ASSERT_TRUE(findTodo(app->todos.todos(), task.id).has_value());
    }

    void TearDown() override
    {
        AppConfig::setRequestTimeout(0ms);
        if (direct && task.id != 0) {
            try {
                awaitTask(TodoService(direct->api).deleteTodo(task.id));
            } catch (const std::exception&) {
                // Already gone: the scenario deleted it.
            }
        }
        app.reset();
        direct.reset();
        proxy.reset();
    }

    // Harms the operation's request as the case says, from now on.
    void arm(Op op, const FaultCase& harm)
    {
        proxy->clearRequests();
        AppConfig::setRequestTimeout(harm.stalls() ? kStallTimeout : kNormalTimeout);
        const Request request = requestOf(op);
        if (harm.closedPort)
            proxy->setRefusing(true);
        else if (harm.everyCall || op == Op::signOut)
            proxy->always(harm.fault);
        else
            proxy->on(request.method, request.path, harm.fault);
    }

    // Runs the call and gives the text its failure shows, or nothing when it succeeded.
    template<typename T>
    std::optional<QString> attempt(QCoro::Task<T>&& call)
    {
        try {
            awaitTask(std::move(call), 20s);
        } catch (...) {
            return failureMessage(std::current_exception());
        }
        return std::nullopt;
    }

    static inline ServerFixture* s_server = nullptr;
    static inline QString s_access;
    static inline QString s_refresh;
    std::unique_ptr<FaultProxy> proxy;
    std::unique_ptr<AppState> app;
    std::unique_ptr<AppState> direct; // the same account, straight to the service
    Todo task;
};

TEST_P(FaultScenario, EndsInItsTextWithNothingLostOrRepeated)
{
    const auto& [op, harm] = GetParam();
    const QList<Todo> before = app->todos.todos();
    if (op == Op::signIn)
        awaitTask(app->auth.logout());
    if (op == Op::load) {
        // Changed at the service since the last load, so that the answer carries the list for
        // the harm to cut (an unchanged list answers "not changed", without a body).
        TodoChanges rename;
        rename.title = QStringLiteral("File the tax return soon");
        static_cast<void>(awaitTask(TodoService(direct->api).updateTodo(task.id, rename)));
    }
    arm(op, harm);

    QElapsedTimer clock;
    clock.start();
    std::optional<QString> shown;
    switch (op) {
    case Op::signIn:
        shown = attempt(app->auth.login(QStringLiteral("faye"), kPassword));
        EXPECT_FALSE(app->auth.busy());
        EXPECT_EQ(app->auth.status(), shown ? AuthStatus::unauthenticated : AuthStatus::authenticated);
        break;
    case Op::load:
        shown = attempt(app->todos.load()); // never throws: the failure is its error
        EXPECT_EQ(shown, std::nullopt);
        shown = app->todos.error();
        EXPECT_FALSE(app->todos.loading());
        if (shown) {
            EXPECT_EQ(app->todos.todos(), before) << "a failed load keeps the list shown";
        }
        break;
    case Op::add: {
        NewTodo todo;
        todo.title = QStringLiteral("Buy stamps");
        shown = attempt(app->todos.addTodo(todo));
        if (shown) {
            EXPECT_EQ(app->todos.todos(), before) << "a failed creation changes nothing";
        }
        break;
    }
    case Op::toggle: {
        shown = attempt(app->todos.toggle(task));
        EXPECT_EQ(shown, std::nullopt) << "a tick never throws";
        const std::optional<Todo> after = findTodo(app->todos.todos(), task.id);
        ASSERT_TRUE(after.has_value());
        // A refused tick is put back without a word.
        EXPECT_EQ(after->completed, !expectedText(op, harm).has_value());
        break;
    }
    case Op::edit: {
        TodoChanges changes;
        changes.title = QStringLiteral("File the tax return by Friday");
        shown = attempt(app->todos.editTodo(task.id, changes));
        if (shown) {
            EXPECT_EQ(app->todos.todos(), before) << "a failed edit changes nothing";
        }
        break;
    }
    case Op::remove:
        shown = attempt(app->todos.deleteTodo(task.id));
        EXPECT_FALSE(findTodo(app->todos.todos(), task.id).has_value());
        break;
    case Op::reschedule:
        shown = attempt(app->todos.reschedule(task, QDateTime(QDate(2025, 3, 6), QTime(9, 5)), 30));
        if (shown) {
            EXPECT_EQ(app->todos.todos(), before) << "a failed move changes nothing";
        } else {
            EXPECT_EQ(findTodo(app->todos.todos(), task.id)->dueTimeLabel(), QStringLiteral("09:05"));
        }
        break;
    case Op::attach:
        shown = attempt(app->todos.attach(task.id, QStringLiteral("receipt.txt"), QByteArrayLiteral("paid 12.50")));
        if (shown) {
            EXPECT_EQ(app->todos.todos(), before);
        }
        break;
    case Op::share:
        shown = attempt(ShareService(app->api).invite(QStringLiteral("read"), std::nullopt,
                                                      QStringLiteral("friend@example.com"), task.id));
        break;
    case Op::signOut:
        shown = attempt(app->auth.logout());
        EXPECT_EQ(app->auth.status(), AuthStatus::unauthenticated);
        EXPECT_FALSE(app->secrets.contains(kAccessTokenKey));
        EXPECT_TRUE(proxy->requests().isEmpty()) << "signing out asks the service nothing";
        break;
    }
    const qint64 took = clock.elapsed();
    proxy->setRefusing(false);

    if (op == Op::signOut) {
        EXPECT_EQ(shown, std::nullopt);
        return;
    }
    if (op != Op::toggle) {
        EXPECT_EQ(shown, expectedText(op, harm));
    }
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(
        harm.stalls() ? kStallTimeout : kNormalTimeout);
    EXPECT_LT(took, limit.count() + kSlackMs) << "the operation outlived its request timeout";

    // The service got the harmed request at most once; only one that never reached it went out
    // again. A failed change runs no reload after it.
    const Request request = requestOf(op);
    const int sends = resentByTransport(op, harm) ? 2 : 1;
    EXPECT_LE(proxy->forwarded(request.method, request.path), sends) << "the service got the request twice";
    if (!harm.closedPort) {
        EXPECT_EQ(proxy->count(request.method, request.path), sends) << "the request was sent again unasked";
    }
    const bool reloads = op == Op::add || op == Op::edit || op == Op::reschedule || op == Op::attach;
    if (reloads && shown) {
        EXPECT_EQ(proxy->count("GET", QStringLiteral("/api/todos/")), 0) << "a failed change reloaded";
    }
    if (harm.everyCall && op != Op::signIn) {
        // The one renewal failed too, which signs the device out of the service.
        // (The three requests of a load each renew on their own.)
        const int renewals = proxy->count("POST", QStringLiteral("/api/auth/token/refresh/"));
        EXPECT_GE(renewals, 1);
        EXPECT_LE(renewals, op == Op::load ? 3 : 1);
        EXPECT_FALSE(app->secrets.contains(kRefreshTokenKey));
    }
}

std::string caseName(const ::testing::TestParamInfo<FaultScenario::ParamType>& info)
{
    return std::string(nameOf(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FaultScenario,
                         ::testing::Combine(::testing::Values(Op::signIn, Op::load, Op::add, Op::toggle, Op::edit, Op::remove,
                                                              Op::reschedule, Op::attach, Op::share, Op::signOut),
                                            ::testing::ValuesIn(kFaults)),
                         caseName);

} // namespace

namespace {

// One request in three harmed at random (a fixed seed) while a user adds, ticks, edits and
// deletes: every operation ends in time with success or a known text, and once the service
// answers again one load shows exactly what the service holds.
TEST(FaultChaos, TheStoreSettlesOnWhatTheServiceHolds)
{
    ServerFixture server;
    if (!server.available()) {
        GTEST_SKIP() << server.error().toStdString();
    }
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    FaultProxy proxy(server.baseUrl());
    AppState app(proxy.baseUrl(), kNow);
    awaitTask(app.auth.registerUser(QStringLiteral("max@example.com"), QStringLiteral("max"), QStringLiteral("Max"),
                                    kPassword));
    AppConfig::setRequestTimeout(kStallTimeout);
    const auto restore = qScopeGuard([] { AppConfig::setRequestTimeout(0ms); });
    proxy.atRandom(17, 0.35,
                   {Fault::of(Fault::Kind::refuse), Fault::of(Fault::Kind::resetMidBody),
                    Fault::of(Fault::Kind::dropAnswer), Fault::of(Fault::Kind::stallBeforeHeaders),
                    Fault::of(Fault::Kind::truncate), Fault::of(Fault::Kind::garble), Fault::html(502),
                    Fault::json(503, R"({"detail":"Back in five minutes."})"), Fault::of(Fault::Kind::slow)});
    const QStringList known{networkFailureText, kTimedOut, QStringLiteral("Back in five minutes.")};
    auto check = [&](std::exception_ptr failure) {
        if (failure) {
            EXPECT_TRUE(known.contains(failureMessage(failure))) << failureMessage(failure).toStdString();
        }
    };
    auto run = [&](auto&& call) {
        try {
            awaitTask(std::move(call), 20s);
        } catch (...) {
            check(std::current_exception());
        }
    };

    for (int round = 0; round < 8; ++round) {
        NewTodo todo;
        todo.title = QStringLiteral("Chore %1").arg(round);
        run(app.todos.addTodo(todo));
        run(app.todos.load());
        if (app.todos.error()) {
            EXPECT_TRUE(known.contains(*app.todos.error())) << app.todos.error()->toStdString();
        }
        const QList<Todo> shown = app.todos.todos();
        if (shown.isEmpty())
            continue;
        run(app.todos.toggle(shown.front()));
        TodoChanges rename;
        rename.title = QStringLiteral("Chore %1, renamed").arg(round);
        run(app.todos.editTodo(shown.back().id, rename));
        if (round % 3 == 2)
            run(app.todos.deleteTodo(shown.front().id));
    }

    proxy.clear();
    AppConfig::setRequestTimeout(kNormalTimeout);
    awaitTask(app.todos.load());
    ASSERT_EQ(app.todos.error(), std::nullopt);
    EXPECT_EQ(app.todos.todos(), awaitTask(TodoService(app.api).fetchTodos()));
    // Each creation went out once, whatever happened to it.
    EXPECT_EQ(proxy.count("POST", QStringLiteral("/api/todos/")), 8);
}

} // namespace
