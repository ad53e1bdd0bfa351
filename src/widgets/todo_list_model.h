// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvel {

// The rows of a task list: an optional header row (the list's header widget sits on it), then
// one row per task. setTodos moves the model to a new list with row inserts, removes, moves
// and dataChanged, never a reset while the ids stay, so that views keep their current row and
// scroll position and repaint only the rows that changed.
class TodoListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TodoRole = Qt::UserRole + 1, // the Todo itself
        TaskIdRole,                  // qint64
        HeaderRole,                  // true on the header row
    };

    explicit TodoListModel(QObject* parent = nullptr);

    // Returns the ids of tasks whose record changed in place.
    QList<std::int64_t> setTodos(const QList<Todo>& todos);
    [[nodiscard]] const QList<Todo>& todos() const { return m_todos; }

    void setHasHeader(bool hasHeader);
    [[nodiscard]] bool hasHeader() const { return m_hasHeader; }
    [[nodiscard]] int headerRows() const { return m_hasHeader ? 1 : 0; }

    // The clock the accessible texts read (lateness); the local time unless set.
    void setClock(std::function<QDateTime()> clock);

    [[nodiscard]] const Todo* todoAt(int row) const;
    [[nodiscard]] const Todo* todoAt(const QModelIndex& index) const { return todoAt(index.row()); }
    [[nodiscard]] QModelIndex indexOfTask(std::int64_t id) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rebuildRows();

    QList<Todo> m_todos;
    QHash<std::int64_t, int> m_rowOfId; // position in m_todos
    bool m_hasHeader = false;
    bool m_duplicates = false;
    std::function<QDateTime()> m_clock;
};

} // namespace orvel
