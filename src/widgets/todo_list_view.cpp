// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/todo_list_view.h"

#include "theme/motion.h"
#include "theme/palette_context.h"
#include "theme/tones.h"
#include "ui/menu.h"
#include "ui/spinner.h"
#include "widgets/todo_list_delegate.h"
#include "widgets/todo_list_model.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <utility>

namespace orvel {
namespace {

// Shows the tasks as a scrolling list and turns mouse, touchpad and key input into signals that
// ask for changes. A left press starts as pending, and the moves after it settle it as a swipe, a
// carry, a pull or a cancelled drag; still pending at release, it is a click. Swipe state is held
// here and handed to the delegate, which paints it, so both change together. New records reach the
// delegate's caches first, then the model, then a new layout if rows or heights differ. Tasks are
// copied before a signal, because a slot may replace the list.
constexpr int dragStart = 8;          // pixels before a press becomes a swipe or a pull
constexpr int layoutBatch = 64;       // rows laid out per step while a long list first opens
constexpr int measuredEnough = 400;   // unmeasured rows that still lay out in one step
constexpr int ringDiameter = 28;

} // namespace

TodoListView::TodoListView(QWidget* parent)
    : QListView(parent),
      m_model(new TodoListModel(this)),
      m_delegate(new TodoListDelegate(this)),
      m_spring(new QVariantAnimation(this)),
      m_wheelSwipeEnd(new QTimer(this)),
      m_wheelPullEnd(new QTimer(this)),
      m_ring(nullptr)
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setAccessibleName(QStringLiteral("Tasks"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Pixel scrolling is what lets setTodos and resizeEvent restore a position to the pixel from
    // the scroll bar's value.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::Batched);
    setBatchSize(layoutBatch);
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_ring = new RingClock(viewport());

    m_spring->setDuration(motion::quick);
    m_spring->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!m_swipeId)
            return;
        m_swipeOffset = value.toReal();
        m_delegate->setSwipe(m_swipeId, m_swipeOffset);
        updateRow(*m_swipeId);
    });
    // finished comes only when the spring runs to its end. After stop() the swiped id and offset
    // stay, so a new swipe can go on from there. The id is copied first because updateRow still
    // needs it.
    connect(m_spring, &QVariantAnimation::finished, this, [this] {
        const auto id = m_swipeId;
        m_swipeId.reset();
        m_swipeOffset = 0;
        m_delegate->setSwipe(std::nullopt, 0);
        if (id)
            updateRow(*id);
    });

    // A touchpad swipe has no release: it ends when the events stop coming.
    m_wheelSwipeEnd->setSingleShot(true);
    // Each sideways wheel event restarts this timer, so 180 ms of quiet ends the swipe.
    m_wheelSwipeEnd->setInterval(180);
    connect(m_wheelSwipeEnd, &QTimer::timeout, this, &TodoListView::finishSwipe);
    m_wheelPullEnd->setSingleShot(true);
    m_wheelPullEnd->setInterval(300);
    connect(m_wheelPullEnd, &QTimer::timeout, this, [this] { setPull(0); });

    // The delegate adds the end space by row number, header included; with no rows this gives -1,
    // which matches none. Moves keep the count and need no update.
    const auto lastRowMoved = [this] { m_delegate->setLastRow(m_model->rowCount() - 1); };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, lastRowMoved);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, lastRowMoved);
    connect(m_model, &QAbstractItemModel::modelReset, this, lastRowMoved);
    connect(&PaletteContext::instance(), &PaletteContext::changed, viewport(), qOverload<>(&QWidget::update));
}

TodoListView::~TodoListView() = default;

const QList<Todo>& TodoListView::todos() const
{
    return m_model->todos();
}

void TodoListView::setClock(std::function<QDateTime()> clock)
{
    m_delegate->setClock(clock);
    m_model->setClock(std::move(clock));
    relayout();
}

