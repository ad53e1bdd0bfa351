// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/icon_label.h"

#include "theme/icons.h"
#include "theme/palette_context.h"

#include <QPainter>

namespace orvel {

// Paints one glyph in a fixed square. The tint is kept unresolved and turned into a colour at each
// paint, so a theme change needs only a repaint and leaves no stale colour behind.
IconLabel::IconLabel(const QString& name, int size, Tint tint, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_tint(tint)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this,
            qOverload<>(&QWidget::update));
}

void IconLabel::setIcon(const QString& name)
{
    m_name = name;
    update();
}

void IconLabel::setTint(Tint tint)
{
    m_tint = tint;
    update();
}

void IconLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor colour = m_tint.resolve(PaletteContext::current());
    // A disabled icon ignores its tint and takes the palette's faint colour.
    if (!isEnabled())
        colour = PaletteContext::current().faint;
    paintIcon(painter, rect(), m_name, colour);
}

} // namespace orvel
