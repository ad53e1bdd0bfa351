// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"

#include <QDateTime>
#include <QListView>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class QVariantAnimation;
class QTimer;

namespace orvel {

class Menu;
class RingClock;
class TodoListDelegate;
class TodoListModel;

// The task list: one painted card per task over a TodoListModel, with an optional header that
// scrolls with the rows, keyboard and context-menu actions, swipe-to-delete and pull-to-refresh.
// It decides nothing about tasks: every action is a signal for the screen to act on.
class TodoListView : public QListView {
    Q_OBJECT
public:
    // How far a row must travel, as a part of its width, for a swipe to delete on release.
    static constexpr qreal swipeThreshold = 0.35;
    // How far the list must be pulled past its top to refresh.
    static constexpr int pullThreshold = 72;

    explicit TodoListView(QWidget* parent = nullptr);
    ~TodoListView() override;

    // Moves to the new list row by row; keeps the current task and the scroll position.
    void setTodos(const QList<Todo>& todos);
    [[nodiscard]] const QList<Todo>& todos() const;

    // Shown above the first row, scrolling with the rows; nullptr removes it. The view owns it.
    void setHeaderWidget(QWidget* header);
    [[nodiscard]] QWidget* headerWidget() const { return m_header; }

    [[nodiscard]] std::optional<std::int64_t> currentTaskId() const;
    void setCurrentTaskId(std::optional<std::int64_t> id);

    // The progress ring at the top, shown until set false.
    void setRefreshing(bool refreshing);
    // Marks the search's words in the rows; an empty query marks nothing.
    void setSearchQuery(const QString& query);
    [[nodiscard]] bool isRefreshing() const { return m_refreshing; }

    // The clock rows read for lateness; the local time unless set.
    void setClock(std::function<QDateTime()> clock);

    // While changes are off, tick boxes draw greyed and take no clicks (pointing at one says
    // why), rows do not swipe away, and the menu's entries that change a task are greyed with
    // why as their tooltip. Keys still ask, so that the screen can say why. Empty: changes on.
    void setChangesOff(const QString& why);
    [[nodiscard]] bool changesOff() const { return !m_changesOff.isEmpty(); }

    // Whether a row dragged sideways is carried somewhere else (rowDragged, rowDropped) rather
    // than swiped away. While on, no drag and no touchpad swipe ever deletes a row.
    void setCarriesRows(bool carries);
    [[nodiscard]] bool carriesRows() const { return m_carries; }
    // The task whose row is being carried, if any.
    [[nodiscard]] std::optional<std::int64_t> carriedTaskId() const;

    // The row's context menu at a global position; returns the open menu.
    Menu* showContextMenu(std::int64_t taskId, const QPoint& globalPos);
    // Shows a row partly swiped, as during a drag (offset negative: toward the leading edge).
    void setSwipeOffset(std::int64_t taskId, qreal offset);

    [[nodiscard]] QRect rowRect(std::int64_t taskId) const;
    [[nodiscard]] QRect tickBoxRect(std::int64_t taskId) const;

    [[nodiscard]] TodoListModel* todoModel() const { return m_model; }
    [[nodiscard]] TodoListDelegate* todoDelegate() const { return m_delegate; }

Q_SIGNALS:
    void currentTaskChanged(std::optional<std::int64_t> id);
    void openRequested(const orvel::Todo& todo);
    void toggleRequested(const orvel::Todo& todo);
    void deleteRequested(const orvel::Todo& todo);
    void editRequested(const orvel::Todo& todo);
    // Pull-to-refresh let go past the threshold; the ring turns until setRefreshing(false).
    void refreshRequested();
    // A carried row is over globalPos; let go there, or the carry was given up (Esc, focus
    // lost). After rowDropped or rowDragCancelled the row is back in its place.
    void rowDragged(const orvel::Todo& todo, const QPoint& globalPos);
    void rowDropped(const orvel::Todo& todo, const QPoint& globalPos);
    void rowDragCancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    enum class Drag { none, pending, swipe, pull, carry, cancelled };

    [[nodiscard]] const Todo* todoAt(const QPoint& viewportPos) const;
    // Whether the row of this task may be swiped away now.
    [[nodiscard]] bool swipeable(const Todo* todo) const;
    // Over a tick box while changes are off: shows why at pos (viewport coordinates).
    bool explainChangesOff(const QPoint& pos);
    [[nodiscard]] const Todo* currentTodo() const;
    void syncHeaderHeight();
    void relayout();
    void finishSwipe();
    void endCarry(bool cancelled, const QPoint& globalPos = {});
    void springBack();
    void setPull(qreal distance);
    void updateRow(std::int64_t taskId);

    TodoListModel* m_model;
    TodoListDelegate* m_delegate;
    QPointer<QWidget> m_header;
    std::optional<std::int64_t> m_lastReportedId;
    std::optional<std::int64_t> m_hoveredId;

    Drag m_drag = Drag::none;
    QPoint m_pressPos;
    std::optional<std::int64_t> m_pressId;
    bool m_pressOnTick = false;
    std::optional<std::int64_t> m_swipeId;
    qreal m_swipeOffset = 0;
    bool m_carries = false;

    std::optional<Todo> m_carried;
    QVariantAnimation* m_spring;
    QTimer* m_wheelSwipeEnd;
    QTimer* m_wheelPullEnd;

    QString m_changesOff;

    qreal m_pull = 0;
    bool m_refreshing = false;
    RingClock* m_ring;
};

} // namespace orvel
