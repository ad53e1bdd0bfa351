// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/text_label.h"

#include "theme/palette_context.h"
#include "theme/plain_text.h"

#include <QPainter>

namespace orvel {

// Keeps a QLabel's text literal and its colour in step with the theme. Text passes through
// setText, which replaces bidirectional controls, and colour through applyTint, which runs at
// construction, on setTint and on every palette change. With eliding on, the label paints itself;
// otherwise QLabel does the drawing.
TextLabel::TextLabel(const QString& text, TextStyle style, Tint tint, QWidget* parent)
    : QLabel(parent), m_tint(tint)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(fontFor(style));
    setTextInteractionFlags(Qt::NoTextInteraction);
    applyTint();
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, &TextLabel::applyTint);
}

void TextLabel::setText(const QString& text)
{
    QLabel::setText(withoutBidiControls(text));
}

void TextLabel::setTint(Tint tint)
{
    m_tint = tint;
    applyTint();
}

void TextLabel::setTextStyle(TextStyle style)
{
    // fontFor knows nothing of the strike-out, so it is carried over to the new font.
    const bool strike = font().strikeOut();
    QFont f = fontFor(style);
    f.setStrikeOut(strike);
    setFont(f);
}

void TextLabel::setElide(Qt::TextElideMode mode)
{
    m_elide = mode;
    if (mode != Qt::ElideNone)
        setWordWrap(false);
    // minimumSizeHint depends on the elide mode, so layouts have to ask again.
    updateGeometry();
    update();
}

void TextLabel::setStrikeOut(bool on)
{
    QFont f = font();
    f.setStrikeOut(on);
    setFont(f);
}

QSize TextLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    if (m_elide == Qt::ElideNone)
        return hint;
    // Room for three ellipses is enough, which lets a layout shrink the label well below its full
    // text.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, hint.height()};
}

void TextLabel::paintEvent(QPaintEvent* event)
{
    // Eliding rich text would cut through its tags, so QLabel draws it whole.
    if (m_elide == Qt::ElideNone || textFormat() == Qt::RichText) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText));
    const QRect area = contentsRect();
    // Only the drawn copy is shortened; text() still returns the full string.
    const QString shown = fontMetrics().elidedText(text(), m_elide, area.width());
    painter.drawText(area, static_cast<int>(alignment()) | Qt::TextSingleLine, shown);
}

void TextLabel::applyTint()
{
    const AppPalette p = PaletteContext::current();
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, m_tint.resolve(p));
    // Active and inactive windows share the colour, so losing focus does not change it.
    pal.setColor(QPalette::Inactive, QPalette::WindowText, m_tint.resolve(p));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, p.faint);
    setPalette(pal);
}

} // namespace orvel
