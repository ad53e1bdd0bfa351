// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/pressable.h"

#include "theme/palette_context.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvel {

// Gives painted buttons shared hover, focus and Enter handling. The event handlers record state in
// two flags, which subclasses read through hovered() and keyboardFocus() while painting. The
// theme's changed signal is tied to update(), so a new palette shows without wiring in each
// subclass.
Pressable::Pressable(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this,
            qOverload<>(&QWidget::update));
}

void Pressable::paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) const
{
    if (!keyboardFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PaletteContext::current().accent, 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path, so growing the rect by 1.5 puts the 2 px stroke from 0.5 to
    // 2.5 px outside it. The radius grows equally to keep the corners parallel.
    painter.drawRoundedRect(rect.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    painter.restore();
}

void Pressable::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Pressable::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void Pressable::focusInEvent(QFocusEvent* event)
{
    const auto reason = event->reason();
    // A mouse click gives another reason, so clicking leaves the ring off.
    m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void Pressable::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void Pressable::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier) {
        // A disabled control still consumes the key.
        if (isEnabled())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace orvel
