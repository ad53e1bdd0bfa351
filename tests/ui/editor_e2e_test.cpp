// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The task editor against a real orvel-server: what is typed is what is stored, and what is
// stored is what the editor shows when it opens again.
#include "screens/navigation.h"
#include "screens/todo_editor.h"
#include "screens/todo_editor_parts.h"
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"
#include "theme/error_banner.h"
#include "ui/bottom_sheet.h"
#include "ui/button.h"
#include "ui/date_picker.h"
#include "ui/icon_button.h"
#include "ui/segmented_control.h"
#include "ui/switch.h"
#include "ui/text_area.h"
#include "ui/text_field.h"
#include "ui/time_picker.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>

namespace orvel {
namespace {

using test::awaitTask;

// The app state and the editor share this fixed moment, so the dates expected below follow from 5
// March 2026 and not from the day of the run.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

// Each test signs up a user on its server, drives the editor with clicks and keys as a user would,
// and then compares the result with the app's task list through stored().
class EditorEndToEnd : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The switch is not tied to this fixture, so TearDown() turns it on again for the tests
        // that follow.
        motion::setEnabled(false);
        // A server that is not available skips the test, while one that is available but has not
        // started is a failure.
        if (!server.available())
            GTEST_SKIP() << server.error().toStdString();
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        state = std::make_unique<test::AppState>(server.baseUrl(), kNow);
        awaitTask(state->auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("kim"),
                                           QStringLiteral("Kim"), QStringLiteral("correct horse battery")));
        ASSERT_EQ(state->auth.status(), AuthStatus::authenticated);
        // Added before any editor opens, so the group menu can offer it; its id is compared with
        // the saved task later.
        work = awaitTask(state->todos.addCategory(QStringLiteral("Work"), QStringLiteral("#0ea5e9"), std::nullopt));
    }

    void TearDown() override
    {
        motion::setEnabled(true);
        WindowTest::TearDown();
        // The editors are given pointers into state, so it goes only after the base class has torn
        // down. After a skipped SetUp() it is still empty, and reset() does nothing.
        state.reset();
    }

    TodoEditor* open(std::optional<Todo> todo = std::nullopt)
    {
        TodoEditor* editor = showTodoEditor(central, makeAppContext(&state->auth, &state->todos, nullptr, &state->api),
                                            std::move(todo));
        editor->setClock([] { return kNow; });
        return editor;
    }

    // Scrolls the part into view, with a 40-pixel margin above and below, so a click lands on
    // something visible. It returns the part, so the call can stand inside mouseClick().
    static QWidget* reveal(TodoEditor* editor, QWidget* part)
    {
        if (auto* scroll = editor->findChild<QScrollArea*>())
            scroll->ensureWidgetVisible(part, 0, 40);
        return part;
    }

    template<typename T>
    [[nodiscard]] T* shown() const
    {
        // A picker that has closed may still be a child of central, so it must be both visible and
        // open to count. Callers use the result at once and rely on the click before having opened
        // it.
        for (T* found : central->findChildren<T*>()) {
            if (found->isVisible() && found->isOpen())
                return found;
        }
        return nullptr;
    }

    // Saves and waits until the sheet has closed.
    static void save(TodoEditor* editor)
    {
        // The spy has to exist before the click, or a quick signal could be missed.
        QSignalSpy saved(editor, &TodoEditor::saved);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(saved.wait(10000)) << editor->error().value_or(QStringLiteral("no error")).toStdString();
    }

    // Takes the first match, so titles must be unique within a test. With no match it records a
    // failure and returns an empty task, and the caller carries on.
    [[nodiscard]] Todo stored(const QString& title) const
    {
        for (const Todo& todo : state->todos.todos()) {
            if (todo.title == title)
                return todo;
        }
        ADD_FAILURE() << "no stored task " << title.toStdString();
        return {};
    }

    // Declared before state, so the server is destroyed after the objects that talk to it.
    test::ServerFixture server;
    std::unique_ptr<test::AppState> state;
    Category work;
};