void TodoListView::setTodos(const QList<Todo>& todos)
{
    const std::optional<std::int64_t> current = currentTaskId();
    const int scroll = verticalScrollBar()->value();
    const int cardWidth = std::max(0, viewport()->width() - 2 * TodoListDelegate::sidePadding);

    // Changed tasks are forgotten before the model announces them, so no stale layout is painted;
    // the layout is redone only when rows came, went, moved or changed height.
    bool sameRows = todos.size() == m_model->todos().size();
    bool heightsMoved = false;
    if (!m_model->todos().isEmpty()) {
        QHash<std::int64_t, const Todo*> incoming;
        incoming.reserve(todos.size());
        for (const Todo& todo : todos)
            incoming.insert(todo.id, &todo);
        const QList<Todo>& held = m_model->todos();
        for (int i = 0; i < held.size(); ++i) {
            if (sameRows && held[i].id != todos[i].id)
                sameRows = false;
            const Todo* now = incoming.value(held[i].id);
            if (!now || *now == held[i])
                continue;
            if (!m_delegate->isMeasured(held[i].id))
                continue;
            // The order matters: the old height, then forget, then the new height. Measuring again
            // before forget would return the old measure, as the cache goes by id. The last call
            // also leaves the new measure in place for the layout.
            const int before = m_delegate->measureFor(held[i]).heightAt(cardWidth);
            m_delegate->forget(held[i].id);
            if (m_delegate->measureFor(*now).heightAt(cardWidth) != before)
                heightsMoved = true;
        }
    }
    m_model->setTodos(todos);
    m_delegate->setLastRow(m_model->rowCount() - 1);
    // The dataChanged signals have already asked for a repaint of the changed rows, and skipping
    // the layout leaves the scroll position alone.
    if (sameRows && !heightsMoved)
        return;

    relayout();
    // A list taken whole loses its current row, so it is set again by id; a task that is gone is
    // not replaced here.
    if (current && m_model->indexOfTask(*current).isValid())
        setCurrentTaskId(current);
    verticalScrollBar()->setValue(scroll);
}

void TodoListView::relayout()
{
    // Rows already measured lay out in one step, which keeps the scroll position; a long list
    // seen for the first time lays out in batches so that it opens at once.
    int unmeasured = 0;
    // With 500 tasks and none measured the count stops at 401, and the layout runs in batches of
    // 64. Once they are measured the count is 0 and one step does it.
    for (const Todo& todo : m_model->todos()) {
        if (!m_delegate->isMeasured(todo.id) && ++unmeasured > measuredEnough)
            break;
    }
    setLayoutMode(unmeasured > measuredEnough ? QListView::Batched : QListView::SinglePass);
    doItemsLayout();
}

void TodoListView::setHeaderWidget(QWidget* header)
{
    if (header == m_header)
        return;
    if (m_header)
        m_header->removeEventFilter(this);
    if (!header) {
        m_header = nullptr;
        m_delegate->setHeaderHeight(0);
        m_model->setHasHeader(false); // removing the row deletes the old header
        m_delegate->setLastRow(m_model->rowCount() - 1);
        return;
    }
    // Row 0 has to exist before a widget can be set on it. If a header is being replaced, the row
    // is there already and this does nothing.
    m_model->setHasHeader(true);
    m_delegate->setLastRow(m_model->rowCount() - 1);
    m_header = header;
    setIndexWidget(m_model->index(0), header); // replaces (and deletes) an old header
    header->installEventFilter(this);
    syncHeaderHeight();
}

// The delegate sizes row 0 from the height stored here, so this has to run whenever the header's
// content or the viewport's width changes. sizeHintChanged tells the view that the row's old size
// no longer holds.
void TodoListView::syncHeaderHeight()
{
    if (!m_header)
        return;
    const int width = viewport()->width();
    const int height = m_header->hasHeightForWidth() ? m_header->heightForWidth(width)
                                                     : m_header->sizeHint().height();
    m_delegate->setHeaderHeight(std::max(0, height));
    if (m_model->hasHeader())
        Q_EMIT m_delegate->sizeHintChanged(m_model->index(0));
}

