// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/avatar.h"

#include "theme/app_palette.h"
#include "theme/tones.h"
#include "theme/typography.h"

#include <QPainter>

namespace orvel {

// Shows initials on a filled disc that can be pressed. The base class holds the initials as its
// text, with a copy in the accessible name, so both have to change together. The setters store and
// request a repaint, and paintEvent reads the values afresh.
Avatar::Avatar(const QString& initials, int diameter, QWidget* parent)
    : Pressable(parent),
      m_diameter(diameter),
      m_fill(QColor::fromRgba(tone::deepTeal)),
      m_letters(Qt::white)
{
    setText(initials);
    setFixedSize(diameter, diameter);
    setAccessibleName(initials);
}

void Avatar::setInitials(const QString& initials)
{
    setText(initials);
    setAccessibleName(initials);
    update();
}

void Avatar::setColours(const QColor& fill, const QColor& letters)
{
    m_fill = fill;
    m_letters = letters;
    update();
}

void Avatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so a 36 px avatar gets a 35 px disc.
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(disc);
    if (hovered() || pressed()) {
        painter.setBrush(withAlpha(Qt::white, pressed() ? 0.18 : 0.1));
        painter.drawEllipse(disc);
    }
    // Letters grow with the disc: 36 * 0.36 gives 12.96 px.
    painter.setFont(appFont(m_diameter * 0.36, 700));
    painter.setPen(m_letters);
    painter.drawText(rect(), Qt::AlignCenter, text());
    paintFocusRing(painter, disc, disc.width() / 2);
}

} // namespace orvel
