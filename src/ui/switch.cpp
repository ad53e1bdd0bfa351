// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/switch.h"

#include "theme/motion.h"
#include "theme/palette_context.h"
#include "theme/text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvel {

// Draws an animated on/off switch, and a row that puts a title and subtitle beside one. The
// checked state changes at once, while m_position follows it from 0 to 1 and drives both the knob
// and the track colour. The row holds no state of its own: it forwards clicks to the switch and
// passes the switch's clicked signal on as its own toggled.
Switch::Switch(QWidget* parent) : Pressable(parent), m_knob(new QVariantAnimation(this))
{
    setCheckable(true);
    setFixedSize(44, 26);
    m_knob->setDuration(motion::quick);
    m_knob->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_knob, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        update();
    });
    connect(this, &Switch::toggled, this, [this](bool on) {
        const double target = on ? 1.0 : 0.0;
        // With motion off or the switch hidden, the knob jumps to its end, so a switch set up
        // before it is shown does not slide when it appears.
        if (!motion::enabled() || !isVisible()) {
            m_knob->stop();
            m_position = target;
            update();
            return;
        }
        m_knob->stop();
        // Starting from the current position lets a reversal turn back in mid-slide: flipped at
        // 0.6, the knob goes from 0.6 to 0 instead of leaping to 1 first.
        m_knob->setStartValue(m_position);
        m_knob->setEndValue(target);
        m_knob->start();
    });
}

void Switch::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor off = lerpColour(p.border, p.faint, 0.45);
    QColor trackColour = lerpColour(off, p.accent, m_position);
    if (!isEnabled())
        trackColour = withAlpha(trackColour, 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    if (hovered()) {
        painter.setBrush(withAlpha(p.text, 0.06));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    }
    const qreal knob = track.height() - 6;
    // The knob keeps 3 px from the track on each side. At 44 by 26 the track is 42 by 24 and the
    // knob 18, leaving 42 - 18 - 6 = 18 of travel, so x runs from 4 to 22.
    const qreal x = track.left() + 3 + (track.width() - knob - 6) * m_position;
    // The shadow sits 0.8 px lower and has to be drawn before the white knob.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(QRectF(x, track.top() + 3.8, knob, knob));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    paintFocusRing(painter, track, track.height() / 2);
}

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent),
      m_title(new TextLabel(title, TextStyle::body, PaletteRole::text, this)),
      m_subtitle(new TextLabel(subtitle, TextStyle::caption, PaletteRole::muted, this)),
      m_switch(new Switch(this))
{
    m_title->setFont(appFont(14, 500));
    m_title->setWordWrap(true);
    m_subtitle->setWordWrap(true);
    // A hidden label takes no room in the layout, so a row without a subtitle is just as tall as
    // its title needs.
    m_subtitle->setVisible(!subtitle.isEmpty());
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    row->addLayout(texts, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    // Focus given to the row goes to the switch, which handles the keys and draws the ring.
    setFocusProxy(m_switch);
    connect(m_switch, &Switch::clicked, this, &SwitchRow::toggled);
}

void SwitchRow::setChecked(bool on)
{
    // The row reports only clicks, so setting it from code stays quiet.
    m_switch->setChecked(on);
}

bool SwitchRow::isChecked() const { return m_switch->isChecked(); }

void SwitchRow::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void SwitchRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the row cancels the click. click() is used rather than setChecked()
    // because it emits clicked, which the row reports as toggled.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_switch->isEnabled())
        m_switch->click();
    QWidget::mouseReleaseEvent(event);
}

void SwitchRow::changeEvent(QEvent* event)
{
    // This also arrives when a parent is enabled or disabled, so the cursor follows the row's
    // effective state.
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::changeEvent(event);
}

} // namespace orvel
