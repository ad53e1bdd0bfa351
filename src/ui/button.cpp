// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/button.h"

#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/theme.h"
#include "theme/tones.h"
#include "theme/typography.h"
#include "ui/spinner.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace orvel {
namespace {

// Draws the kit's push button and its link-like text action. For a push button, lookFor turns the
// kind, palette and state into colours, and paintEvent lays down fill, wash, border and focus ring
// before either the progress ring or the icon and label. The size hint and the painting share the
// helpers for padding, font and icon size, so changing one of these moves both. setBusy and the
// show and hide handlers steer one clock, which is meant to run while a busy button is on screen.
constexpr qreal radius = 10;
constexpr int ringEdge = 20;

// Colours for one paint. A fully transparent fill or border means that part is not drawn; ring
// colours the progress ring, not the focus ring.
struct Look {
    QColor fill;
    QColor border;
    QColor label;
    QColor ring;
};

Look lookFor(ButtonKind kind, const AppPalette& p, bool enabled, bool busy)
{
    const QColor rose = QColor::fromRgba(tone::rose);
    const QColor none(Qt::transparent);
    Look look;
    switch (kind) {
    case ButtonKind::filled:
        look = {p.accent, none, onAccent(PaletteContext::darkness()), Qt::white};
        break;
    case ButtonKind::tonal:
        look = {over(p.accent, 0.13, p.surface), none, p.accent, p.accent};
        break;
    case ButtonKind::outlined:
        look = {p.surface, lerpColour(p.border, p.faint, 0.35), p.text, p.accent};
        break;
    case ButtonKind::text:
        look = {none, none, p.accent, p.accent};
        break;
    case ButtonKind::danger:
        look = {rose, none, Qt::white, Qt::white};
        break;
    case ButtonKind::dangerOutlined:
        look = {none, withAlpha(rose, 0.55), rose, rose};
        break;
    }
    // setBusy also disables the button, so the busy state is excluded here and keeps the colours
    // of its kind instead of turning grey.
    if (!enabled && !busy) {
        const bool solid = kind == ButtonKind::filled || kind == ButtonKind::danger
            || kind == ButtonKind::tonal;
        if (solid)
            look.fill = over(p.text, 0.08, p.surface);
        // Alpha tells whether the kind has a border at all; kinds without one must not gain one
        // when disabled.
        if (look.border.alpha() > 0)
            look.border = p.border;
        look.label = p.faint;
    }
    return look;
}

} // namespace

Button::Button(const QString& text, ButtonKind kind, ButtonSize size, QWidget* parent)
    : Pressable(parent), m_kind(kind), m_size(size), m_clock(new RingClock(this))
{
    setText(text);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// A repaint is enough, because the kind plays no part in sizeHint; an icon does, so setIconName
// also calls updateGeometry.
void Button::setKind(ButtonKind kind)
{
    m_kind = kind;
    update();
}

void Button::setIconName(const QString& name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

void Button::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    // A hidden button does not start the clock; showEvent starts it later from m_busy.
    m_clock->setRunning(busy && isVisible());
    update();
}

int Button::height_() const
{
    switch (m_size) {
    case ButtonSize::regular: return 48;
    case ButtonSize::compact: return 38;
    case ButtonSize::small: return 30;
    }
    return 48;
}

int Button::padding() const
{
    switch (m_size) {
    case ButtonSize::regular: return 20;
    case ButtonSize::compact: return 16;
    case ButtonSize::small: return 12;
    }
    return 20;
}

int Button::iconSize() const { return m_size == ButtonSize::small ? 16 : 18; }

QFont Button::labelFont() const
{
    switch (m_size) {
    case ButtonSize::regular: return fontFor(TextStyle::button);
    case ButtonSize::compact: return appFont(14, 600);
    case ButtonSize::small: return appFont(13, 600);
    }
    return fontFor(TextStyle::button);
}

// Centred in the widget's present size: in a regular button of 120 by 48 the 20 px ring sits at
// (50, 14).
QRect Button::ringRect() const
{
    const int edge = m_size == ButtonSize::small ? 16 : ringEdge;
    return {(width() - edge) / 2, (height() - edge) / 2, edge, edge};
}

// A regular button with 80 px of text is 80 + 2 * 20 = 120 wide, and an icon adds 18 + 8 to make
// 146. The height is the least width, so an empty button is 48 square. The busy state is not
// consulted, which keeps the width steady while the ring shows.
QSize Button::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    int width = metrics.horizontalAdvance(text()) + 2 * padding();
    if (!m_iconName.isEmpty())
        width += iconSize() + (text().isEmpty() ? 0 : 8);
    return {std::max(width, height_()), height_()};
}