std::optional<std::int64_t> TodoListView::currentTaskId() const
{
    const Todo* todo = currentTodo();
    return todo ? std::optional(todo->id) : std::nullopt;
}

// An id that is not in the list clears the selection and the current row, just as no id does. A
// row that is current but not selected is only selected, which sends no change of current.
void TodoListView::setCurrentTaskId(std::optional<std::int64_t> id)
{
    const QModelIndex index = id ? m_model->indexOfTask(*id) : QModelIndex();
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    if (index != currentIndex())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else if (!selectionModel()->isSelected(index))
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
}

// Null for no current row and for the header. The pointer leads into the model's list, so copy the
// task before anything can replace that list.
const Todo* TodoListView::currentTodo() const
{
    return m_model->todoAt(currentIndex());
}

const Todo* TodoListView::todoAt(const QPoint& viewportPos) const
{
    return m_model->todoAt(indexAt(viewportPos));
}

QRect TodoListView::rowRect(std::int64_t taskId) const
{
    return visualRect(m_model->indexOfTask(taskId));
}

QRect TodoListView::tickBoxRect(std::int64_t taskId) const
{
    const QModelIndex index = m_model->indexOfTask(taskId);
    return index.isValid() ? m_delegate->tickBoxHitRect(index, visualRect(index)) : QRect();
}

void TodoListView::setChangesOff(const QString& why)
{
    if (why == m_changesOff)
        return;
    m_changesOff = why;
    m_delegate->setChangesOff(!why.isEmpty());
    // A swipe left open would offer a delete that is no longer allowed, so its card slides back.
    if (!why.isEmpty() && m_swipeId)
        springBack();
    viewport()->update();
}

// The one test for mouse, touchpad and setSwipeOffset; null is allowed and gives false. Where rows
// are carried, a sideways drag already means something else.
bool TodoListView::swipeable(const Todo* todo) const
{
    return todo && todo->canEdit() && !changesOff() && !m_carries;
}

void TodoListView::setCarriesRows(bool carries)
{
    if (carries == m_carries)
        return;
    if (m_carried)
        endCarry(true);
    if (carries && m_swipeId)
        springBack();
    m_carries = carries;
}

std::optional<std::int64_t> TodoListView::carriedTaskId() const
{
    return m_carried ? std::optional(m_carried->id) : std::nullopt;
}

void TodoListView::endCarry(bool cancelled, const QPoint& globalPos)
{
    if (!m_carried)
        return;
    // m_carried is emptied before the signals, so a slot that asks finds no carry and a second
    // call does nothing. The task is the copy taken when the carry began, whatever has happened to
    // the list since.
    const Todo todo = *std::exchange(m_carried, std::nullopt);
    viewport()->unsetCursor();
    updateRow(todo.id);
    if (cancelled)
        Q_EMIT rowDragCancelled();
    else
        Q_EMIT rowDropped(todo, globalPos);
}

// True only if the tooltip was shown, which takes changes being off and pos on a task's tick box.
bool TodoListView::explainChangesOff(const QPoint& pos)
{
    if (!changesOff())
        return false;
    const QModelIndex index = indexAt(pos);
    if (!m_model->todoAt(index))
        return false;
    const QRect tick = m_delegate->tickBoxHitRect(index, visualRect(index));
    if (!tick.contains(pos))
        return false;
    QToolTip::showText(viewport()->mapToGlobal(pos), m_changesOff, viewport(), tick);
    return true;
}

void TodoListView::setSearchQuery(const QString& query)
{
    if (query == m_delegate->searchQuery())
        return;
    m_delegate->setSearchQuery(query);
    viewport()->update();
}