TEST_F(EditorEndToEnd, CreateEditClearAndReopen)
{
    // Create with every field filled in.
    TodoEditor* editor = open();
    QTest::keyClicks(editor->titleField()->editor(), QStringLiteral("Prepare the board deck"));
    QTest::keyClicks(editor->notesField()->editor(), QStringLiteral("Slides 1-12"));
    // Segments count from 0 and priorities from 1 here, so segment 2 is saved as priority 3.
    QTest::mouseClick(editor->priorityControl(), Qt::LeftButton, {}, editor->priorityControl()->segmentRect(2).center());
    QTest::mouseClick(reveal(editor, editor->groupDropDown()), Qt::LeftButton);
    ASSERT_NE(editor->groupDropDown()->menu(), nullptr);
    // The first entry stands for no group, as the clearing step below uses it, so index 1 is Work.
    editor->groupDropDown()->menu()->actions().at(1)->trigger();
    QTest::mouseClick(reveal(editor, editor->dateButton()), Qt::LeftButton);
    // Down moves one week in the grid, from 5 to 12 March, and Return takes that day.
    QTest::keyClick(shown<DatePicker>()->grid(), Qt::Key_Down);
    QTest::keyClick(shown<DatePicker>()->grid(), Qt::Key_Return);
    QTest::mouseClick(reveal(editor, editor->timeButton()), Qt::LeftButton);
    shown<TimePicker>()->field()->setText(QStringLiteral("9:05"));
    QTest::keyClick(shown<TimePicker>()->field()->editor(), Qt::Key_Return);
    QTest::mouseClick(reveal(editor, editor->autoCompleteSwitch()->toggle()), Qt::LeftButton);
    // Read as 60 + 30 = 90 minutes. Only the minutes are stored, which is why the reopened editor
    // writes it as "1h 30m".
    editor->estimateField()->setText(QStringLiteral("1h30"));
    // The suggestion is an hour before the date and time just set.
    QTest::mouseClick(reveal(editor, editor->addReminderButton()), Qt::LeftButton);
    // Return in both pickers accepts the suggestion unchanged: 09:05 less an hour is 08:05 on 12
    // March.
    QTest::keyClick(shown<DatePicker>()->grid(), Qt::Key_Return);
    QTest::keyClick(shown<TimePicker>()->field()->editor(), Qt::Key_Return);
    // Taken before saving, because the sheet closes then; the reopened editor is compared with
    // this copy.
    const editor::Values typed = editor->values();
    ASSERT_EQ(typed.reminders, QList<QDateTime>{QDateTime(QDate(2026, 3, 12), QTime(8, 5))});
    save(editor);

    Todo todo = stored(QStringLiteral("Prepare the board deck"));
    EXPECT_EQ(todo.notes, QStringLiteral("Slides 1-12"));
    EXPECT_EQ(todo.priority, 3);
    EXPECT_EQ(todo.category, work.id);
    EXPECT_EQ(todo.dueDate, QDate(2026, 3, 12));
    EXPECT_EQ(todo.dueTimeLabel(), QStringLiteral("09:05"));
    EXPECT_EQ(todo.estimatedMinutes, 90);
    EXPECT_TRUE(todo.autoComplete);
    ASSERT_EQ(todo.reminders.size(), 1);
    EXPECT_EQ(todo.reminders.front().remindAt, QDateTime(QDate(2026, 3, 12), QTime(8, 5)));

    // Reopened, the editor shows what was saved.
    editor = open(todo);
    editor::Values expected = typed;
    expected.estimate = QStringLiteral("1h 30m");
    EXPECT_EQ(editor->values(), expected);
    EXPECT_EQ(editor->groupDropDown()->label(), QStringLiteral("Work"));
    // The rewritten estimate text must not count as an edit by the user.
    EXPECT_FALSE(editor->hasChanges());

    // Clear every optional field.
    editor->notesField()->setText(QString());
    QTest::mouseClick(reveal(editor, editor->groupDropDown()), Qt::LeftButton);
    editor->groupDropDown()->menu()->actions().front()->trigger();
    // One click clears the date and the time together; both are checked after saving.
    QTest::mouseClick(reveal(editor, editor->clearDueButton()), Qt::LeftButton);
    QTest::mouseClick(reveal(editor, editor->autoCompleteSwitch()->toggle()), Qt::LeftButton);
    // Blanks alone count as no estimate, not as a mistake that would stop the save.
    editor->estimateField()->setText(QStringLiteral("  "));
    QTest::mouseClick(reveal(editor, editor->reminderRows().front()->removeButton()), Qt::LeftButton);
    save(editor);

    todo = stored(QStringLiteral("Prepare the board deck"));
    EXPECT_EQ(todo.notes, QString());
    EXPECT_EQ(todo.priority, 3);
    EXPECT_FALSE(todo.category.has_value());
    EXPECT_FALSE(todo.dueDate.has_value());
    EXPECT_FALSE(todo.dueTime.has_value());
    EXPECT_FALSE(todo.estimatedMinutes.has_value());
    EXPECT_FALSE(todo.autoComplete);
    EXPECT_TRUE(todo.reminders.isEmpty());

    editor = open(todo);
    // Starts from default values, so any field that was not cleared shows up as a difference.
    // Priority was left alone and keeps its 3.
    editor::Values cleared;
    cleared.title = QStringLiteral("Prepare the board deck");
    cleared.priority = 3;
    EXPECT_EQ(editor->values(), cleared);
    EXPECT_EQ(editor->dateButton()->text(), QStringLiteral("Date"));
    EXPECT_EQ(editor->timeButton()->text(), QStringLiteral("Time"));
}

TEST_F(EditorEndToEnd, AFailedSaveKeepsEveryTypedValue)
{
    // Created through the service directly, past the app's task list, so the list has to be loaded
    // before stored() can find the task.
    const Todo gone = awaitTask(TodoService(state->api).createTodo(NewTodo{.title = QStringLiteral("Old idea")}));
    awaitTask(state->todos.load());
    TodoEditor* editor = open(stored(QStringLiteral("Old idea")));
    QTest::keyClicks(editor->titleField()->editor(), QStringLiteral(", revised"));
    editor->notesField()->setText(QStringLiteral("Keep this text"));
    editor->estimateField()->setText(QStringLiteral("2h"));
    // Meanwhile the task goes away on the service.
    awaitTask(TodoService(state->api).deleteTodo(gone.id));

    // save() would insist on the saved signal, so this test clicks for itself and waits until
    // saving has ended either way.
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!editor->isSaving(), 10000);
    // Stops here when there is no error, because the lines below dereference it.
    ASSERT_TRUE(editor->error().has_value());
    EXPECT_FALSE(editor->error()->isEmpty());
    EXPECT_TRUE(editor->errorBanner()->isVisible());
    EXPECT_EQ(editor->errorBanner()->message(), *editor->error());
    EXPECT_EQ(editor->values().title, QStringLiteral("Old idea, revised"));
    EXPECT_EQ(editor->values().notes, QStringLiteral("Keep this text"));
    EXPECT_EQ(editor->values().estimate, QStringLiteral("2h"));
    EXPECT_TRUE(editor->saveButton()->isEnabled()) << "the user can press save again";
}

} // namespace
} // namespace orvel
