// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvel {

// Icons come from the Material icons font, named as in its ligatures ("event_busy").

// The glyph of a name, or 0 when the font has no such icon.
[[nodiscard]] char32_t materialCodepoint(const QString& name);

// The icon font at a pixel size, which is also the icon's edge.
[[nodiscard]] QFont iconFont(int pixelSize);

// Draws the icon centred in rect at the rect's smaller edge. An unknown name draws nothing.
void paintIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour);

// The icon alone on a transparent square of size logical pixels.
[[nodiscard]] QPixmap iconPixmap(const QString& name, int size, const QColor& colour,
                                 qreal devicePixelRatio = 1.0);
[[nodiscard]] QIcon materialIcon(const QString& name, const QColor& colour, int size = 20);

} // namespace orvel
