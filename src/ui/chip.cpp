// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/chip.h"

#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "theme/typography.h"

#include <QFontMetrics>
#include <QPainter>

namespace orvel {
namespace {
// Draws two kinds of small rounded label: a passive one in a single tint, and a checkable one that
// gains a check mark when on. In both, sizeHint adds up by hand the widths that paintEvent later
// steps through, so the two must be changed together. The passive chip's setters store a value and
// then ask for a repaint, and for a new layout as well when the width can change. Colours are
// looked up while painting, so after a palette change a repaint is enough.
constexpr int chipHeight = 22;
const QFont& chipFont()
{
    // Built on first use, then shared by measuring and painting so that both work with the same
    // font.
    static const QFont font = appFont(12, 600);
    return font;
}
} // namespace

Chip::Chip(const QString& text, Tint colour, QWidget* parent)
    : QWidget(parent), m_text(text), m_colour(colour)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this,
            qOverload<>(&QWidget::update));
}

void Chip::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void Chip::setColour(Tint colour)
{
    m_colour = colour;
    update();
}

void Chip::setDot(bool dot)
{
    m_dot = dot;
    updateGeometry();
    update();
}

void Chip::setIconName(const QString& icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void Chip::setFillOpacity(double opacity)
{
    m_fillOpacity = opacity;
    update();
}

QSize Chip::sizeHint() const
{
    // 16 is 8 px of padding on each side. A 30 px label with a dot gives 16 + 30 + 11 = 57;
    // painting starts the text at 8 + 11 = 19, which leaves 8 px on the right.
    int width = 16 + QFontMetrics(chipFont()).horizontalAdvance(m_text);
    if (m_dot)
        width += 6 + 5;
    if (!m_icon.isEmpty())
        width += 14 + 4;
    return {std::max(width, chipHeight), chipHeight};
}

void Chip::paintEvent(QPaintEvent*)
{
    const QColor colour = m_colour.resolve(PaletteContext::current());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(colour, m_fillOpacity));
    // The pill stays 22 px high and is centred if the widget is taller: at a height of 30 its top
    // is at 4.
    const QRectF box(0, (height() - chipHeight) / 2.0, width(), chipHeight);
    painter.drawRoundedRect(box, chipHeight / 2.0, chipHeight / 2.0);
    qreal x = 8;
    if (m_dot) {
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(x + 3, box.center().y()), 3, 3);
        x += 11;
    }
    if (!m_icon.isEmpty()) {
        paintIcon(painter, QRectF(x, box.center().y() - 7, 14, 14), m_icon, colour);
        x += 18;
    }
    painter.setFont(chipFont());
    painter.setPen(colour);
    painter.drawText(QRectF(x, box.top(), width() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     withoutBidiControls(m_text));
}

ChoiceChip::ChoiceChip(const QString& text, QWidget* parent) : Pressable(parent)
{
    setText(text);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The check mark widens a chosen chip.
    connect(this, &ChoiceChip::toggled, this, &QWidget::updateGeometry);
}

QSize ChoiceChip::sizeHint() const
{
    const int check = isChecked() ? 20 : 0;
    return {28 + check + QFontMetrics(appFont(13, 600)).horizontalAdvance(text()), 32};
}

void ChoiceChip::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    const bool on = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px pen on whole pixels inside the widget instead of across
    // its edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = on ? over(p.accent, 0.14, p.surface) : p.surface;
    if (hovered() && !on)
        fill = over(p.text, 0.04, p.surface);
    painter.setPen(QPen(on ? withAlpha(p.accent, 0.7) : p.border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 9, 9);
    paintFocusRing(painter, box, 9);
    qreal x = 14;
    const QColor label = on ? p.accent : p.muted;
    if (on) {
        paintIcon(painter, QRectF(x - 2, (height() - 16) / 2.0, 16, 16), QStringLiteral("check"), label);
        x += 18;
    }
    painter.setFont(appFont(13, 600));
    painter.setPen(isEnabled() ? label : withAlpha(label, 0.5));
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace orvel
