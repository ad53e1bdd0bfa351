// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Deleting and ticking off from the task list, with the toast that undoes them.
#include "list_screen_fixture.h"
#include "providers/undo_queue.h"
#include "screens/immersive_screen.h"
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
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;

namespace {

// The list in the narrow and the wide layout.
class UndoOnTheList : public test::ListScreenTest<::testing::TestWithParam<int>> {
protected:
    // Signing in comes before the screen is built, and the recorded requests are cleared after it,
    // so changesSent() reports only what the test itself causes. The list gets the focus because
    // the tests drive it with keys.
    void SetUp() override
    {
        ListScreenTest::SetUp();
        session->signIn();
        showScreen(GetParam());
        session->http.clearRequests();
        screen->list()->setFocus();
    }

    [[nodiscard]] Button* undoButton() const { return toastButton(); }

    UndoQueue& queue() { return UndoQueue::of(session->todos); }

    // Presses the detail's "Delete" and confirms it in the dialog.
    void deleteFromDetail(QWidget* detail)
    {
        // The assertions below end only this helper when they fail, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        Button* remove = nullptr;
        for (Button* button : detail->findChildren<Button*>()) {
            if (button->text() == QStringLiteral("Delete"))
                remove = button;
        }
        ASSERT_NE(remove, nullptr);
        QTest::mouseClick(remove, Qt::LeftButton);
        // The click returns with the dialog already open and not blocking, so it can be looked up
        // at once.
        auto* dialog = window->findChild<Dialog*>();
        ASSERT_NE(dialog, nullptr);
        for (Button* button : dialog->findChildren<Button*>()) {
            if (button->text() == QStringLiteral("Delete")) {
                QTest::mouseClick(button, Qt::LeftButton);
                // Stops after the click: if confirming tears the dialog down, the remaining
                // pointers in the list may no longer be valid.
                break;
            }
        }
    }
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
    // Compares the whole list, so the row must return to its old position and not just reappear.
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(toast(), nullptr);
    // The deletion is held while its toast shows, so undoing it just drops the held step and the
    // server never hears of it.
    EXPECT_TRUE(changesSent().isEmpty());
}

TEST_P(UndoOnTheList, CtrlZUndoesTheLastStepButATextFieldKeepsItForItsText)
{
    const QList<std::int64_t> before = rows();
    deleteByKey(103);

    // In the quick add line, Ctrl+Z edits the text.
    QLineEdit* line = screen->quickAdd()->editor();
    // Focus decides what Ctrl+Z means: the text field consumes it for its own undo, and the held
    // deletion stays as it is.
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("ab"));
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    // Only checks that the text changed, since how much typing one undo step removes is up to
    // QLineEdit.
    EXPECT_NE(line->text(), QStringLiteral("ab"));
    EXPECT_FALSE(rows().contains(103));

    screen->list()->setFocus();
    QTest::keyClick(screen->list(), Qt::Key_Z, Qt::ControlModifier);
    // Checked without settle(), because restoring the row is a local step with no reply to wait
    // for.
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(toast(), nullptr);

    // A tick-off: Space, its toast, Ctrl+Z ticks it back on through the service.
    const auto answerTick = [this](bool done) {
        // Prepares the reply to the next PATCH. Its completed value must match the change being
        // made, as the reply describes the task as the server now has it.
        session->http.answer("PATCH", QStringLiteral("/todos/101/"),
                             QStringLiteral(R"({"id":101,"title":"Send the quarterly report","completed":%1,)"
                                            R"("access":"owner"})")
                                 .arg(done ? QStringLiteral("true") : QStringLiteral("false"))
                                 .toUtf8());
    };
    answerTick(true);
    screen->list()->setCurrentTaskId(101);
    QTest::keyClick(screen->list(), Qt::Key_Space);
    // Read before settle(), so the store must show the tick right after the key press.
    EXPECT_TRUE(stored(101).completed);
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->text(), QStringLiteral("Marked done"));
    settle();
    // Undoing a tick sends a second PATCH, so the reply for the opposite value has to be in place
    // before the key is pressed.
    answerTick(false);
    QTest::keyClick(screen->list(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(stored(101).completed);
    // Unlike a deletion, a tick is sent straight away. Undo therefore cannot cancel it and sends
    // the reverse change, which makes two requests.
    EXPECT_TRUE(QTest::qWaitFor([&] { return changesSent().size() == 2; }, 2000));
    EXPECT_EQ(changesSent(), (QStringList{QStringLiteral("PATCH /todos/101/"), QStringLiteral("PATCH /todos/101/")}));
    EXPECT_EQ(session->http.bodies().constLast(), QByteArrayLiteral(R"({"completed":false})"));
}

TEST_P(UndoOnTheList, TheToastGoingSendsTheDeleteOnce)
{
    enum class Goes { timeout, anotherNotice, anotherDelete };
    // The three ways a toast can go, run one after another on the same list, so each round deletes
    // whichever row is first by then.
    for (Goes goes : {Goes::timeout, Goes::anotherNotice, Goes::anotherDelete}) {
        SCOPED_TRACE(int(goes));
        session->http.clearRequests();
        // One millisecond lets the toast run out by itself. In the other rounds 60 seconds is far
        // beyond the 3 second wait below, so only the second action can have sent the request.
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
            // A new deletion takes the place of the held one: the older is sent and the newer is
            // held in its stead.
            deleteByKey(rows().front());
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !changesSent().isEmpty(); }, 3000));
        settle();
        // Exactly one entry, for the first id. This rules out a repeated DELETE and, in the last
        // round, one sent too early for the newer deletion.
        EXPECT_EQ(changesSent(), QStringList{QStringLiteral("DELETE /todos/%1/").arg(id)});
        EXPECT_FALSE(rows().contains(id));
        if (goes == Goes::anotherDelete) {
            EXPECT_TRUE(queue().undo()) << "the newer deletion is still held";
        }
    }
}

