// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The list screen and the task editor over a fault-injecting proxy to a real orvel-server:
// what the user sees when a tick, a poll or a save is harmed, and that nothing typed is lost.
#include "config/app_config.h"
#include "screens/navigation.h"
#include "screens/page_stack.h"
#include "screens/todo_editor.h"
#include "screens/todo_list_screen.h"
#include "services/error_text.h"
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"
#include "theme/motion.h"
#include "ui/button.h"
#include "ui/text_area.h"
#include "ui/text_field.h"
#include "widgets/todo_list_view.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <memory>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::Fault;

// Runs three user actions, a tick, a poll and an editor save, once for each entry in kFaults. The
// suite shares one server and one registered account, whose tokens are kept in statics; each test
// builds its own proxy and AppState and signs in with those tokens. Sign-in and the adding of the
// task already pass through the proxy, so a test arms its fault only after SetUp, and for the list
// after openList. Teardown lifts the fault, deletes the task and then takes down window, state and
// proxy in that order.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));
const QString kPassword = QStringLiteral("correct horse battery");

struct ScreenFault {
    const char* name;
    Fault fault;
    QString text;
    // SetUp asks this to pick the timeout: a stalled request ends only when the client gives up,
    // so that case needs a short one.
    [[nodiscard]] bool stalls() const { return fault.kind == Fault::Kind::stallBeforeHeaders; }
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ScreenFault& harm, std::ostream* out)
{
    *out << harm.name;
}

// The text is what the user should read. A dropped or garbled answer gives the general network
// message, a stall gives the timeout message, and a 503 with a JSON body shows the server's own
// detail.
const ScreenFault kFaults[] = {
    {"dropAnswer", Fault::of(Fault::Kind::dropAnswer), networkFailureText},
    {"stallBeforeHeaders", Fault::of(Fault::Kind::stallBeforeHeaders),
     QStringLiteral("The server took too long to answer.")},
    {"status503Json", Fault::json(503, R"({"detail":"Back in five minutes."})"), QStringLiteral("Back in five minutes.")},
    {"garble", Fault::of(Fault::Kind::garble), networkFailureText},
};

class ScreensUnderFaults : public test::WindowTest, public ::testing::WithParamInterface<ScreenFault> {
protected:
    static void SetUpTestSuite()
    {
        s_server = new test::ServerFixture({QStringLiteral("--access-ttl"), QStringLiteral("3600")});
        // Without a server the tokens stay empty; SetUp looks at the server before it uses them.
        if (!s_server->started())
            return;
        // Registration talks to the server directly, with no proxy between. This state ends with
        // the function, so the tokens are copied out for the tests.
        test::AppState setup(s_server->baseUrl(), kNow);
        awaitTask(setup.auth.registerUser(QStringLiteral("noor@example.com"), QStringLiteral("noor"),
                                          QStringLiteral("Noor"), kPassword));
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
        WindowTest::SetUp();
        // The switch outlives the test, so TearDown turns it on again.
        motion::setEnabled(false);
        // A server that is not available skips the test; one that is available but did not start
        // fails it.
        if (!s_server->available())
            GTEST_SKIP() << s_server->error().toStdString();
        ASSERT_TRUE(s_server->started()) << s_server->error().toStdString();
        // The stall case then costs 300 ms a request. The others get 10 s, so a slow machine does
        // not produce the timeout text in place of the expected one.
        AppConfig::setRequestTimeout(GetParam().stalls() ? 300ms : 10s);
        proxy = std::make_unique<test::FaultProxy>(s_server->baseUrl());
        state = std::make_unique<test::AppState>(proxy->baseUrl(), kNow);
        // The tokens must be stored before bootstrap, which signs in from them.
        state->storeTokens(s_access, s_refresh);
        awaitTask(state->auth.bootstrap());
        ASSERT_EQ(state->auth.status(), AuthStatus::authenticated);
        NewTodo todo;
        todo.title = QStringLiteral("Book the dentist");
        task = awaitTask(state->todos.addTodo(todo));
    }

    void TearDown() override
    {
        // The window goes first because the screen in it holds pointers into state.
        screenWindow.reset();
        // After a skip there is no state, and after a failed sign-in no task, so there is nothing
        // to delete.
        if (state && task.id != 0) {
            proxy->clear();
            AppConfig::setRequestTimeout(10s);
            try {
                awaitTask(TodoService(state->api).deleteTodo(task.id));
            } catch (const std::exception&) {
                // A failed renewal signed this state out; the task stays with the account.
            }
        }
        // The timeout is a static setting, so the value chosen for this test must not stay behind
        // for the next.
        AppConfig::setRequestTimeout(0ms);
        state.reset();
        proxy.reset();
        motion::setEnabled(true);
        WindowTest::TearDown();
    }

