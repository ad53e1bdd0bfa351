// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"
#include "widgets/app_context.h"
#include "widgets/attachment_list.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLayout;
class QVBoxLayout;

namespace orvel {

class IconButton;

// The read-out of one task with the buttons that act on it. It always shows the task store's
// freshest copy of its task, and the copy it was given while the store holds none. When a
// task the store held disappears from it (deleted or unshared elsewhere), the view closes.
// Docked in the wide layout's right column, or in a sheet.
class TaskDetail : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    TaskDetail(AppContext app, Todo todo, std::function<void()> onClose, bool docked, QWidget* parent = nullptr);
    TaskDetail(AppContext app, Todo todo, std::function<void()> onClose, bool docked, AttachmentAdapters files,
               QWidget* parent = nullptr);

    [[nodiscard]] std::int64_t taskId() const { return m_todo.id; }
    [[nodiscard]] bool docked() const { return m_docked; }
    // The store's copy of the task, else the one given.
    [[nodiscard]] Todo currentTodo() const;
    [[nodiscard]] AttachmentList* attachments() const { return m_files; }

    // The clock that lateness is read against; the system clock by default.
    void setClock(Clock clock);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void rebuild(const Todo& todo, bool late);
    void closeView();
    void edit();
    void share();
    void askDelete();
    void _delete(std::int64_t id);
    [[nodiscard]] QDateTime now() const;

    AppContext m_app;
    Todo m_todo;
    std::function<void()> m_onClose;
    bool m_docked;
    Clock m_clock;
    // Whether the store has held the task since this view opened; its leaving then closes it.
    bool m_held = false;
    bool m_deleting = false;
    bool m_closed = false;
    std::optional<std::pair<Todo, bool>> m_shown;

    QHBoxLayout* m_marks;
    QVBoxLayout* m_top;
    QLayout* m_actions;
    IconButton* m_close;
    AttachmentList* m_files;
};

// Opens the detail of todo in a sheet that takes 85 % of the window's height. Returns the
// detail; the sheet deletes it when it closes.
TaskDetail* showTaskDetail(QWidget* context, const AppContext& app, const Todo& todo);

} // namespace orvel
