// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "providers/undo_queue.h"

#include "providers/todo_provider.h"
#include "services/error_text.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace orvel {

namespace {

// Keeps the last delete or tick-off undoable until its timer fires or another step replaces it.
// remove() and toggle() first commit() the pending step and then store their own in m_pending,
// which undo() reverses and commit() ends. The coroutines send() and sendToggle() run without
// being awaited and count what is in flight in m_sending and m_toggling. flush() and
// flushAndWait() rely on that count, and on settled(), to know when the deletes have been
// answered.
std::optional<Todo> listed(const TodoProvider& todos, std::int64_t id)
{
    for (const Todo& todo : todos.todos()) {
        if (todo.id == id) {
            return todo;
        }
    }
    return std::nullopt;
}

} // namespace

UndoQueue::UndoQueue(TodoProvider& todos, QObject* parent)
    : QObject(parent)
    , m_todos(todos)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(defaultTimeout);
    connect(m_timer, &QTimer::timeout, this, [this] { commit(); });
}

UndoQueue& UndoQueue::of(TodoProvider& todos)
{
    // The queue is parented to the store below, so the next call finds it here and it dies with
    // the store.
    if (auto* queue = todos.findChild<UndoQueue*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *queue;
    }
    return *new UndoQueue(todos, &todos);
}

void UndoQueue::setTimeout(int ms)
{
    m_timer->setInterval(ms);
}

int UndoQueue::timeout() const
{
    return m_timer->interval();
}

bool UndoQueue::remove(const Todo& todo)
{
    // The hold comes before commit(), so a refused delete leaves the earlier step pending and
    // still undoable.
    if (!todo.canEdit() || !m_todos.holdDelete(todo.id)) {
        return false;
    }
    // The step before ends here: its toast is about to make way for this one.
    commit();
    m_pending = Step{Kind::deleted, todo, ++m_serial};
    m_timer->start();
    Q_EMIT pendingChanged();
    return true;
}

bool UndoQueue::toggle(const Todo& todo)
{
    // Ticking a finished task back to open is sent too, but makes no undoable step.
    const bool undoable = todo.canEdit() && !todo.completed && listed(m_todos, todo.id).has_value();
    if (undoable) {
        commit();
        m_pending = Step{Kind::markedDone, todo, ++m_serial};
        m_timer->start();
    }
    // Runs after m_pending is set, because sendToggle() inspects the pending step once the store
    // has answered.
    sendToggle(todo);
    if (undoable) {
        Q_EMIT pendingChanged();
    }
    return undoable;
}

bool UndoQueue::undo()
{
    if (!m_pending) {
        return false;
    }
    const Step step = *m_pending;
    m_pending.reset();
    m_timer->stop();
    if (step.kind == Kind::deleted) {
        if (m_todos.cancelHeldDelete(step.todo.id)) {
            Q_EMIT deleteUndone(step.todo.id);
        }
    } else if (m_toggling.contains(step.todo.id)) {
        // The first toggle is still unanswered, so sendToggle() does the ticking back when its
        // count reaches zero.
        m_undoAfterToggle.insert(step.todo.id);
    } else {
        tickBackOn(step.todo.id);
    }
    Q_EMIT pendingChanged();
    return true;
}

void UndoQueue::commit(std::optional<quint64> serial)
{
    // A notice showing serial 4 cannot end step 5: the numbers differ and nothing happens.
    if (!m_pending || (serial && *serial != m_pending->serial)) {
        return;
    }
    const Step step = *m_pending;
    m_pending.reset();
    m_timer->stop();
    if (step.kind == Kind::deleted) {
        send(step.todo.id);
    }
    Q_EMIT pendingChanged();
}

QCoro::Task<> UndoQueue::flush(int boundMs)
{
    commit();
    // send() raises its count before it first suspends, so a delete just committed is seen here.
    // With none in flight settled() would not come, and the wait would last the whole bound.
    if (!sending()) {
        co_return;
    }
    co_await qCoro(this, &UndoQueue::settled, std::chrono::milliseconds(boundMs));
}

void UndoQueue::flushAndWait(int boundMs)
{
    commit();
    if (!sending()) {
        return;
    }
    QEventLoop loop;
    connect(this, &UndoQueue::settled, &loop, &QEventLoop::quit);
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (sending()) {
        qWarning().noquote() << QStringLiteral("Gave up waiting for a task's deletion to be answered");
    }
}

QCoro::Task<> UndoQueue::send(std::int64_t id)
{
    // The queue can be destroyed while the request is out; members are touched afterwards only if
    // this pointer still holds.
    QPointer<UndoQueue> self(this);
    ++m_sending;
    try {
        co_await m_todos.sendHeldDelete(id);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Deleting a task failed: ") + errorText(error);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Deleting a task failed");
    }
    if (!self) {
        co_return;
    }
    if (--m_sending == 0) {
        Q_EMIT settled();
    }
}

QCoro::Task<> UndoQueue::sendToggle(Todo todo)
{
    QPointer<UndoQueue> self(this);
    const std::int64_t id = todo.id;
    ++m_toggling[id];
    // The store's toggle never throws: a refusal puts the task back by itself.
    co_await m_todos.toggle(std::move(todo));
    if (!self) {
        co_return;
    }
    // A refused tick-off has put the task back already: there is nothing left to undo.
    if (m_pending && m_pending->kind == Kind::markedDone && m_pending->todo.id == id) {
        const std::optional<Todo> current = listed(m_todos, id);
        if (!current || !current->completed) {
            m_pending.reset();
            m_timer->stop();
            Q_EMIT pendingChanged();
        }
    }
    if (--m_toggling[id] > 0) {
        co_return;
    }
    // The entry must go, not stay at zero, since undo() takes its mere presence as a toggle in
    // flight.
    m_toggling.remove(id);
    if (m_undoAfterToggle.remove(id)) {
        tickBackOn(id);
    }
}

void UndoQueue::tickBackOn(std::int64_t id)
{
    // Only a tick that took hold is taken back; a refused one has put the task back already.
    const std::optional<Todo> current = listed(m_todos, id);
    if (current && current->completed) {
        sendToggle(*current);
    }
}

} // namespace orvel