// The view turns this on itself when a pull is long enough, but leaves it to its owner to turn it
// off once the reload is done; until then no new pull starts.
void TodoListView::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    m_ring->setRunning(refreshing);
    if (refreshing)
        m_pull = 0;
    viewport()->update(0, 0, viewport()->width(), pullThreshold + ringDiameter);
}

void TodoListView::setPull(qreal distance)
{
    m_pull = std::max<qreal>(0, distance);
    viewport()->update(0, 0, viewport()->width(), pullThreshold + ringDiameter);
}

void TodoListView::updateRow(std::int64_t taskId)
{
    const QModelIndex index = m_model->indexOfTask(taskId);
    if (index.isValid())
        viewport()->update(visualRect(index));
}

void TodoListView::setSwipeOffset(std::int64_t taskId, qreal offset)
{
    const QModelIndex index = m_model->indexOfTask(taskId);
    const Todo* todo = m_model->todoAt(index);
    if (!swipeable(todo))
        return;
    // The spring writes the same offset on each tick, so it has to stop before a new value is set.
    m_spring->stop();
    if (m_swipeId && *m_swipeId != taskId)
        updateRow(*m_swipeId);
    m_swipeId = taskId;
    m_swipeOffset = std::min<qreal>(0, offset);
    m_delegate->setSwipe(m_swipeId, m_swipeOffset);
    updateRow(taskId);
}

void TodoListView::finishSwipe()
{
    m_wheelSwipeEnd->stop();
    if (!m_swipeId)
        return;
    const QModelIndex index = m_model->indexOfTask(*m_swipeId);
    const Todo* todo = m_model->todoAt(index);
    // The threshold is a share of the card's width: 368 for a viewport of 400. The floor of 1
    // keeps a viewport without room from giving a threshold of 0, which an unmoved card would
    // reach.
    const qreal width = std::max(1, viewport()->width() - 2 * TodoListDelegate::sidePadding);
    if (todo && -m_swipeOffset >= swipeThreshold * width) {
        // Both the task and the id are copied and the swipe is cleared before the signal, so a
        // slot that removes the row at once finds no swipe left on it.
        const Todo gone = *todo;
        const std::int64_t id = *m_swipeId;
        m_swipeId.reset();
        m_swipeOffset = 0;
        m_delegate->setSwipe(std::nullopt, 0);
        updateRow(id);
        Q_EMIT deleteRequested(gone);
        return;
    }
    springBack();
}

// Takes the card back to offset 0. Without motion, or with nothing to move, the state is cleared
// at once; otherwise the id stays set until the spring finishes, because each tick needs it to
// paint the row.
void TodoListView::springBack()
{
    if (!m_swipeId)
        return;
    if (!motion::enabled() || m_swipeOffset == 0) {
        const std::int64_t id = *m_swipeId;
        m_swipeId.reset();
        m_swipeOffset = 0;
        m_delegate->setSwipe(std::nullopt, 0);
        updateRow(id);
        return;
    }
    m_spring->stop();
    m_spring->setStartValue(m_swipeOffset);
    m_spring->setEndValue(0.0);
    m_spring->start();
}