TEST_P(UndoOnTheList, DeletingFromTheDetailClosesItAndOffersUndo)
{
    // Wide windows open the detail by selecting the task, narrow ones by pressing Return on the
    // current row. The search from the window below finds it in either place.
    if (GetParam() >= TodoListScreen::wideFrom) {
        screen->selectTask(102);
    } else {
        screen->list()->setCurrentTaskId(102);
        QTest::keyClick(screen->list(), Qt::Key_Return);
    }
    settle();
    auto* detail = window->findChild<TaskDetail*>();
    ASSERT_NE(detail, nullptr);
    ASSERT_NO_FATAL_FAILURE(deleteFromDetail(detail));
    settle();
    EXPECT_FALSE(rows().contains(102));
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->text(), QStringLiteral("Task deleted"));
    // The detail may go a little after the deletion, so this waits until it has left the window's
    // tree.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<TaskDetail*>() == nullptr; }, 2000));

    QTest::mouseClick(undoButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(rows().contains(102));
    EXPECT_TRUE(changesSent().isEmpty());
}

TEST_P(UndoOnTheList, UndoSelectsTheRestoredRowAndShowsIt)
{
    // A short window, so that the list scrolls.
    window->resize(GetParam(), 480);
    settle();
    const std::int64_t last = rows().constLast();
    deleteByKey(last);
    ASSERT_FALSE(rows().contains(last));
    // Moves the selection and the scroll position away from the end of the list, so the checks
    // after the undo cannot pass on leftover state.
    screen->list()->setCurrentTaskId(rows().front());
    screen->list()->verticalScrollBar()->setValue(0);
    ASSERT_FALSE(screen->list()->viewport()->rect().contains(screen->list()->rowRect(last)))
        << "the list is too short to show the scrolling";

    QTest::mouseClick(undoButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(rows().contains(last));
    EXPECT_EQ(screen->list()->currentTaskId(), last);
    EXPECT_TRUE(screen->list()->viewport()->rect().contains(screen->list()->rowRect(last)));
    EXPECT_EQ(screen->dockedDetail(), nullptr) << "a row that had no detail open gets none";
}

TEST_P(UndoOnTheList, UndoOfADeleteFromTheDockedDetailDocksItAgain)
{
    if (GetParam() < TodoListScreen::wideFrom)
        GTEST_SKIP() << "only the wide layout docks the detail";
    screen->selectTask(102);
    settle();
    ASSERT_NE(screen->dockedDetail(), nullptr);
    // The deletion starts from the docked detail here, and that is what makes undo dock it again;
    // a row deleted from the list alone gets none back.
    ASSERT_NO_FATAL_FAILURE(deleteFromDetail(screen->dockedDetail()));
    settle();
    // The dock has to be empty first, so that a detail found after the undo is known to be a newly
    // docked one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->dockedDetail() == nullptr; }, 2000));

    // The clicks went to the detail and the dialog, so the list needs the focus back to receive
    // Ctrl+Z.
    screen->list()->setFocus();
    QTest::keyClick(screen->list(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(screen->list()->currentTaskId(), 102);
    ASSERT_NE(screen->dockedDetail(), nullptr);
    EXPECT_EQ(screen->dockedDetail()->taskId(), 102);
    EXPECT_TRUE(changesSent().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, UndoOnTheList, ::testing::Values(420, 1280));

// The immersive timeline over the list: Ctrl+Z there undoes the last step while its toast shows.
class UndoInImmersive : public test::ListScreenTest<> {
protected:
    // The list screen must exist first, since the immersive screen opens over it. A failed
    // assertion here keeps the test body from running, so the body can use the pointer without
    // checking it.
    void SetUp() override
    {
        ListScreenTest::SetUp();
        session->signIn();
        showScreen(1280);
        session->http.clearRequests();
        session->app().immersive(screen, true);
        immersive = window->findChild<ImmersiveScreen*>();
        ASSERT_NE(immersive, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return immersive->isVisible(); }, 2000));
        immersive->setFocus();
    }

    // Not owned: it is looked up in the window's tree and is valid only while that screen exists.
    ImmersiveScreen* immersive = nullptr;
};

TEST_F(UndoInImmersive, CtrlZUndoesTheDeletionWhileItsToastShows)
{
    // A copy, because the task leaves the store when deleted and its id is still needed
    // afterwards.
    const Todo task = stored(101);
    // What the block's menu does with "Delete".
    session->app().deleteTask(immersive, task);
    EXPECT_NE(stored(task.id).id, task.id) << "the task left the store's list";
    ASSERT_NE(Toast::current(immersive), nullptr);
    EXPECT_EQ(Toast::current(immersive)->text(), QStringLiteral("Task deleted"));

    QTest::keyClick(immersive, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(stored(task.id).id, task.id);
    EXPECT_EQ(Toast::current(immersive), nullptr);
    EXPECT_TRUE(immersive->isVisible()) << "the key does not leave the screen";
    EXPECT_TRUE(changesSent().isEmpty());

    // With no step pending it does nothing.
    QTest::keyClick(immersive, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stored(task.id).id, task.id);
}

TEST(UndoSignOut, SigningOutSendsTheHeldDeleteWhileTheSessionLasts)
{
    motion::setEnabled(false);
    test::ServerFixture server;
    // Skips where no server can be run, but fails if one is available and did not start.
    if (!server.available())
        GTEST_SKIP() << server.error().toStdString();
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString password = QStringLiteral("correct horse battery");
    test::AppState ada(server.baseUrl(), QDateTime::currentDateTime());
    test::awaitTask(ada.auth.registerUser(QStringLiteral("ada@example.com"), QStringLiteral("ada"),
                                          QStringLiteral("Ada Lovelace"), password));
    NewTodo draft;
    draft.title = QStringLiteral("Gone before signing out");
    // The temporary service lives until the end of the full expression, so it outlasts the request
    // that awaitTask waits for.
    const Todo gone = test::awaitTask(TodoService(ada.api).createTodo(draft));
    draft.title = QStringLiteral("Kept");
    const Todo kept = test::awaitTask(TodoService(ada.api).createTodo(draft));
    test::awaitTask(ada.todos.load());

    auto* screen = new TodoListScreen(makeAppContext(&ada.auth, &ada.todos, nullptr, &ada.api));
    screen->setPollClock(std::make_unique<ManualPollClock>());
    // Declared after ada, so it is destroyed first, together with the screen that points into
    // ada's members.
    QMainWindow window;
    window.setCentralWidget(new PageStack(screen));
    window.resize(420, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Waits for any load to finish, so the list is complete before a row is selected and deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ada.todos.loading(); }, 10000));
    screen->list()->setFocus();
    screen->list()->setCurrentTaskId(gone.id);
    QTest::keyClick(screen->list(), Qt::Key_Delete);
    // The toast shows that the deletion is held at this point, so signing out is what has to send
    // it.
    ASSERT_NE(Toast::current(screen), nullptr);

    screen->openAccountMenu();
    auto* menu = qobject_cast<Menu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Finds the entry by its data and not its label, so a change of wording does not matter.
    for (QAction* action : menu->actions()) {
        if (action->data().toString() == QStringLiteral("logout"))
            action->trigger();
    }
    // Triggering an action from code does not close the popup, so that is done by hand.
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ada.auth.status() == AuthStatus::unauthenticated; }, 10000));

    // Signs in again and asks the server directly. The local store would look right even if the
    // DELETE had never arrived or had been refused after the session ended.
    test::awaitTask(ada.auth.login(QStringLiteral("ada@example.com"), password));
    const QList<Todo> left = test::awaitTask(TodoService(ada.api).fetchTodos());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.front().id, kept.id);
    motion::setEnabled(true);
}

} // namespace
