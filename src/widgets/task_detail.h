// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"
#include "widgets/app_context.h"

#include <QWidget>

#include <functional>

namespace orvel {

// The read-out of one task with the buttons that act on it. It always shows the task store's
// freshest copy of its task. Docked in the wide layout's right column, or in a sheet.
class TaskDetail : public QWidget {
    Q_OBJECT

public:
    TaskDetail(AppContext app, Todo todo, std::function<void()> onClose, bool docked, QWidget* parent = nullptr);

    [[nodiscard]] std::int64_t taskId() const { return m_todo.id; }

private:
    AppContext m_app;
    Todo m_todo;
    std::function<void()> m_onClose;
    bool m_docked;
};

// Opens the detail of todo in a sheet that takes 85 % of the window's height. Returns the
// detail; the sheet deletes it when it closes.
TaskDetail* showTaskDetail(QWidget* context, const AppContext& app, const Todo& todo);

} // namespace orvel