// Null if the task is not in the list. The menu deletes itself on closing, so the returned pointer
// lasts no longer than that.
Menu* TodoListView::showContextMenu(std::int64_t taskId, const QPoint& globalPos)
{
    const Todo* found = m_model->todoAt(m_model->indexOfTask(taskId));
    if (!found)
        return nullptr;
    // popup returns at once and the entries are chosen later, so their handlers hold this copy and
    // not a pointer into the model.
    const Todo todo = *found;
    auto* menu = new Menu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Task actions"));
    // Entries that would change the task stay in place while changes are off, greyed, saying why.
    const auto changing = [this, menu](QAction* action) {
        if (changesOff()) {
            action->setEnabled(false);
            action->setToolTip(m_changesOff);
            menu->setToolTipsVisible(true);
        }
        return action;
    };
    connect(menu->addItem(QStringLiteral("open_in_new"), QStringLiteral("Open"), QStringLiteral("open")),
            &QAction::triggered, this, [this, todo] { Q_EMIT openRequested(todo); });
    // A task that cannot be edited still gets Open and the toggle, but no Edit or Delete.
    if (todo.canEdit())
        connect(changing(menu->addItem(QStringLiteral("edit"), QStringLiteral("Edit"), QStringLiteral("edit"))),
                &QAction::triggered, this, [this, todo] { Q_EMIT editRequested(todo); });
    const QString toggleText = todo.completed ? QStringLiteral("Reopen") : QStringLiteral("Mark done");
    const QString toggleIcon = todo.completed ? QStringLiteral("undo") : QStringLiteral("check_circle");
    connect(changing(menu->addItem(toggleIcon, toggleText, QStringLiteral("toggle"))), &QAction::triggered, this,
            [this, todo] { Q_EMIT toggleRequested(todo); });
    if (todo.canEdit()) {
        menu->addSeparator();
        connect(changing(menu->addItem(QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("delete"),
                                       QColor::fromRgba(tone::rose))),
                &QAction::triggered, this, [this, todo] { Q_EMIT deleteRequested(todo); });
    }
    menu->popup(globalPos);
    return menu;
}

void TodoListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (m_pull <= 0 && !m_refreshing)
        return;
    // The pull ring: it follows the pull, then spins in place while the reload runs.
    const AppPalette palette = PaletteContext::current();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the needed pull brings the disc 8 pixels down, the full pull 16, and pulling on moves
    // it no further.
    const qreal travel = m_refreshing ? 16 : std::min<qreal>(m_pull, pullThreshold) / pullThreshold * 16;
    const QRectF disc((viewport()->width() - ringDiameter - 12) / 2.0, travel - 4, ringDiameter + 12,
                      ringDiameter + 12);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surface);
    painter.drawEllipse(disc);
    const qreal phase = m_refreshing ? m_ring->phase() : std::min<qreal>(m_pull / pullThreshold, 1.0) * 0.8;
    paintProgressRing(painter, disc.adjusted(8, 8, -8, -8), palette.accent, 2.5, phase);
}

void TodoListView::resizeEvent(QResizeEvent* event)
{
    const std::optional<std::int64_t> current = currentTaskId();
    // The first row in view stays in view across the new layout.
    const QModelIndex top = indexAt(QPoint(viewport()->width() / 2, 1));
    // Only the id and the offset are kept over the new layout. With the header at the top there is
    // no task to hold on to, and the position is left to the view.
    const Todo* topTodo = m_model->todoAt(top);
    const std::int64_t topId = topTodo ? topTodo->id : 0;
    const int topOffset = top.isValid() ? visualRect(top).top() : 0;

    QListView::resizeEvent(event);
    syncHeaderHeight();
    relayout();
    if (topTodo) {
        // If the row stood at -20 and now stands at 35, the bar goes 55 further and the row is
        // back at -20.
        const QModelIndex again = m_model->indexOfTask(topId);
        if (again.isValid())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + visualRect(again).top() - topOffset);
    }
    if (current)
        setCurrentTaskId(current);
}

