// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <cstdint>
#include <optional>

class QTimer;

namespace orvel {

class TodoProvider;

// The last delete or tick-off of the task store, undoable for a short while. A delete is held
// back (TodoProvider::holdDelete) and only sent when the step ends: its time runs out, a new
// step starts, or commit() or flush() is called. Undo cancels a held delete without any request
// and ticks a task back on through the normal toggle. One step is pending at a time: a new one
// sends the previous held delete first, so that nothing piles up unsent.
class UndoQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTimeout = 6000;

    enum class Kind { deleted, markedDone };
    struct Step {
        Kind kind = Kind::deleted;
        Todo todo;
        // Tells the steps apart, so that whoever shows one acts only on its own.
        quint64 serial = 0;
    };

    explicit UndoQueue(TodoProvider& todos, QObject* parent = nullptr);
    // The one queue of a task store, made on first use and owned by the store.
    [[nodiscard]] static UndoQueue& of(TodoProvider& todos);

    // How long a step stays undoable; tests shorten it.
    void setTimeout(int ms);
    [[nodiscard]] int timeout() const;

    // Deletes the task, held back as the pending step. False, and nothing happens, when the task
    // is not in the store's list or the store is offline.
    bool remove(const Todo& todo);
    // Ticks the task off or on again through the store; ticking off becomes the pending step,
    // and then it is true.
    bool toggle(const Todo& todo);

    [[nodiscard]] const std::optional<Step>& pending() const { return m_pending; }
    // Undoes the pending step; false when there is none.
    bool undo();
    // Ends the pending step (of that serial, when given) for good: a held delete is sent now.
    void commit(std::optional<quint64> serial = std::nullopt);
    // Commits, then waits until every delete sent has been answered, at most boundMs.
    QCoro::Task<> flush(int boundMs = 3000);
    // The same for the quit path, where no coroutine may be left running: blocks in a local
    // event loop for at most boundMs.
    void flushAndWait(int boundMs = 3000);
    // Whether deletes are on their way to the service.
    [[nodiscard]] bool sending() const { return m_sending > 0; }

Q_SIGNALS:
    // A step started or ended.
    void pendingChanged();
    // The last delete on its way has been answered.
    void settled();
    // A held delete was undone: the task is back in the store's list.
    void deleteUndone(std::int64_t taskId);

private:
    QCoro::Task<> send(std::int64_t id);
    QCoro::Task<> sendToggle(Todo todo);
    void tickBackOn(std::int64_t id);

    TodoProvider& m_todos;
    QTimer* m_timer;
    std::optional<Step> m_pending;
    quint64 m_serial = 0;
    int m_sending = 0;
    // Tick-offs still on their way, and those undone meanwhile: they are ticked back on once
    // the first answer is in, so the two requests cannot overtake each other.
    QHash<std::int64_t, int> m_toggling;
    QSet<std::int64_t> m_undoAfterToggle;
};

} // namespace orvel