void Button::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    Pressable::changeEvent(event);
}

void Button::showEvent(QShowEvent* event)
{
    m_clock->setRunning(m_busy);
    Pressable::showEvent(event);
}

void Button::hideEvent(QHideEvent* event)
{
    m_clock->setRunning(false);
    Pressable::hideEvent(event);
}

void Button::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    const Look look = lookFor(m_kind, p, isEnabled(), m_busy);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the centre of the 1 px border pen in the middle of the edge
    // pixels, so the straight sides stay sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QColor fill = look.fill;
    if (m_busy && fill.alpha() > 0)
        fill = withAlpha(fill, 0.82);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    if (fill.alpha() > 0)
        painter.fillPath(shape, fill);
    // Hover and press lay a wash of the label colour over whatever fill there is.
    if (isEnabled() && (hovered() || pressed()))
        painter.fillPath(shape, withAlpha(look.label, pressed() ? 0.16 : 0.08));
    if (look.border.alpha() > 0) {
        painter.setPen(QPen(look.border, 1));
        painter.drawPath(shape);
    }
    paintFocusRing(painter, box, radius);

    // The ring takes the place of both icon and label, so painting ends here with the background
    // already done.
    if (m_busy) {
        paintProgressRing(painter, QRectF(ringRect()), look.ring, 2, m_clock->phase());
        return;
    }

    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    const bool hasIcon = !m_iconName.isEmpty();
    const int gap = hasIcon && !text().isEmpty() ? 8 : 0;
    const int contentWidth = textWidth + (hasIcon ? iconSize() + gap : 0);
    // Centres icon and label together but never starts left of the padding: 200 px of text in a
    // 120 px button would start at -40 and starts at 20 instead.
    qreal x = std::max<qreal>(padding(), (width() - contentWidth) / 2.0);
    if (hasIcon) {
        paintIcon(painter, QRectF(x, (height() - iconSize()) / 2.0, iconSize(), iconSize()), m_iconName,
                  look.label);
        x += iconSize() + gap;
    }
    painter.setFont(font);
    painter.setPen(look.label);
    // Only half the padding is kept free on the right. In a 120 px button with 80 px of text the
    // box is 120 - 20 - 10 = 90 wide, so the label fits with room to spare; longer text is elided.
    const QRectF textBox(x, 0, width() - x - padding() / 2.0, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, static_cast<int>(textBox.width())));
}

LinkButton::LinkButton(const QString& text, QWidget* parent) : Pressable(parent)
{
    setText(text);
    // Set on the widget so that sizeHint measures the same font that paintEvent draws with.
    setFont(appFont(14, 700));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Room around the text for the focus ring.
    return {metrics.horizontalAdvance(text()) + 10, metrics.height() + 8};
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont f = font();
    // The underline goes on a copy; setting it on the widget's own font would cause a font change
    // on each hover.
    f.setUnderline(hovered());
    painter.setFont(f);
    QColor colour = QColor::fromRgba(tone::deepTeal);
    if (!isEnabled())
        colour = PaletteContext::current().faint;
    painter.setPen(colour);
    painter.drawText(rect(), Qt::AlignCenter, text());
    paintFocusRing(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 5);
}

} // namespace orvel