void TodoListView::keyPressEvent(QKeyEvent* event)
{
    m_delegate->setKeyboardFocus(true);
    const Todo* todo = currentTodo();
    // Keys on the number pad carry KeypadModifier; with it masked out, the pad's Enter opens a
    // task too.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (todo && modifiers == Qt::NoModifier) {
        const Todo copy = *todo;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT openRequested(copy);
            return;
        case Qt::Key_Space:
            Q_EMIT toggleRequested(copy);
            return;
        case Qt::Key_Delete:
            if (copy.canEdit())
                Q_EMIT deleteRequested(copy);
            return;
        case Qt::Key_F2:
            if (copy.canEdit())
                Q_EMIT editRequested(copy);
            return;
        case Qt::Key_Menu: {
            const QRect row = visualRect(currentIndex());
            showContextMenu(copy.id, viewport()->mapToGlobal(QPoint(row.left() + 48, row.center().y())));
            return;
        }
        default:
            break;
        }
    }
    if (event->key() == Qt::Key_Escape && m_swipeId) {
        springBack();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_carried) {
        // The button is still down: with the drag marked cancelled, the moves and the release that
        // follow do nothing.
        m_drag = Drag::cancelled;
        m_delegate->setPressedTask(std::nullopt);
        endCarry(true);
        return;
    }
    QListView::keyPressEvent(event);
}

// Keeps the cursor on task rows; a header at row 0 is left out. With a header and ten tasks the
// range is 1 to 10, and a page up that lands on 0 gives 1. No tasks gives an invalid index, and
// with no current task the arrows go to the first.
QModelIndex TodoListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int first = m_model->headerRows();
    const int last = m_model->rowCount() - 1;
    if (last < first)
        return {};
    const QModelIndex current = currentIndex();
    const int row = current.isValid() && current.row() >= first ? current.row() : -1;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        return m_model->index(row < 0 ? first : std::max(first, row - 1));
    case MoveDown:
    case MoveNext:
        return m_model->index(row < 0 ? first : std::min(last, row + 1));
    case MoveHome:
        return m_model->index(first);
    case MoveEnd:
        return m_model->index(last);
    case MoveLeft:
    case MoveRight:
        return row < 0 ? m_model->index(first) : current;
    case MovePageUp:
    case MovePageDown: {
        const QModelIndex moved = QListView::moveCursor(cursorAction, modifiers);
        return m_model->index(std::clamp(moved.isValid() ? moved.row() : first, first, last));
    }
    }
    return current;
}

void TodoListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    const std::optional<std::int64_t> id = currentTaskId();
    // A row set again after a new list may be the same task, so the id is compared with the last
    // one sent and a repeat stays silent.
    if (id != m_lastReportedId) {
        m_lastReportedId = id;
        Q_EMIT currentTaskChanged(id);
    }
}

