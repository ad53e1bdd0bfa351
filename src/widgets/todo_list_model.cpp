// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/todo_list_model.h"

#include "widgets/todo_tile.h"

#include <QSet>

#include <utility>

namespace orvel {

// Holds the tasks in m_todos and, beside them, a map from task id to position. setTodos turns the
// held list into the given one in four steps: remove, reorder, insert, then update records, each
// relying on the one before. Positions in the list and the map leave out the header, so model rows
// are those plus headerRows(). Whatever changes the order or the set of tasks has to refresh the
// map with rebuildRows, which also notes repeated ids; those make the next setTodos take the list
// whole.
TodoListModel::TodoListModel(QObject* parent) : QAbstractListModel(parent) {}

void TodoListModel::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

namespace {
// Beyond these the list is taken in one step rather than row by row: a new sort order or a
// different group is a new list, not an edit of the old one.
constexpr int maxMoves = 32;
constexpr int maxInsertRuns = 64;
} // namespace

// The returned ids are those of kept tasks with a new record; inserted tasks are not among them,
// and a list taken whole returns none.
QList<std::int64_t> TodoListModel::setTodos(const QList<Todo>& todos)
{
    const int offset = headerRows();
    const auto takeWhole = [&] {
        // A reset would make the view release its header widget: with a header the task rows go
        // and come as one block each instead.
        if (m_hasHeader) {
            if (!m_todos.isEmpty()) {
                beginRemoveRows({}, offset, offset + static_cast<int>(m_todos.size()) - 1);
                m_todos.clear();
                rebuildRows();
                endRemoveRows();
            }
            if (!todos.isEmpty()) {
                beginInsertRows({}, offset, offset + static_cast<int>(todos.size()) - 1);
                m_todos = todos;
                rebuildRows();
                endInsertRows();
            }
            return QList<std::int64_t>{};
        }
        beginResetModel();
        m_todos = todos;
        rebuildRows();
        endResetModel();
        return QList<std::int64_t>{};
    };
    // Ids must name rows; a list that repeats one is taken whole, and so is its successor.
    if (m_todos.isEmpty() || m_duplicates)
        return takeWhole();

    QSet<std::int64_t> incoming;
    incoming.reserve(todos.size());
    bool duplicates = false;
    for (const Todo& todo : todos) {
        if (incoming.contains(todo.id))
            duplicates = true;
        incoming.insert(todo.id);
    }

    if (duplicates)
        return takeWhole();

    // 1. Rows whose task went away, in runs from the bottom so that earlier rows keep their places.
    for (int i = static_cast<int>(m_todos.size()) - 1; i >= 0;) {
        if (incoming.contains(m_todos.at(i).id)) {
            --i;
            continue;
        }
        // With ids 1 to 5 held and 2 and 3 gone, i stops at 2 and first walks down to 1; rows 1 to
        // 2 go in one signal pair and the search goes on at 0.
        int first = i;
        while (first > 0 && !incoming.contains(m_todos.at(first - 1).id))
            --first;
        beginRemoveRows({}, first + offset, i + offset);
        m_todos.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }
    rebuildRows();

    // 2. The kept rows into their new order.
    QList<std::int64_t> keptOrder;
    keptOrder.reserve(m_todos.size());
    for (const Todo& todo : todos)
        if (m_rowOfId.contains(todo.id))
            keptOrder.append(todo.id);
    int moves = 0;
    // keptOrder now has the same ids as m_todos, so the two can be walked side by side. Going from
    // 1, 2, 3 to 3, 1, 2 is one move, from 2 to 0.
    for (int target = 0; target < keptOrder.size(); ++target) {
        if (m_todos.at(target).id == keptOrder[target])
            continue;
        if (++moves > maxMoves) {
            Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
            const QModelIndexList before = persistentIndexList();
            QList<Todo> ordered;
            ordered.reserve(m_todos.size());
            for (const std::int64_t id : keptOrder)
                ordered.append(m_todos.at(m_rowOfId.value(id)));
            QModelIndexList after;
            after.reserve(before.size());
            for (const QModelIndex& old : before) {
                const Todo* todo = todoAt(old.row());
                int row = old.row();
                if (todo)
                    row = static_cast<int>(keptOrder.indexOf(todo->id)) + offset;
                after.append(index(row, old.column()));
            }
            m_todos = std::move(ordered);
            rebuildRows();
            changePersistentIndexList(before, after);
            Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
            break;
        }
        const int from = m_rowOfId.value(keptOrder[target]);
        // from > target: every row before target is already in place.
        beginMoveRows({}, from + offset, from + offset, {}, target + offset);
        m_todos.move(from, target);
        endMoveRows();
        // A move shifts the rows between target and from by one, and the next lookup needs their
        // new positions.
        rebuildRows();
    }

    // 3. New rows, in runs.
    int runs = 0;
    // A run starts at a new task that is first or follows a kept one: with 1 and 2 kept, 9, 1, 8,
    // 7, 2 has two runs. They are counted before inserting, as inserted ids join the map.
    for (int target = 0; target < todos.size(); ++target)
        if (!m_rowOfId.contains(todos[target].id) && (target == 0 || m_rowOfId.contains(todos[target - 1].id)))
            ++runs;
    if (runs > maxInsertRuns)
        return takeWhole();
    for (int target = 0; target < todos.size();) {
        if (m_rowOfId.contains(todos[target].id)) {
            ++target;
            continue;
        }
        int last = target;
        while (last + 1 < todos.size() && !m_rowOfId.contains(todos[last + 1].id))
            ++last;
        beginInsertRows({}, target + offset, last + offset);
        for (int i = target; i <= last; ++i)
            m_todos.insert(i, todos[i]);
        // The new ids go in before the signal so that its receivers can find them. Kept rows
        // further down get their new positions from the rebuild after the loop.
        for (int i = target; i <= last; ++i)
            m_rowOfId.insert(todos[i].id, i);
        endInsertRows();
        target = last + 1;
    }
    rebuildRows();

    // 4. Rows whose record changed, one signal per run.
    QList<std::int64_t> changed;
    // Both lists now hold the same ids in the same order, so one row number serves for both.
    for (int row = 0; row < todos.size();) {
        if (m_todos.at(row) == todos[row]) {
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < todos.size() && !(m_todos.at(last + 1) == todos[last + 1]))
            ++last;
        for (int i = row; i <= last; ++i) {
            m_todos[i] = todos[i];
            changed.append(todos[i].id);
        }
        Q_EMIT dataChanged(index(row + offset), index(last + offset));
        row = last + 1;
    }
    return changed;
}

void TodoListModel::setHasHeader(bool hasHeader)
{
    if (hasHeader == m_hasHeader)
        return;
    if (hasHeader) {
        beginInsertRows({}, 0, 0);
        // rowCount depends on this flag, so it has to change between the begin and the end call.
        m_hasHeader = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, 0, 0);
        m_hasHeader = false;
        endRemoveRows();
    }
}

