// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/segmented_control.h"

#include "theme/palette_context.h"
#include "theme/typography.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orvel {
namespace {
// Draws a row of equal segments and lets the mouse or keyboard choose one. segmentRect() is the
// single source of geometry for painting, clicking and hovering, so what is drawn and what reacts
// stay aligned. User input goes through pick(), which reports a change, while setCurrentIndex()
// moves the choice silently. Hover and keyboard focus affect only how the segments are painted.
constexpr int controlHeight = 38;
constexpr int inset = 3;
} // namespace

SegmentedControl::SegmentedControl(const QStringList& options, QWidget* parent)
    : QWidget(parent), m_options(options)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and hover would not follow
    // the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this,
            qOverload<>(&QWidget::update));
}

void SegmentedControl::setCurrentIndex(int index)
{
    // An index out of range leaves the current choice as it was.
    if (index < 0 || index >= count())
        return;
    m_current = index;
    update();
}

QRect SegmentedControl::segmentRect(int index) const
{
    const int inner = width() - 2 * inset;
    // Each edge is computed from the full inner width, so rounding does not add up and neighbours
    // share an edge. At width 206 with three options the inner width is 200, the edges fall at 3,
    // 69, 136 and 203, and the segments are 66, 67 and 67 wide. The max() avoids dividing by zero
    // when there are no options.
    const int left = inset + inner * index / std::max(1, count());
    const int right = inset + inner * (index + 1) / std::max(1, count());
    return {left, inset, right - left, height() - 2 * inset};
}

QSize SegmentedControl::sizeHint() const
{
    const QFontMetrics metrics(appFont(13.5, 600));
    int widest = 0;
    for (const QString& option : m_options)
        widest = std::max(widest, metrics.horizontalAdvance(option));
    // The widest label sets the width for all segments: with a widest label of 50 and three
    // options the hint is 82 * 3 + 6 = 252.
    return {(widest + 32) * std::max(1, count()) + 2 * inset, controlHeight};
}

QSize SegmentedControl::minimumSizeHint() const { return {60 * std::max(1, count()), controlHeight}; }

void SegmentedControl::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(p.border, 1));
    painter.setBrush(over(p.text, PaletteContext::isDark() ? 0.04 : 0.035, p.background));
    painter.drawRoundedRect(box, 10, 10);

    for (int i = 0; i < count(); ++i) {
        const QRectF segment = QRectF(segmentRect(i));
        const bool chosen = i == m_current;
        if (chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, PaletteContext::isDark() ? 60 : 16));
            // A shadow 1 px lower goes down first, so the raised segment painted over it leaves
            // just its lower edge showing.
            painter.drawRoundedRect(segment.translated(0, 1), 8, 8);
            painter.setPen(QPen(lerpColour(p.border, p.surface, 0.3), 1));
            painter.setBrush(lerpColour(p.surface, p.border, PaletteContext::darkness() * 0.6));
            painter.drawRoundedRect(segment.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        } else if (i == m_hover && isEnabled()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(p.text, 0.05));
            painter.drawRoundedRect(segment, 8, 8);
        }
        painter.setFont(appFont(13.5, chosen ? 600 : 500));
        painter.setPen(chosen ? p.text : p.muted);
        if (!isEnabled())
            painter.setPen(p.faint);
        painter.drawText(segment, Qt::AlignCenter, m_options.at(i));
        // The ring marks the chosen segment rather than the whole control, because that is what
        // the arrow keys move. It is drawn inside the segment so that it does not run into its
        // neighbours.
        if (chosen && m_keyboardFocus && hasFocus()) {
            painter.setPen(QPen(p.accent, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(segment.adjusted(1, 1, -1, -1), 7, 7);
        }
    }
}

void SegmentedControl::pick(int index)
{
    // The range check lets the key handler pass -1 or count() at the ends without wrapping round.
    // Picking the current segment again emits nothing.
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    update();
    Q_EMIT currentChanged(index);
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < count(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint()))
            pick(i);
    }
}

void SegmentedControl::mouseMoveEvent(QMouseEvent* event)
{
    // -1 stands for no segment, as when the pointer is on the inset around them. Repainting waits
    // until the hovered segment changes, not every mouse move.
    int hover = -1;
    for (int i = 0; i < count(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint()))
            hover = i;
    }
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
}

void SegmentedControl::leaveEvent(QEvent*)
{
    m_hover = -1;
    update();
}

void SegmentedControl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: pick(m_current - 1); break;
    case Qt::Key_Right: pick(m_current + 1); break;
    case Qt::Key_Home: pick(0); break;
    case Qt::Key_End: pick(count() - 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Handled keys are consumed even at either end, where pick() changes nothing, so the parent
    // does not act on them.
    event->accept();
}

void SegmentedControl::focusInEvent(QFocusEvent* event)
{
    // Unlike Pressable, focus gained through a shortcut does not show the ring here.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void SegmentedControl::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

} // namespace orvel
