// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/icon_button.h"

#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/tones.h"

#include <QPainter>
#include <QPainterPath>

namespace orvel {

// Paints buttons that show a single icon, in layers: fill, state wash, icon, focus ring. The
// setters store a value and ask for a repaint, and paintEvent resolves tints against the current
// palette, so colours are not cached. The floating variant reuses the stored icon and the press
// state but paints itself from scratch. The icon starts at 20 px for sizes from 34 up and at 18 px
// below that.
IconButton::IconButton(const QString& icon, const QString& tooltip, int size, QWidget* parent)
    : Pressable(parent), m_icon(icon), m_width(size), m_height(size), m_iconSize(size >= 34 ? 20 : 18)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(size, size);
}

void IconButton::setIcon(const QString& icon)
{
    m_icon = icon;
    update();
}

void IconButton::setIconSize(int pixels)
{
    m_iconSize = pixels;
    update();
}

void IconButton::setTint(Tint tint)
{
    m_tint = tint;
    update();
}

void IconButton::setFill(std::optional<Tint> fill)
{
    m_fill = fill;
    update();
}

void IconButton::setRounded(qreal radius)
{
    m_radius = radius;
    update();
}

// The stored numbers feed sizeHint and must agree with the fixed size. The icon keeps its own
// size.
void IconButton::setButtonSize(int width, int height)
{
    m_width = width;
    m_height = height;
    setFixedSize(width, height);
}

void IconButton::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Without a set radius, half the shorter side gives a circle: a 36 px button has a 35 px box
    // and a radius of 17.5.
    const qreal r = m_radius.value_or(std::min(box.width(), box.height()) / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    QColor iconColour = m_tint.resolve(p);
    if (m_fill)
        painter.fillPath(shape, m_fill->resolve(p));
    // Pressed outranks checked, and checked outranks hover, so a checked button looks the same
    // with or without the pointer as far as the wash goes. On a fill the wash is white.
    if (isEnabled() && (hovered() || pressed() || isChecked()))
        painter.fillPath(shape, withAlpha(m_fill ? QColor(Qt::white) : p.text,
                                          pressed() ? 0.14 : (isChecked() ? 0.10 : 0.07)));
    if (!isEnabled())
        iconColour = withAlpha(iconColour, 0.4);
    else if (hovered() && !m_fill)
        iconColour = lerpColour(iconColour, p.text, 0.5);
    paintIcon(painter,
              QRectF((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0, m_iconSize, m_iconSize),
              m_icon, iconColour);
    paintFocusRing(painter, box, r);
}

FloatingButton::FloatingButton(const QString& icon, const QString& tooltip, QWidget* parent)
    : IconButton(icon, tooltip, 64, parent)
{
}

// The base paintEvent is not called, so tint, fill, radius and icon size set on the base class
// have no effect here.
void FloatingButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The widget is 8 px larger than the disc so that its soft shadow has room.
    const QRectF disc(4, 4, width() - 8, height() - 8);
    const QPointF shadowCentre(disc.center().x(), disc.center().y() + 2);
    // Disabled, the whole button fades: it stays where the user expects it, plainly out of use.
    if (!isEnabled())
        painter.setOpacity(0.4);
    // The rings overlap, so their faint alphas add up towards the disc: four layers near it, one
    // at the outer edge. The disc must be painted after them to cover the middle.
    for (int ring = 4; ring >= 1; --ring) {
        painter.setBrush(QColor(0, 0, 0, 9));
        painter.drawEllipse(shadowCentre, disc.width() / 2 + ring, disc.height() / 2 + ring);
    }
    painter.setBrush(QColor::fromRgba(tone::deepTeal));
    painter.drawEllipse(disc);
    if (hovered() || pressed()) {
        painter.setBrush(withAlpha(Qt::white, pressed() ? 0.16 : 0.09));
        painter.drawEllipse(disc);
    }
    paintIcon(painter, QRectF(disc.center().x() - 13, disc.center().y() - 13, 26, 26), iconName(),
              Qt::white);
    paintFocusRing(painter, disc, disc.width() / 2);
}

} // namespace orvel
