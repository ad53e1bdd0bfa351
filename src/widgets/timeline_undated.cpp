// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/timeline_undated.h"

#include "theme/palette_context.h"
#include "theme/typography.h"
#include "widgets/timeline_paint.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace orvel {

namespace {
// Lays undated tasks out as a single column of cards and turns mouse input on them into opening,
// carrying or a task menu. Painting and hit testing both go through cardRect, so a card reacts
// exactly where it is drawn, and contentHeight must follow the same arithmetic. A left press only
// records a candidate; the moves that follow decide whether it becomes a carry, and the release
// either ends that carry or opens the card under the pointer.
constexpr int kGap = 7;
} // namespace

UndatedCards::UndatedCards(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
}

void UndatedCards::setTodos(QList<Todo> todos)
{
    m_todos = std::move(todos);
    setMinimumHeight(contentHeight());
    updateGeometry();
    update();
}

void UndatedCards::setEmptyText(const QString& text)
{
    m_emptyText = text;
    setMinimumHeight(contentHeight());
    update();
}

void UndatedCards::setMargin(int margin)
{
    m_margin = margin;
    setMinimumHeight(contentHeight());
    update();
}

int UndatedCards::contentHeight() const
{
    const qsizetype n = m_todos.size();
    if (n == 0)
        return m_emptyText.isEmpty() ? 0 : 60;
    // The gaps lie only between cards. Three cards with margin 8 take 16 + 3 cards + 14, which is
    // where cardRect(2) ends plus the bottom margin.
    return static_cast<int>(2 * m_margin + n * TimelinePainter::undatedCardHeight() + (n - 1) * kGap);
}

QSize UndatedCards::sizeHint() const
{
    return {190, contentHeight()};
}

QRectF UndatedCards::cardRect(int index) const
{
    const int card = TimelinePainter::undatedCardHeight();
    return {static_cast<double>(m_margin), static_cast<double>(m_margin + index * (card + kGap)),
            width() - 2.0 * m_margin, static_cast<double>(card)};
}

void UndatedCards::paintEvent(QPaintEvent* event)
{
    const AppPalette palette = PaletteContext::current();
    QPainter p(this);
    p.fillRect(event->rect(), palette.surface);
    if (m_todos.isEmpty()) {
        if (m_emptyText.isEmpty())
            return;
        p.setPen(palette.faint);
        p.setFont(appFont(12));
        p.drawText(QRectF(8, 14, width() - 16, 40), Qt::AlignHCenter | Qt::TextWordWrap, m_emptyText);
        return;
    }
    TimelinePainter& tp = TimelinePainter::shared();
    for (int i = 0; i < m_todos.size(); ++i) {
        const QRectF r = cardRect(i);
        if (!r.intersects(event->rect()))
            continue;
        // Set for each card, since the opacity would otherwise carry over from a faded card to the
        // next.
        p.setOpacity(fadedBySearch(m_matches, m_todos[i].id) ? searchFadeOpacity : 1.0);
        tp.paintUndatedCard(p, r, m_todos[i], palette);
    }
}

void UndatedCards::setSearchMatches(std::optional<QSet<std::int64_t>> taskIds)
{
    if (taskIds == m_matches)
        return;
    m_matches = std::move(taskIds);
    update();
}

void UndatedCards::mousePressEvent(QMouseEvent* event)
{
    m_pressed.reset();
    m_carrying = false;
    if (event->button() != Qt::LeftButton)
        return;
    // A press in a gap or margin matches no card and leaves m_pressed empty, so no carry can start
    // from it.
    for (int i = 0; i < m_todos.size(); ++i)
        if (cardRect(i).contains(event->position()))
            m_pressed = std::make_pair(i, event->globalPosition().toPoint());
}

void UndatedCards::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !m_carry.press)
        return;
    const QPoint at = event->globalPosition().toPoint();
    if (!m_carrying) {
        // The distance is the sum of both axes: a move by (3, 2) is 5 and waits, (3, 3) is 6 and
        // starts the carry. The index is checked because setTodos may have shortened the list
        // since the press.
        if ((at - m_pressed->second).manhattanLength() < 6 || m_pressed->first >= m_todos.size())
            return;
        m_carrying = m_carry.press(m_todos[m_pressed->first], m_pressed->second);
        if (!m_carrying) {
            // The carrier refused, so it is not asked again until the next press.
            m_pressed.reset();
            return;
        }
    }
    if (m_carry.move)
        m_carry.move(at);
}

void UndatedCards::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The state is cleared before the callbacks run, so they find no carry in progress.
    const bool carried = m_carrying;
    m_carrying = false;
    m_pressed.reset();
    if (carried) {
        if (m_carry.release)
            m_carry.release();
        return;
    }
    for (int i = 0; i < m_todos.size(); ++i) {
        if (cardRect(i).contains(event->position())) {
            if (m_onOpen)
                m_onOpen(m_todos[i]);
            return;
        }
    }
}

void UndatedCards::contextMenuEvent(QContextMenuEvent* event)
{
    for (int i = 0; i < m_todos.size(); ++i) {
        if (cardRect(i).contains(event->pos())) {
            TaskMenuActions actions = m_menuActions;
            actions.open = m_onOpen;
            if (popupTaskMenu(this, m_todos[i], event->globalPos(), actions)) {
                event->accept();
                return;
            }
            break;
        }
    }
    // Reached outside the cards or when no menu was handled; ignoring the event lets Qt offer it
    // to the parent widget.
    event->ignore();
}

} // namespace orvel
