// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"
#include "widgets/app_context.h"

#include <QWidget>

#include <optional>

namespace orvel {

// The form that creates a task, edits one, or shows a read-only one.
class TodoEditor : public QWidget {
    Q_OBJECT

public:
    TodoEditor(AppContext app, std::optional<Todo> todo, QWidget* parent = nullptr);

private:
    AppContext m_app;
    std::optional<Todo> m_todo;
};

// Opens the editor for todo, or for a new task when todo is empty, in a sheet over the window
// of context. Returns the form; the sheet deletes it when it closes.
TodoEditor* showTodoEditor(QWidget* context, const AppContext& app, std::optional<Todo> todo = std::nullopt);

} // namespace orvel
