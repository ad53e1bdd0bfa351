// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/radio_row.h"

#include "theme/palette_context.h"
#include "theme/tones.h"
#include "theme/typography.h"

#include <QFontMetrics>
#include <QPainter>

namespace orvel {
namespace {
// Draws a selectable row with a radio mark on the left and one or two lines of text beside it. The
// constants are shared by sizeHint() and paintEvent(), so the space asked for matches what is
// drawn. Checked state and exclusivity come from the button base, and painting reads them afresh
// each time.
constexpr int mark = 19;
constexpr int gap = 12;
constexpr int sidePadding = 10;
} // namespace

RadioRow::RadioRow(const QString& title, const QString& subtitle, QWidget* parent)
    : Pressable(parent), m_subtitle(subtitle)
{
    setText(title);
    setCheckable(true);
    setAutoExclusive(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RadioRow::setSubtitle(const QString& subtitle)
{
    m_subtitle = subtitle;
    // Gaining or losing a subtitle changes the hint's height, so the layout has to ask again.
    updateGeometry();
    update();
}

QSize RadioRow::sizeHint() const
{
    // Measured in the bold weight of a checked row, so choosing a row does not change its size
    // hint.
    const QFontMetrics title(appFont(14, 700));
    const QFontMetrics sub(appFont(12.5));
    const int textWidth = std::max(title.horizontalAdvance(text()), sub.horizontalAdvance(m_subtitle));
    const int height = 16 + title.height() + (m_subtitle.isEmpty() ? 0 : 2 + sub.height());
    return {2 * sidePadding + mark + gap + textWidth, std::max(height, 40)};
}

// The width may shrink well below the text, since paintEvent() elides both lines, but the height
// is kept in full.
QSize RadioRow::minimumSizeHint() const { return {120, sizeHint().height()}; }

void RadioRow::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    const bool on = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (hovered() || pressed()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(p.text, pressed() ? 0.07 : 0.04));
        painter.drawRoundedRect(box, 10, 10);
    }
    paintFocusRing(painter, box, 10);

    const QColor markColour = on ? QColor::fromRgba(tone::deepTeal) : p.faint;
    // The mark is centred vertically: in a row 40 high its top is at (40 - 19) / 2 = 10.5. Drawing
    // the ellipse 1 px further in keeps the 2 px pen within the 19 px square.
    const QRectF ring(sidePadding, (height() - mark) / 2.0, mark, mark);
    painter.setPen(QPen(markColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(markColour);
        painter.drawEllipse(ring.center(), 5, 5);
    }

    const qreal x = sidePadding + mark + gap;
    const qreal textWidth = width() - x - sidePadding;
    const QFont titleFont = appFont(14, on ? 700 : 500);
    const QFontMetrics titleMetrics(titleFont);
    const QFont subFont = appFont(12.5);
    const QFontMetrics subMetrics(subFont);
    // Both lines are centred as one block. With line heights of 18 and 15 the block is 35, so a
    // row at its hinted height of 51 starts the title at y = 8.
    const int block = titleMetrics.height() + (m_subtitle.isEmpty() ? 0 : 2 + subMetrics.height());
    qreal y = (height() - block) / 2.0;
    painter.setFont(titleFont);
    painter.setPen(isEnabled() ? p.text : p.faint);
    painter.drawText(QRectF(x, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, static_cast<int>(textWidth)));
    if (m_subtitle.isEmpty())
        return;
    y += titleMetrics.height() + 2;
    painter.setFont(subFont);
    painter.setPen(p.muted);
    painter.drawText(QRectF(x, y, textWidth, subMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     subMetrics.elidedText(m_subtitle, Qt::ElideRight, static_cast<int>(textWidth)));
}

} // namespace orvel