void TodoListView::mousePressEvent(QMouseEvent* event)
{
    m_delegate->setKeyboardFocus(false);
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const Todo* todo = m_model->todoAt(index);
    m_spring->stop();
    if (m_swipeId)
        springBack();
    // Whether this is a click, swipe, carry or pull is left to the moves. It is also set for a
    // press beside the tasks, where a pull can start.
    m_drag = Drag::pending;
    m_pressPos = pos;
    m_pressId = todo ? std::optional(todo->id) : std::nullopt;
    m_pressOnTick = todo && m_delegate->tickBoxHitRect(index, visualRect(index)).contains(pos);
    if (!todo) {
        QListView::mousePressEvent(event);
        return;
    }
    // Left presses on a task do not reach QListView, so focus and the current row are set here. A
    // press on the tick box changes neither the current row nor the pressed look.
    setFocus(Qt::MouseFocusReason);
    if (!m_pressOnTick) {
        m_delegate->setPressedTask(todo->id);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    updateRow(todo->id);
}

void TodoListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton) || m_drag == Drag::none) {
        QListView::mouseMoveEvent(event);
        return;
    }
    // A right-to-left layout turns the sign, so 20 pixels to the right count as -20.
    const int dx = (pos.x() - m_pressPos.x()) * (isRightToLeft() ? -1 : 1);
    const int dy = pos.y() - m_pressPos.y();
    // Decides once, when a move passes 8 pixels: -12 across and 3 down is a swipe, 3 across and 12
    // down at the top of the list is a pull, and 12 across and 3 down without carrying is
    // cancelled.
    if (m_drag == Drag::pending) {
        const bool atTop = verticalScrollBar()->value() == verticalScrollBar()->minimum();
        // Looked up by id, since the list may have been replaced since the press.
        const Todo* pressed = m_pressId ? m_model->todoAt(m_model->indexOfTask(*m_pressId)) : nullptr;
        if (m_carries && std::abs(dx) > dragStart && std::abs(dx) > std::abs(dy) && !m_pressOnTick && pressed
            && pressed->canEdit() && !changesOff()) {
            m_drag = Drag::carry;
            m_carried = *pressed;
            m_delegate->setPressedTask(pressed->id);
            viewport()->setCursor(Qt::ClosedHandCursor);
        } else if (std::abs(dx) > dragStart && std::abs(dx) > std::abs(dy) && dx < 0 && m_pressId) {
            const Todo* todo = pressed;
            if (swipeable(todo)) {
                m_drag = Drag::swipe;
                m_delegate->setPressedTask(std::nullopt);
            }
        } else if (dy > dragStart && dy > std::abs(dx) && atTop && !m_refreshing) {
            m_drag = Drag::pull;
            m_delegate->setPressedTask(std::nullopt);
            if (m_pressId)
                updateRow(*m_pressId);
        }
        // A drag that is neither a swipe nor a pull is no click either.
        if (m_drag == Drag::pending && (std::abs(dx) > dragStart || std::abs(dy) > dragStart)) {
            m_drag = Drag::cancelled;
            m_delegate->setPressedTask(std::nullopt);
            if (m_pressId)
                updateRow(*m_pressId);
        }
    }
    if (m_drag == Drag::swipe && m_pressId) {
        setSwipeOffset(*m_pressId, std::min(0, dx) * (isRightToLeft() ? -1 : 1));
        return;
    }
    if (m_drag == Drag::carry && m_carried) {
        Q_EMIT rowDragged(*m_carried, event->globalPosition().toPoint());
        return;
    }
    if (m_drag == Drag::pull) {
        // The ring lags behind the pointer: 100 pixels down count as a pull of 60.
        setPull(dy * 0.6);
        return;
    }
}

void TodoListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const Drag drag = std::exchange(m_drag, Drag::none);
    const std::optional<std::int64_t> pressId = std::exchange(m_pressId, std::nullopt);
    m_delegate->setPressedTask(std::nullopt);
    if (pressId)
        updateRow(*pressId);
    switch (drag) {
    case Drag::swipe:
        finishSwipe();
        return;
    case Drag::carry:
        endCarry(false, event->globalPosition().toPoint());
        return;
    case Drag::pull:
        if (m_pull >= pullThreshold) {
            setPull(0);
            // Set before the signal, so that a slot which finishes at once can turn it off again.
            setRefreshing(true);
            Q_EMIT refreshRequested();
        } else {
            setPull(0);
        }
        return;
    case Drag::none:
    case Drag::cancelled:
        return;
    case Drag::pending:
        break;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const Todo* todo = m_model->todoAt(index);
    // A release on another row, or on one that took its place, is no click.
    if (!todo || !pressId || todo->id != *pressId)
        return;
    const Todo copy = *todo;
    const bool onTick = m_delegate->tickBoxHitRect(index, visualRect(index)).contains(pos);
    // Press and release must agree: both on the tick box toggles or explains, both off it opens,
    // and one of each does nothing.
    if (onTick && m_pressOnTick && changesOff())
        explainChangesOff(pos);
    else if (onTick && m_pressOnTick)
        Q_EMIT toggleRequested(copy);
    else if (!onTick && !m_pressOnTick)
        Q_EMIT openRequested(copy);
}

void TodoListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click already opened the task; the second one is not a new press.
    event->accept();
}