    void openList()
    {
        screen = new TodoListScreen(makeAppContext(&state->auth, &state->todos, nullptr, &state->api));
        // With this clock a poll starts when the test calls tick(), so no timed poll can use up an
        // armed fault.
        screen->setPollClock(std::make_unique<ManualPollClock>());
        screenWindow = std::make_unique<QMainWindow>();
        screenWindow->setCentralWidget(new PageStack(screen));
        screenWindow->resize(420, 800);
        screenWindow->show();
        screenWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screenWindow.get()));
        ASSERT_TRUE(waitLoaded());
    }

    bool waitLoaded()
    {
        // A load may not have begun yet, and both flags would then read false too early; the short
        // wait lets it start.
        QTest::qWait(20);
        return QTest::qWaitFor([&] { return !state->todos.loading() && !state->todos.polling(); }, 10000);
    }

    // Reads the rows of the list widget, not the store, and gives nullopt when the task has no
    // row.
    [[nodiscard]] std::optional<Todo> shown(std::int64_t id) const
    {
        for (const Todo& todo : screen->list()->todos()) {
            if (todo.id == id)
                return todo;
        }
        return std::nullopt;
    }

    static inline test::ServerFixture* s_server = nullptr;
    static inline QString s_access;
    static inline QString s_refresh;
    std::unique_ptr<test::FaultProxy> proxy;
    std::unique_ptr<test::AppState> state;
    std::unique_ptr<QMainWindow> screenWindow;
    // Set by openList; the editor test leaves it null.
    TodoListScreen* screen = nullptr;
    Todo task;
};

TEST_P(ScreensUnderFaults, AHarmedTickShowsTheTaskOpenAgain)
{
    openList();
    ASSERT_TRUE(shown(task.id).has_value());
    proxy->on("PATCH", QStringLiteral("/api/todos/\\d+/"), GetParam().fault);

    QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, screen->list()->tickBoxRect(task.id).center());
    // Checked before any wait for the answer, so this is the screen's own early change and not the
    // server's.
    EXPECT_TRUE(shown(task.id)->completed) << "the tick shows at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(task.id)->completed; }, 5000)) << "the tick was not put back";
    // One PATCH in total: the tick is neither sent again nor undone by a second request.
    EXPECT_EQ(proxy->count("PATCH", QStringLiteral("/api/todos/\\d+/")), 1);
}

TEST_P(ScreensUnderFaults, AHarmedPollKeepsTheRowsShown)
{
    openList();
    const QList<Todo> before = screen->list()->todos();
    // Two empty lists would compare equal below and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    proxy->on("GET", QStringLiteral("/api/todos/"), GetParam().fault, 1, -1);

    static_cast<ManualPollClock*>(screen->pollClock())->tick();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(screen->list()->todos(), before);
    EXPECT_EQ(state->todos.error(), GetParam().text);

    // Once the service answers again, the next poll clears the failure.
    proxy->clear();
    // In the stall case the timeout is still 300 ms, which could cut off a healthy answer.
    AppConfig::setRequestTimeout(10s);
    static_cast<ManualPollClock*>(screen->pollClock())->tick();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(state->todos.error(), std::nullopt);
}

TEST_P(ScreensUnderFaults, AFailedSaveKeepsEveryTypedValueAndSavesOnceWhenTriedAgain)
{
    TodoEditor* editor = showTodoEditor(central, makeAppContext(&state->auth, &state->todos, nullptr, &state->api),
                                        task);
    editor->setClock([] { return kNow; });
    QLineEdit* title = editor->titleField()->editor();
    // With the old title selected, the typed text replaces it instead of being added to it.
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Book the dentist for Tuesday"));
    QTest::keyClicks(editor->notesField()->editor(), QStringLiteral("Ask about the crown"));
    editor->estimateField()->setText(QStringLiteral("45m"));
    // Taken before the save, to compare with the fields after the failure.
    const editor::Values typed = editor->values();
    proxy->on("PATCH", QStringLiteral("/api/todos/\\d+/"), GetParam().fault);

    QSignalSpy saved(editor, &TodoEditor::saved);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->error().has_value(); }, 5000));
    EXPECT_EQ(*editor->error(), GetParam().text);
    EXPECT_FALSE(editor->isSaving());
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(editor->values(), typed) << "a failed save lost what was typed";

    // The same click again goes through, with one request.
    proxy->clearRequests();
    // The retry should succeed, so it gets the long timeout in the stall case too.
    AppConfig::setRequestTimeout(10s);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(saved.wait(10000)) << editor->error().value_or(QStringLiteral("no error")).toStdString();
    EXPECT_EQ(proxy->count("PATCH", QStringLiteral("/api/todos/\\d+/")), 1);
    // One task must carry all three edits; the typed "45m" comes back as 45 minutes.
    bool stored = false;
    for (const Todo& todo : state->todos.todos())
        stored |= todo.id == task.id && todo.title == QStringLiteral("Book the dentist for Tuesday")
            && todo.notes == QStringLiteral("Ask about the crown") && todo.estimatedMinutes == 45;
    EXPECT_TRUE(stored);
}

// The name becomes the test's suffix, as in
// Faults/ScreensUnderFaults.AHarmedPollKeepsTheRowsShown/garble, so names must be unique and hold
// only letters, digits and underscores.
std::string faultName(const ::testing::TestParamInfo<ScreenFault>& param)
{
    return param.param.name;
}

// Four faults times three tests make twelve runs.
INSTANTIATE_TEST_SUITE_P(Faults, ScreensUnderFaults, ::testing::ValuesIn(kFaults), faultName);

} // namespace
} // namespace orvel
