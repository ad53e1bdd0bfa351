// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/field_frame.h"

#include "theme/palette_context.h"
#include "theme/tones.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace orvel {

// Draws a rounded box around an editor widget and keeps the border in step with that editor's
// state. setEditor makes the frame an event filter on the editor, so focus and enabled changes
// that Qt delivers to the child can repaint the parent. The error flag and palette changes lead to
// a repaint too, and paintEvent works out the colours afresh from the current state.
FieldFrame::FieldFrame(QWidget* parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(14, 0, 8, 0);
    m_row->setSpacing(8);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::IBeamCursor);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this,
            qOverload<>(&QWidget::update));
}

void FieldFrame::setEditor(QWidget* editor)
{
    m_editor = editor;
    editor->installEventFilter(this);
    // With the proxy set, giving focus to the frame gives it to the editor.
    setFocusProxy(editor);
    m_row->addWidget(editor, 1);
}

void FieldFrame::setError(bool error)
{
    m_error = error;
    update();
}

bool FieldFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut
                                || event->type() == QEvent::EnabledChange))
        update();
    return QWidget::eventFilter(watched, event);
}

void FieldFrame::mousePressEvent(QMouseEvent* event)
{
    if (m_editor)
        m_editor->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void FieldFrame::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_editor && m_editor->hasFocus();
    const bool enabled = isEnabled();
    QColor border = p.border;
    // Error outranks focus for the colour, but the width below follows focus alone: a focused
    // field in error gets a 2 px rose border.
    if (m_error)
        border = QColor::fromRgba(tone::rose);
    else if (focused)
        border = p.accent;
    else if (underMouse() && enabled)
        border = lerpColour(p.border, p.faint, 0.55);
    const qreal width = focused ? 2.0 : 1.0;
    // A stroke is centred on its path, so the box shrinks by half the pen width to keep the border
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.fillPath(shape, enabled ? p.surface : over(p.text, 0.03, p.background));
    painter.setPen(QPen(border, width));
    painter.drawPath(shape);
}

} // namespace orvel
