// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/pill.h"

#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/tones.h"
#include "theme/typography.h"

#include <QFontMetrics>
#include <QPainter>

namespace orvel {
namespace {
// Draws a checkable capsule with an optional icon, a label and an optional hint after it. sizeHint
// and paintEvent add up the same paddings, gaps and font widths separately, so a change to one
// needs the same change in the other. Setters that affect the width also call updateGeometry,
// while the style only changes colours and needs just a repaint.
constexpr int pillHeight = 32;
constexpr int iconEdge = 18;
// The font is built on first use, not during static initialisation before the application object
// exists, and is then kept.
const QFont& labelFont()
{
    static const QFont font = appFont(13, 600);
    return font;
}
const QFont& hintFont()
{
    static const QFont font = appFont(11.5, 500);
    return font;
}
} // namespace

Pill::Pill(const QString& text, QWidget* parent) : Pressable(parent)
{
    setText(text);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setPillStyle(PillStyle style)
{
    m_style = style;
    update();
}

void Pill::setHint(const QString& hint)
{
    // The hint adds to the width, so the layout has to ask for sizeHint again.
    m_hint = hint;
    updateGeometry();
    update();
}

void Pill::setIconName(const QString& icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

QSize Pill::sizeHint() const
{
    const bool iconOnly = !m_icon.isEmpty() && text().isEmpty();
    // An icon alone gives 14 + 18 = 32, as wide as it is high. With text there are 14 px at each
    // end: an icon and a 40 px label make 28 + 24 + 40 = 92, and a 20 px hint brings that to 117.
    int width = iconOnly ? 14 : 28;
    if (!m_icon.isEmpty())
        width += iconEdge + (text().isEmpty() ? 0 : 6);
    width += QFontMetrics(labelFont()).horizontalAdvance(text());
    if (!m_hint.isEmpty())
        width += 5 + QFontMetrics(hintFont()).horizontalAdvance(m_hint);
    return {std::max(width, pillHeight), pillHeight};
}

void Pill::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    const bool on = isChecked();
    QColor fill = p.surface;
    QColor border = p.border;
    QColor label = p.muted;
    QColor hintColour = p.faint;
    // Checked is tested before hover, so pointing at a checked pill does not change its colours.
    if (on && m_style == PillStyle::accent) {
        fill = QColor::fromRgba(tone::teal);
        border = fill;
        label = QColor::fromRgba(tone::inkOnTeal);
        hintColour = withAlpha(label, 0.7);
    } else if (on) {
        // The other style inverts the theme: the text colour fills the pill and the background
        // colour writes on it.
        fill = p.text;
        border = p.text;
        label = p.background;
        hintColour = withAlpha(p.background, 0.75);
    } else if (hovered()) {
        fill = over(p.text, 0.04, p.surface);
        border = lerpColour(p.border, p.faint, 0.5);
        label = p.text;
    }
    // This comes after the state colours so that it fades whichever was chosen; fill and border
    // stay as they are.
    if (!isEnabled()) {
        label = withAlpha(label, 0.5);
        hintColour = withAlpha(hintColour, 0.5);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = box.height() / 2;
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, r, r);
    paintFocusRing(painter, box, r);

    const bool iconOnly = !m_icon.isEmpty() && text().isEmpty();
    // A lone icon is centred in the actual width, while anything with text starts at the 14 px
    // padding.
    qreal x = iconOnly ? (width() - iconEdge) / 2.0 : 14.0;
    if (!m_icon.isEmpty()) {
        paintIcon(painter, QRectF(x, (height() - iconEdge) / 2.0, iconEdge, iconEdge), m_icon, label);
        x += iconEdge + 6;
    }
    if (text().isEmpty())
        return;
    painter.setFont(labelFont());
    painter.setPen(label);
    const QFontMetrics metrics(labelFont());
    // Centres the span from ascent to descent: at height 32 with ascent 12 and descent 4 the
    // baseline is 20, leaving 8 px above and below. The smaller hint shares this baseline so that
    // both texts stand on one line.
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(x, baseline), text());
    x += metrics.horizontalAdvance(text());
    if (!m_hint.isEmpty()) {
        painter.setFont(hintFont());
        painter.setPen(hintColour);
        painter.drawText(QPointF(x + 5, baseline), m_hint);
    }
}

} // namespace orvel
