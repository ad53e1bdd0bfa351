// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Deleting and ticking off from the task list, with the toast that undoes them.
#include "app/fixture_session.h"
#include "providers/undo_queue.h"
#include "screens/navigation.h"
#include "screens/page_stack.h"
#include "screens/todo_list_screen.h"
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/toast.h"
#include "widgets/quick_add_field.h"
#include "widgets/task_detail.h"
#include "widgets/todo_list_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

// The list in the narrow and the wide layout.
class UndoOnTheList : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        PaletteContext::instance().publish(AppPalette::light(), 0.0);
        motion::setEnabled(false);
        session = std::make_unique<FixtureSession>(nullptr, kNow);
        session->signIn();
        screen = new TodoListScreen(session->app());
        screen->setPollClock(std::make_unique<ManualPollClock>());
        screen->setNow([] { return kNow; });
        screen->setViewOverride(ViewChoice::list);
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new PageStack(screen));
        window->resize(GetParam(), 800);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
        session->http.clearRequests();
        screen->list()->setFocus();
    }

    void TearDown() override
    {
        window.reset();
        session.reset();
        motion::setEnabled(true);
    }

    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QTest::qWait(1);
            static_cast<void>(QTest::qWaitFor([&] { return !session->todos.loading(); }, 2000));
        }
    }

    [[nodiscard]] QList<std::int64_t> rows() const
    {
        QList<std::int64_t> ids;
        for (const Todo& todo : screen->list()->todos())
            ids << todo.id;
        return ids;
    }

    [[nodiscard]] QStringList changesSent() const
    {
        QStringList sent;
        for (const QString& request : session->http.requests()) {
            if (!request.startsWith(QStringLiteral("GET")))
                sent << request;
        }
        return sent;
    }

    [[nodiscard]] Todo stored(std::int64_t id) const
    {
        for (const Todo& todo : session->todos.todos()) {
            if (todo.id == id)
                return todo;
        }
        return {};
    }

    void deleteByKey(std::int64_t id)
    {
        screen->list()->setFocus();
        screen->list()->setCurrentTaskId(id);
        QTest::keyClick(screen->list(), Qt::Key_Delete);
    }

    [[nodiscard]] Toast* toast() const { return Toast::current(screen); }

    [[nodiscard]] Button* undoButton() const
    {
        Toast* shown = toast();
        return shown ? shown->findChild<Button*>() : nullptr;
    }

    UndoQueue& queue() { return UndoQueue::of(session->todos); }

    std::unique_ptr<FixtureSession> session;
    std::unique_ptr<QMainWindow> window;
    TodoListScreen* screen = nullptr;
};

TEST_P(UndoOnTheList, DeleteShowsTheToastAndUndoBringsTheRowBackWithoutARequest)
{
    const QList<std::int64_t> before = rows();
    ASSERT_TRUE(before.contains(103));

    deleteByKey(103);
    EXPECT_FALSE(rows().contains(103));
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->text(), QStringLiteral("Task deleted"));
    ASSERT_NE(undoButton(), nullptr);
    EXPECT_EQ(undoButton()->text(), QStringLiteral("Undo"));

    QTest::mouseClick(undoButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(toast(), nullptr);
    EXPECT_TRUE(changesSent().isEmpty());
}

TEST_P(UndoOnTheList, CtrlZUndoesTheLastStepButATextFieldKeepsItForItsText)
{
    const QList<std::int64_t> before = rows();
    deleteByKey(103);

    // In the quick add line, Ctrl+Z edits the text.
    QLineEdit* line = screen->quickAdd()->editor();
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("ab"));
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(line->text(), QStringLiteral("ab"));
    EXPECT_FALSE(rows().contains(103));

    screen->list()->setFocus();
    QTest::keyClick(screen->list(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(toast(), nullptr);

    // A tick-off: Space, its toast, Ctrl+Z ticks it back on through the service.
    const auto answerTick = [this](bool done) {
        session->http.answer("PATCH", QStringLiteral("/todos/101/"),
                             QStringLiteral(R"({"id":101,"title":"Send the quarterly report","completed":%1,)"
                                            R"("access":"owner"})")
                                 .arg(done ? QStringLiteral("true") : QStringLiteral("false"))
                                 .toUtf8());
    };
    answerTick(true);
    screen->list()->setCurrentTaskId(101);
    QTest::keyClick(screen->list(), Qt::Key_Space);
    EXPECT_TRUE(stored(101).completed);
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->text(), QStringLiteral("Marked done"));
    settle();
    answerTick(false);
    QTest::keyClick(screen->list(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(stored(101).completed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return changesSent().size() == 2; }, 2000));
    EXPECT_EQ(changesSent(), (QStringList{QStringLiteral("PATCH /todos/101/"), QStringLiteral("PATCH /todos/101/")}));
    EXPECT_EQ(session->http.bodies().constLast(), QByteArrayLiteral(R"({"completed":false})"));
}

