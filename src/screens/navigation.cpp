// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/navigation.h"

#include "providers/todo_provider.h"
#include "providers/undo_queue.h"
#include "screens/immersive_screen.h"
#include "screens/page_stack.h"
#include "screens/settings_screen.h"
#include "screens/share_screen.h"
#include "screens/todo_editor.h"
#include "ui/toast.h"
#include "widgets/task_detail.h"

#include <QPointer>

namespace orvel {

namespace {

// The toast of the queue's pending step. Its Undo undoes the step; its going (time out, a newer
// notice, the window closing) ends the step for good; a step that ends another way (Ctrl+Z, a
// newer step) takes the toast away.
void showUndoToast(QWidget* context, UndoQueue& queue)
{
    const std::optional<UndoQueue::Step>& step = queue.pending();
    if (!context || !step)
        return;
    const quint64 serial = step->serial;
    QPointer<UndoQueue> owner(&queue);
    const auto stillPending = [owner, serial] {
        return owner && owner->pending() && owner->pending()->serial == serial;
    };
    Toast* toast = Toast::show(
        context,
        step->kind == UndoQueue::Kind::deleted ? QStringLiteral("Task deleted") : QStringLiteral("Marked done"),
        QStringLiteral("Undo"),
        [owner, stillPending] {
            if (stillPending())
                owner->undo();
        },
        queue.timeout());
    QObject::connect(toast, &Toast::dismissed, &queue, [owner, serial] {
        if (owner)
            owner->commit(serial);
    });
    QObject::connect(&queue, &UndoQueue::pendingChanged, toast, [toast, stillPending] {
        if (!stillPending())
            toast->dismiss();
    });
}

} // namespace

namespace {

// Offline nothing can be sent: the change is refused before it shows, and the notice says why.
bool refusedOffline(QWidget* context, const TodoProvider& todos)
{
    const std::optional<QString> why = todos.changesRefused();
    if (!why)
        return false;
    if (context) {
        Toast::dismissCurrent(context);
        Toast::show(context, *why);
    }
    return true;
}

} // namespace

void toggleWithUndo(QWidget* context, TodoProvider& todos, const Todo& todo)
{
    if (refusedOffline(context, todos))
        return;
    UndoQueue& queue = UndoQueue::of(todos);
    if (queue.toggle(todo))
        showUndoToast(context, queue);
}

void deleteWithUndo(QWidget* context, TodoProvider& todos, const Todo& todo)
{
    if (refusedOffline(context, todos))
        return;
    UndoQueue& queue = UndoQueue::of(todos);
    if (queue.remove(todo))
        showUndoToast(context, queue);
}

AppContext makeAppContext(AuthProvider* auth, TodoProvider* todos, SettingsProvider* settings, ApiClient* api)
{
    AppContext app;
    app.auth = auth;
    app.todos = todos;
    app.settings = settings;
    app.api = api;
    // Each way builds the context it hands on when it is called, so that no way holds itself.
    const auto again = [=] { return makeAppContext(auth, todos, settings, api); };
    app.editTask = [again](QWidget* context, std::optional<Todo> todo) {
        showTodoEditor(context, again(), std::move(todo));
    };
    app.newTaskAt = [again](QWidget* context, QDateTime deadline, int minutes) {
        showNewTodoEditor(context, again(), editor::newTaskAt(deadline, minutes));
    };
    app.showTask = [again](QWidget* context, const Todo& todo) { showTaskDetail(context, again(), todo); };
    app.share = [again](QWidget* context, const QString& title, std::optional<std::int64_t> groupId,
                        std::optional<std::int64_t> taskId) {
        if (PageStack* stack = PageStack::of(context))
            stack->push(new ShareScreen(again(), title, groupId, taskId));
    };
    app.openSettings = [again](QWidget* context) {
        if (PageStack* stack = PageStack::of(context))
            stack->push(new SettingsScreen(again()));
    };
    app.immersive = [again](QWidget* context, bool dayMode) {
        if (PageStack* stack = PageStack::of(context))
            stack->push(new ImmersiveScreen(again(), dayMode));
    };
    app.toggleTask = [todos](QWidget* context, const Todo& todo) { toggleWithUndo(context, *todos, todo); };
    app.deleteTask = [todos](QWidget* context, const Todo& todo) { deleteWithUndo(context, *todos, todo); };
    return app;
}

} // namespace orvel
