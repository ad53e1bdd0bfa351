// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/spinner.h"

#include "theme/motion.h"
#include "theme/palette_context.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

#include <cmath>

namespace orvel {

// Paints an indeterminate ring and supplies the time that moves it. RingClock turns a looping
// animation into a phase and asks its owner to repaint, and Spinner's paint handler passes that
// phase to paintProgressRing(). Showing and hiding the spinner starts and stops the clock.
void paintProgressRing(QPainter& painter, const QRectF& rect, const QColor& colour, qreal stroke,
                       qreal phase)
{
    // Half the stroke lies outside the path, so this keeps the ring within rect.
    const qreal inset = stroke / 2;
    const QRectF box = rect.adjusted(inset, inset, -inset, -inset);
    // The arc grows and shrinks while the whole ring turns, as Material's ring does.
    const qreal span = 40.0 + 220.0 * (0.5 - 0.5 * std::cos(2 * M_PI * phase));
    // Qt measures angles anticlockwise from three o'clock, so 90 is the top and falling values
    // turn clockwise. The 720 degrees are two whole turns, and the span returns to 40 at phase 1,
    // so the loop restarts without a jump. At phase 0.25 the arc starts at -90 and spans 150.
    const qreal start = 90.0 - phase * 720.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = colour;
    track.setAlphaF(colour.alphaF() * 0.18F);
    painter.setPen(QPen(track, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(box);
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
    // drawArc takes sixteenths of a degree.
    painter.drawArc(box, qRound(start * 16), qRound(-span * 16));
    painter.restore();
}

RingClock::RingClock(QWidget* owner)
    : QObject(owner), m_owner(owner), m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1400);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_phase = value.toDouble();
        m_owner->update();
    });
}

void RingClock::setRunning(bool running)
{
    // The motion setting is read only here, so a change to it takes effect at the next call.
    // Stopping keeps the last phase, and the ring can still be painted.
    if (running && motion::enabled())
        m_animation->start();
    else
        m_animation->stop();
}

Spinner::Spinner(int diameter, qreal stroke, Tint tint, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(stroke), m_tint(tint), m_clock(new RingClock(this))
{
    setFixedSize(diameter, diameter);
    // Clicks pass through to whatever lies beneath the spinner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintProgressRing(painter, QRectF(rect()), m_tint.resolve(PaletteContext::current()), m_stroke,
                      m_clock->phase());
}

void Spinner::showEvent(QShowEvent* event)
{
    m_clock->setRunning(true);
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event)
{
    m_clock->setRunning(false);
    QWidget::hideEvent(event);
}

} // namespace orvel
