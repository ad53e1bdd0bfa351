// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/navigation.h"

#include "providers/todo_provider.h"
#include "screens/immersive_screen.h"
#include "screens/page_stack.h"
#include "screens/settings_screen.h"
#include "screens/share_screen.h"
#include "screens/todo_editor.h"
#include "widgets/task_detail.h"

namespace orvel {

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
    app.toggleTask = [todos](QWidget*, const Todo& todo) { todos->toggle(todo); };
    app.deleteTask = [todos](QWidget*, const Todo& todo) { todos->deleteTodo(todo.id); };
    return app;
}

} // namespace orvel
