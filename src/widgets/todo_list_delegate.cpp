// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/todo_list_delegate.h"

#include "models/schedule/task_window.h"
#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/tones.h"
#include "widgets/todo_list_model.h"

#include <QAbstractItemView>
#include <QPainter>

#include <utility>

namespace orvel {
namespace {

// Sizes and paints task cards from three caches keyed by task id: measures, which give a height at
// any width, layouts for one card width, and search marks. A size request reads the measure;
// painting and tick box hits go on to the layout, which is built from that measure. The caches
// look only at the id, so whoever changes a task's record has to call forget before the row is
// asked for again. A new clock drops all three caches, a new search only the marks.
const TodoListModel* todoModel(const QModelIndex& index)
{
    return qobject_cast<const TodoListModel*>(index.model());
}

} // namespace

TodoListDelegate::TodoListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TodoListDelegate::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    // Measures hold lateness as of the old clock's time, so they cannot outlive it.
    forgetAll();
}

QDateTime TodoListDelegate::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QRect TodoListDelegate::cardRect(const QRect& itemRect) const
{
    // The height stays 0 here; paint fills it in from the layout. A 400 wide item gives a card 368
    // wide at left + 16, and one narrower than 32 gives width 0.
    return {itemRect.left() + sidePadding, itemRect.top(), std::max(0, itemRect.width() - 2 * sidePadding),
            0};
}

namespace {
// With a header, row 0 is the header, so the first task gets no padding of its own.
int topOf(const QModelIndex& index)
{
    return index.row() == 0 ? TodoListDelegate::topPadding : 0;
}
} // namespace

QRect TodoListDelegate::tickBoxHitRect(const QModelIndex& index, const QRect& itemRect) const
{
    const TodoListModel* model = todoModel(index);
    const Todo* todo = model ? model->todoAt(index) : nullptr;
    if (!todo)
        return {};
    const QRect card = cardRect(itemRect).translated(0, topOf(index));
    // The layout counts from the card's corner, so its rectangle is moved back to where the item
    // is.
    return layoutFor(*todo, card.width()).tickBoxHitRect().translated(card.topLeft());
}

void TodoListDelegate::forget(std::int64_t taskId) const
{
    m_measures.remove(taskId);
    m_layouts.remove(taskId);
    m_marks.remove(taskId);
}

void TodoListDelegate::forgetAll()
{
    m_measures.clear();
    m_layouts.clear();
    m_marks.clear();
}

void TodoListDelegate::setSearchQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    m_marks.clear();
}

// The reference points into the hash and holds only until the next insert or removal there.
const TaskMatch& TodoListDelegate::marksFor(const Todo& todo) const
{
    auto found = m_marks.find(todo.id);
    if (found == m_marks.end())
        found = m_marks.insert(todo.id, TaskSearch::marks(m_query, todo));
    return *found;
}

void TodoListDelegate::setSwipe(std::optional<std::int64_t> taskId, qreal offset)
{
    m_swipeId = taskId;
    m_swipeOffset = taskId ? offset : 0;
}

const TileMeasure& TodoListDelegate::measureFor(const Todo& todo) const
{
    auto found = m_measures.find(todo.id);
    if (found == m_measures.end())
        found = m_measures.insert(todo.id, TileMeasure(todo, now()));
    return found.value();
}

const TileLayout& TodoListDelegate::layoutFor(const Todo& todo, int cardWidth) const
{
    // All kept layouts share one width; a new width drops them but leaves the measures, which do
    // not depend on it.
    if (cardWidth != m_cacheWidth) {
        m_layouts.clear();
        m_cacheWidth = cardWidth;
    }
    auto found = m_layouts.find(todo.id);
    if (found == m_layouts.end())
        found = m_layouts.insert(todo.id, TileLayout(measureFor(todo), todo, cardWidth));
    return found.value();
}

QSize TodoListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TodoListModel* model = todoModel(index);
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    // The extra padding and gap match what updateEditorGeometry takes off again, so the header
    // widget gets exactly m_headerHeight.
    if (model && model->hasHeader() && index.row() == 0)
        return {width, m_headerHeight + topPadding + rowGap};
    const Todo* todo = model ? model->todoAt(index) : nullptr;
    if (!todo)
        return {};
    const int cardWidth = std::max(0, width - 2 * sidePadding);
    // A first row without a header whose card is 60 high asks for 60 + 8 + 8 = 76, and for 148
    // when it is also the last.
    int height = measureFor(*todo).heightAt(cardWidth) + rowGap + topOf(index);
    if (index.row() == m_lastRow)
        height += endSpace;
    return {width, height};
}

void TodoListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TodoListModel* model = todoModel(index);
    const Todo* todo = model ? model->todoAt(index) : nullptr;
    if (!todo)
        return;
    QRect card = cardRect(option.rect).translated(0, topOf(index));
    // A task that turned late since it was measured gets its rose border and text now.
    if (measureFor(*todo).late() != isLate(*todo, now()))
        forget(todo->id);
    // Taken only after the lateness check, since forget would leave this reference dangling.
    const TileLayout& layout = layoutFor(*todo, card.width());
    card.setHeight(layout.height());

    const AppPalette palette = PaletteContext::current();
    TileState state;
    state.selected = option.state.testFlag(QStyle::State_Selected);
    state.hovered = m_hovered == todo->id;
    state.pressed = m_pressed == todo->id;
    state.focused = m_keyboardFocus && option.state.testFlag(QStyle::State_HasFocus);
    state.changesOff = m_changesOff;
    if (!m_query.isEmpty()) {
        const TaskMatch& marks = marksFor(*todo);
        state.titleMarks = marks.title;
        state.groupMarks = marks.group;
    }

    if (m_swipeId == todo->id && m_swipeOffset != 0) {
        // Behind the card: the rose strip with the delete mark at the trailing side.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(tone::rose));
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // With a card from 16 to 383 the 24 pixel mark starts at 339, which leaves 20 pixels
        // beside it.
        const QRectF mark(card.right() - 20 - 24, card.center().y() - 12, 24, 24);
        paintIcon(*painter, mark, QStringLiteral("delete"), Qt::white);
        painter->restore();
        // The card slides within its own place, not over the list's margin.
        painter->save();
        painter->setClipRect(card);
        layout.paint(*painter, card.translated(static_cast<int>(m_swipeOffset), 0), *todo, state, palette);
        painter->restore();
        return;
    }
    layout.paint(*painter, card, *todo, state, palette);
}

void TodoListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& /*index*/) const
{
    editor->setGeometry(option.rect.adjusted(0, topPadding, 0, -rowGap));
}

} // namespace orvel