void TodoListView::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    if (pixels.x() != 0 && std::abs(pixels.x()) > std::abs(pixels.y())
        && event->phase() != Qt::ScrollMomentum) {
        // A sideways touchpad swipe over a row.
        const Todo* todo = m_swipeId ? m_model->todoAt(m_model->indexOfTask(*m_swipeId))
                                     : todoAt(event->position().toPoint());
        if (swipeable(todo)) {
            const qreal dx = pixels.x() * (isRightToLeft() ? -1 : 1);
            // A swipe under way keeps its row even if the pointer is over another by now. Offsets
            // add up: -20 and then -15 make -35.
            setSwipeOffset(todo->id, (m_swipeId == todo->id ? m_swipeOffset : 0) + dx);
            if (event->phase() == Qt::ScrollEnd)
                finishSwipe();
            else
                m_wheelSwipeEnd->start();
        }
        event->accept();
        return;
    }
    // The end event may carry no sideways movement and so miss the branch above.
    if (event->phase() == Qt::ScrollEnd && m_swipeId) {
        finishSwipe();
        event->accept();
        return;
    }
    const bool atTop = verticalScrollBar()->value() == verticalScrollBar()->minimum();
    const int up = pixels.y() != 0 ? pixels.y() : angle.y() / 5; // one notch pulls 24 pixels
    if (atTop && up > 0 && !m_refreshing && event->phase() != Qt::ScrollMomentum) {
        setPull(m_pull + up);
        // A wheel has no release, so the reload starts as soon as the pull is long enough; short
        // pulls go back when 300 ms pass without another.
        if (m_pull >= pullThreshold) {
            m_wheelPullEnd->stop();
            setPull(0);
            setRefreshing(true);
            Q_EMIT refreshRequested();
        } else {
            m_wheelPullEnd->start();
        }
        event->accept();
        return;
    }
    if (m_pull > 0)
        setPull(0);
    QListView::wheelEvent(event);
}

void TodoListView::contextMenuEvent(QContextMenuEvent* event)
{
    QModelIndex index = event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    const Todo* todo = m_model->todoAt(index);
    if (!todo) {
        event->ignore();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect row = visualRect(index);
        global = viewport()->mapToGlobal(QPoint(row.left() + 48, row.center().y()));
    }
    showContextMenu(todo->id, global);
    event->accept();
}

void TodoListView::focusInEvent(QFocusEvent* event)
{
    const auto reason = event->reason();
    // The ring shows only when focus came by keyboard; a click turns it off.
    m_delegate->setKeyboardFocus(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                                 || reason == Qt::ShortcutFocusReason);
    QListView::focusInEvent(event);
}

bool TodoListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove: {
        const QPoint pos = event->type() == QEvent::MouseMove
            ? static_cast<QMouseEvent*>(event)->position().toPoint()
            : static_cast<QHoverEvent*>(event)->position().toPoint();
        const Todo* todo = todoAt(pos);
        const std::optional<std::int64_t> id = todo ? std::optional(todo->id) : std::nullopt;
        if (id != m_hoveredId) {
            if (m_hoveredId)
                updateRow(*m_hoveredId);
            m_hoveredId = id;
            m_delegate->setHoveredTask(id);
            if (id)
                updateRow(*id);
        }
        break;
    }
    case QEvent::ToolTip:
        // True ends the event here, so the view's own tooltip does not replace the one just shown.
        if (explainChangesOff(static_cast<QHelpEvent*>(event)->pos()))
            return true;
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        if (m_hoveredId) {
            const std::int64_t id = *m_hoveredId;
            m_hoveredId.reset();
            m_delegate->setHoveredTask(std::nullopt);
            updateRow(id);
        }
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

bool TodoListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)) {
        // Let the header settle first; its new height then comes from the finished layout.
        QTimer::singleShot(0, this, [this] {
            // By now the header may have been taken away; syncHeaderHeight checks for that. The
            // timer is bound to the view and does not fire once the view is gone.
            syncHeaderHeight();
            relayout();
        });
    }
    return QListView::eventFilter(watched, event);
}

} // namespace orvel
