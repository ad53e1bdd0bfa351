// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "app/gallery.h"
#include "app/screen_galleries.h"
#include "screens/todo_editor.h"
#include "theme/text_label.h"
#include "ui/button.h"
#include "ui/text_field.h"

#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace orvel {
namespace {

using Choose = std::function<std::optional<Todo>(const FixtureSession&)>;
using Then = std::function<void(TodoEditor*)>;

// Returns a copy of the loaded task, which a page may change without touching the session's own
// list. An id that is not loaded gives an empty optional, the same value that the new-task page
// passes to the editor.
std::optional<Todo> demoTask(const FixtureSession& session, std::int64_t id)
{
    for (const Todo& todo : session.todos.todos()) {
        if (todo.id == id)
            return todo;
    }
    return std::nullopt;
}

// A signed-in page with the editor open over it; then acts on the open editor.
QWidget* editorPage(GalleryStage& stage, Choose choose, Then then = {})
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new TextLabel(QStringLiteral("Tasks"), TextStyle::display));
    column->addStretch(1);
    auto* session = new FixtureSession(page);
    session->signIn();
    // The task is chosen only now, after the page is shown. By then signIn has returned, and it
    // waits for the lists, so choose can look a task up by its id.
    stage.afterShown([page, session, choose = std::move(choose), then = std::move(then)] {
        TodoEditor* editor = showTodoEditor(page, session->app(), choose(*session));
        if (then)
            then(editor);
    });
    return page;
}

} // namespace

void addEditorPages(Gallery& gallery)
{
    // An empty optional opens the editor with no task behind it.
    gallery.addPage(QStringLiteral("editor-new"), [](GalleryStage& stage) {
        return editorPage(stage, [](const FixtureSession&) { return std::optional<Todo>(); });
    });
    gallery.addPage(QStringLiteral("editor-edit"), [](GalleryStage& stage) {
        return editorPage(
            stage,
            [](const FixtureSession& session) {
                // The report: one reminder already passed, one still to come.
                std::optional<Todo> todo = demoTask(session, 101);
                // The canned reminder is for yesterday at 08:00 and the added one for tomorrow at
                // 07:30. With the session at 5 March, that is 4 March and 6 March. Only the copy
                // given to the editor gains the second one.
                if (todo) {
                    todo->reminders.append(
                        Reminder{2, QDateTime(session.now.date().addDays(1), QTime(7, 30))});
                }
                return todo;
            },
            [](TodoEditor* editor) {
                // An estimate the durations code refuses puts its message in the error box.
                editor->estimateField()->setText(QStringLiteral("9 days"));
                editor->saveButton()->click();
                // Once laid out, the reminders are scrolled into view.
                QTimer::singleShot(0, editor, [editor] {
                    // The timer runs once control is back in the event loop, and having the editor
                    // as its context drops the call if the editor is deleted first. With no
                    // reminder rows there is nothing to scroll to.
                    if (!editor->reminderRows().isEmpty())
                        editor->reveal(editor->addReminderButton());
                });
            });
    });
    // Task 106 comes with "read" access, which is what sets this page apart from the edit page.
    gallery.addPage(QStringLiteral("editor-readonly"), [](GalleryStage& stage) {
        return editorPage(stage, [](const FixtureSession& session) { return demoTask(session, 106); });
    });
    // Task 104 has both a due date and a due time, tomorrow at 11:00, so this page and the time
    // picker's page each open on a value already set.
    gallery.addPage(QStringLiteral("editor-date-picker"), [](GalleryStage& stage) {
        return editorPage(
            stage, [](const FixtureSession& session) { return demoTask(session, 104); },
            [](TodoEditor* editor) { editor->dateButton()->click(); });
    });
    gallery.addPage(QStringLiteral("editor-time-picker"), [](GalleryStage& stage) {
        return editorPage(
            stage, [](const FixtureSession& session) { return demoTask(session, 104); },
            [](TodoEditor* editor) { editor->timeButton()->click(); });
    });
}

} // namespace orvel