TEST_P(UndoOnTheList, TheToastGoingSendsTheDeleteOnce)
{
    enum class Goes { timeout, anotherNotice, anotherDelete };
    for (Goes goes : {Goes::timeout, Goes::anotherNotice, Goes::anotherDelete}) {
        SCOPED_TRACE(int(goes));
        session->http.clearRequests();
        queue().setTimeout(goes == Goes::timeout ? 1 : 60000);
        const std::int64_t id = rows().front();
        deleteByKey(id);
        switch (goes) {
        case Goes::timeout:
            break;
        case Goes::anotherNotice:
            Toast::show(screen, QStringLiteral("Link copied."));
            break;
        case Goes::anotherDelete:
            deleteByKey(rows().front());
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !changesSent().isEmpty(); }, 3000));
        settle();
        EXPECT_EQ(changesSent(), QStringList{QStringLiteral("DELETE /todos/%1/").arg(id)});
        EXPECT_FALSE(rows().contains(id));
        if (goes == Goes::anotherDelete) {
            EXPECT_TRUE(queue().undo()) << "the newer deletion is still held";
        }
    }
}

TEST_P(UndoOnTheList, DeletingFromTheDetailClosesItAndOffersUndo)
{
    if (GetParam() >= TodoListScreen::wideFrom) {
        screen->selectTask(102);
    } else {
        screen->list()->setCurrentTaskId(102);
        QTest::keyClick(screen->list(), Qt::Key_Return);
    }
    settle();
    auto* detail = window->findChild<TaskDetail*>();
    ASSERT_NE(detail, nullptr);
    Button* remove = nullptr;
    for (Button* button : detail->findChildren<Button*>()) {
        if (button->text() == QStringLiteral("Delete"))
            remove = button;
    }
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    auto* dialog = window->findChild<Dialog*>();
    ASSERT_NE(dialog, nullptr);
    for (Button* button : dialog->findChildren<Button*>()) {
        if (button->text() == QStringLiteral("Delete")) {
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
    }
    settle();
    EXPECT_FALSE(rows().contains(102));
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->text(), QStringLiteral("Task deleted"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<TaskDetail*>() == nullptr; }, 2000));

    QTest::mouseClick(undoButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(rows().contains(102));
    EXPECT_TRUE(changesSent().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, UndoOnTheList, ::testing::Values(420, 1280));

TEST(UndoSignOut, SigningOutSendsTheHeldDeleteWhileTheSessionLasts)
{
    motion::setEnabled(false);
    test::ServerFixture server;
    if (!server.available())
        GTEST_SKIP() << server.error().toStdString();
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString password = QStringLiteral("correct horse battery");
    test::AppState ada(server.baseUrl(), QDateTime::currentDateTime());
    test::awaitTask(ada.auth.registerUser(QStringLiteral("ada@example.com"), QStringLiteral("ada"),
                                          QStringLiteral("Ada Lovelace"), password));
    NewTodo draft;
    draft.title = QStringLiteral("Gone before signing out");
    const Todo gone = test::awaitTask(TodoService(ada.api).createTodo(draft));
    draft.title = QStringLiteral("Kept");
    const Todo kept = test::awaitTask(TodoService(ada.api).createTodo(draft));
    test::awaitTask(ada.todos.load());

    auto* screen = new TodoListScreen(makeAppContext(&ada.auth, &ada.todos, nullptr, &ada.api));
    screen->setPollClock(std::make_unique<ManualPollClock>());
    QMainWindow window;
    window.setCentralWidget(new PageStack(screen));
    window.resize(420, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ada.todos.loading(); }, 10000));
    screen->list()->setFocus();
    screen->list()->setCurrentTaskId(gone.id);
    QTest::keyClick(screen->list(), Qt::Key_Delete);
    ASSERT_NE(Toast::current(screen), nullptr);

    screen->openAccountMenu();
    auto* menu = qobject_cast<Menu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->data().toString() == QStringLiteral("logout"))
            action->trigger();
    }
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ada.auth.status() == AuthStatus::unauthenticated; }, 10000));

    test::awaitTask(ada.auth.login(QStringLiteral("ada@example.com"), password));
    const QList<Todo> left = test::awaitTask(TodoService(ada.api).fetchTodos());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.front().id, kept.id);
    motion::setEnabled(true);
}

} // namespace
