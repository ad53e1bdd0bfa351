// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The list screen's keys and states around its sheets: Esc on the docked detail, the way back
// to all tasks, the focus after a discarded edit, the first task of an empty account, Tab out
// of the quick add line, the editor's notes and keys.
#include "list_screen_fixture.h"
#include "screens/todo_editor.h"
#include "ui/avatar.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/switch.h"
#include "ui/text_field.h"
#include "theme/text_label.h"
#include "widgets/quick_add_field.h"
#include "widgets/task_detail.h"

#include <QApplication>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Puts the signed-in list screen into one state per test, sends it keys and clicks, and checks
// focus, open sheets, filters and the requests the session recorded. SetUp signs in before any
// screen exists, and showScreen then builds the screen and waits for its loads. Tests that care
// about layout use the widths 420 and 1280, and those that loop over both drop the old window and
// screen pointer before each pass. Request checks clear the record just before the action, so that
// only its own changes are counted.
class ListScreenGaps : public test::ListScreenTest<> {
protected:
    void SetUp() override
    {
        // The base makes the session, so it has to run before signIn.
        ListScreenTest::SetUp();
        session->signIn();
    }

    // Searches the window anew on each call, so a test that polls sees the editor appear and go
    // without keeping a pointer to it. Null when there is no window or no editor.
    TodoEditor* editor() const { return window ? window->findChild<TodoEditor*>() : nullptr; }
};

TEST_F(ListScreenGaps, EscClosesTheDockedDetailAndKeepsTheListFocused)
{
    showScreen(1280);
    const std::int64_t id = rows().front();
    screen->list()->setFocus();
    screen->list()->setCurrentTaskId(id);
    QTest::keyClick(screen->list(), Qt::Key_Return);
    ASSERT_NE(screen->dockedDetail(), nullptr);

    // The key goes to the list, not to the detail, so the list itself has to pass Esc on to
    // closing the detail.
    QTest::keyClick(screen->list(), Qt::Key_Escape);
    EXPECT_EQ(screen->dockedDetail(), nullptr);
    EXPECT_EQ(screen->selectedTaskId(), std::nullopt);
    EXPECT_TRUE(screen->list()->hasFocus());
}

TEST_F(ListScreenGaps, CtrlOneShowsEveryTaskOfEveryGroup)
{
    showScreen(1280);
    // Both the state filter and the group filter are narrowed first, so the key has to reset the
    // two together.
    session->todos.setFilter(TodoFilter::completed);
    session->todos.setCategoryFilter(2);
    settle();
    ASSERT_EQ(session->todos.categoryFilter(), std::optional<std::int64_t>(2));

    screen->list()->setFocus();
    QTest::keyClick(screen->list(), Qt::Key_1, Qt::ControlModifier);
    settle();
    EXPECT_EQ(session->todos.filter(), TodoFilter::all);
    EXPECT_EQ(session->todos.categoryFilter(), std::nullopt);
    EXPECT_EQ(screen->title(), QStringLiteral("My todos"));
}

TEST_F(ListScreenGaps, AfterDiscardTheFocusIsBackOnWhatOpenedTheEditor)
{
    for (const int width : {420, 1280}) {
        SCOPED_TRACE(width);
        window.reset();
        // showScreen makes a new screen only when this is null; left set, it would reuse the
        // pointer from the window just destroyed.
        screen = nullptr;
        showScreen(width);
        QWidget* add = screen->addButton();
        ASSERT_NE(add, nullptr);
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor() && editor()->isVisible(); }, 3000));
        // The typed text gives the editor something to lose, so Esc brings up the question instead
        // of closing it.
        QTest::keyClicks(editor()->titleField()->editor(), QStringLiteral("Half a thought"));

        QTest::keyClick(editor()->titleField()->editor(), Qt::Key_Escape);
        Dialog* question = editor()->discardQuestion();
        ASSERT_NE(question, nullptr);
        Button* discard = nullptr;
        // The button is found by its visible label, so a change of that wording has to be made
        // here too.
        for (Button* button : question->findChildren<Button*>()) {
            if (button->text() == QStringLiteral("Discard"))
                discard = button;
        }
        ASSERT_NE(discard, nullptr);
        QTest::mouseClick(discard, Qt::LeftButton);
        // Accepts an editor that is destroyed as well as one that is only hidden.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor() || !editor()->isVisible(); }, 3000));
        EXPECT_EQ(QApplication::focusWidget(), add);
    }
}

