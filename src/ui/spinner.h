// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/app_palette.h"

#include <QWidget>

class QPainter;
class QVariantAnimation;

namespace orvel {

// One frame of the indeterminate ring; phase runs from 0 to 1 over one turn of the cycle.
void paintProgressRing(QPainter& painter, const QRectF& rect, const QColor& colour, qreal stroke,
                       qreal phase);

// Drives a repaint loop while its owner is visible; stops otherwise.
class RingClock : public QObject {
    Q_OBJECT
public:
    explicit RingClock(QWidget* owner);
    void setRunning(bool running);
    [[nodiscard]] qreal phase() const { return m_phase; }

private:
    QWidget* m_owner;
    QVariantAnimation* m_animation;
    qreal m_phase = 0.3; // a still ring (motion off) shows a good part of its arc
};

// An indeterminate progress ring.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter = 28, qreal stroke = 3, Tint tint = PaletteRole::accent,
                     QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    qreal m_stroke;
    Tint m_tint;
    RingClock* m_clock;
};

} // namespace orvel