// The pointer leads into m_todos and holds only until the list changes. The header row and the -1
// of an invalid index both come out below 0 and give null.
const Todo* TodoListModel::todoAt(int row) const
{
    const int at = row - headerRows();
    if (at < 0 || at >= m_todos.size())
        return nullptr;
    return &m_todos[at];
}

QModelIndex TodoListModel::indexOfTask(std::int64_t id) const
{
    const auto found = m_rowOfId.constFind(id);
    return found == m_rowOfId.constEnd() ? QModelIndex() : index(found.value() + headerRows());
}

int TodoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_todos.size()) + headerRows();
}

QVariant TodoListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (m_hasHeader && index.row() == 0)
        return role == HeaderRole ? QVariant(true) : QVariant();
    const Todo* todo = todoAt(index.row());
    if (!todo)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return todo->title;
    case Qt::AccessibleTextRole:
        return tileAccessibleText(*todo, m_clock ? m_clock() : QDateTime::currentDateTime());
    case TodoRole:
        return QVariant::fromValue(*todo);
    case TaskIdRole:
        return QVariant::fromValue<qint64>(todo->id);
    case HeaderRole:
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags TodoListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || (m_hasHeader && index.row() == 0))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TodoListModel::rebuildRows()
{
    m_rowOfId.clear();
    m_rowOfId.reserve(m_todos.size());
    for (int i = 0; i < m_todos.size(); ++i)
        m_rowOfId.insert(m_todos.at(i).id, i); // at(): reading must not detach the shared list
    // For ids 5, 5, 6 the map ends with two entries against three tasks.
    m_duplicates = m_rowOfId.size() != m_todos.size();
}

} // namespace orvel