TEST_F(ListScreenGaps, AnEmptyAccountOffersTheQuickAddLineAndItMakesTheFirstTask)
{
    session->serveTasks(QByteArrayLiteral("[]"));
    session->serveGroups(QByteArrayLiteral("[]"));
    // The empty answers are set before this reload, so the store is refilled from them before a
    // screen is shown.
    session->reload();
    for (const int width : {420, 1280}) {
        SCOPED_TRACE(width);
        window.reset();
        screen = nullptr;
        showScreen(width);
        ASSERT_NE(screen->emptyState(), nullptr);
        ASSERT_NE(screen->quickAdd(), nullptr);
        EXPECT_TRUE(screen->quickAdd()->isVisible());
        EXPECT_TRUE(screen->emptyState()->isAncestorOf(screen->quickAdd()));

        // Sent to the screen rather than the text field, so it acts as a shortcut that moves the
        // focus and types nothing.
        QTest::keyClick(screen, Qt::Key_Q);
        ASSERT_TRUE(screen->quickAdd()->editor()->hasFocus());
        session->http.clearRequests();
        QTest::keyClicks(screen->quickAdd()->editor(), QStringLiteral("Water the plants"));
        QTest::keyClick(screen->quickAdd()->editor(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !changesSent().isEmpty(); }, 3000));
        EXPECT_TRUE(changesSent().front().startsWith(QStringLiteral("POST /todos/")));
        // Lets the loads that follow the new task end before the next pass destroys the window.
        settle();
    }
}

TEST_F(ListScreenGaps, TabLeavesTheQuickAddLineForTheRestOfTheScreen)
{
    showScreen(420);
    screen->focusQuickAdd();
    ASSERT_TRUE(screen->quickAdd()->editor()->hasFocus());
    QSet<QWidget*> reached;
    // The limit of 40 stops the loop if Tab circles without ever reaching the avatar; the set then
    // tells how many different widgets it visited.
    for (int step = 0; step < 40 && QApplication::focusWidget() != screen->avatar(); ++step) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), screen->avatar()) << reached.size() << " stops, never the account button";
}

TEST_F(ListScreenGaps, MarkItDoneByItselfSaysItNeedsADueDate)
{
    showScreen(420);
    // No task id is given, so the editor opens for a new task, which has no due date yet.
    session->app().editTask(screen, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() && editor()->isVisible(); }, 3000));
    ASSERT_NE(editor()->autoCompleteNote(), nullptr);
    // The note exists from the start but stays hidden until the switch is on.
    EXPECT_FALSE(editor()->autoCompleteNote()->isVisible());
    QTest::mouseClick(editor()->autoCompleteSwitch()->toggle(), Qt::LeftButton);
    ASSERT_TRUE(editor()->autoCompleteSwitch()->isChecked());
    EXPECT_TRUE(editor()->autoCompleteNote()->isVisible());
    EXPECT_EQ(editor()->autoCompleteNote()->text(), QStringLiteral("It needs a due date to take effect."));
}

TEST_F(ListScreenGaps, EnterOnTheFocusedSaveButtonSaves)
{
    showScreen(420);
    session->app().editTask(screen, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() && editor()->isVisible(); }, 3000));
    QTest::keyClicks(editor()->titleField()->editor(), QStringLiteral("Call the plumber"));
    session->http.clearRequests();
    // Moves the focus off the title field, so Return is tested on the button and not on the text
    // line.
    editor()->saveButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor()->saveButton(), Qt::Key_Return);
    // Waits for a single change, and prints whatever was sent if that count is not met in time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changesSent().size() == 1; }, 3000)) << changesSent().join(u'\n').toStdString();
    EXPECT_TRUE(changesSent().front().startsWith(QStringLiteral("POST /todos/")));
}

} // namespace
