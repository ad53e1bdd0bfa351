// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/brand_mark.h"

#include "theme/palette_context.h"
#include "theme/typography.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace orvel {

// Draws the brand mark and the widget that sets it beside the word "orvel" and a suffix. The
// vector painter works in fractions of the square's edge, so it serves any size, both for
// rendering to an image and as the widget's fallback. The widget prefers the bundled image and
// paints the vector form only when that fails to load. Its size hint and its painting use the same
// fonts and proportions, so a change to one must be made in the other.
void paintBrandMark(QPainter& painter, const QRectF& square)
{
    const qreal e = std::min(square.width(), square.height());
    const QPointF origin(square.center().x() - e / 2, square.center().y() - e / 2);
    const auto at = [&](qreal x, qreal y) { return origin + QPointF(x * e, y * e); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath tile;
    tile.addRoundedRect(QRectF(origin, QSizeF(e, e)), 0.27 * e, 0.27 * e);
    QLinearGradient fill(at(0.0, 0.0), at(1.0, 1.0));
    fill.setColorAt(0.0, QColor::fromRgb(0x2DD4BF));
    fill.setColorAt(0.55, QColor::fromRgb(0x14B8A6));
    fill.setColorAt(1.0, QColor::fromRgb(0x0F766E));
    painter.fillPath(tile, fill);

    // A soft sheen across the top half gives the tile some depth.
    QLinearGradient sheen(at(0.5, 0.0), at(0.5, 0.6));
    sheen.setColorAt(0.0, QColor(255, 255, 255, 46));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillPath(tile, sheen);

    // The orbit: a ring open towards the upper right, where the moon sits.
    const QPointF centre = at(0.5, 0.5);
    const qreal radius = 0.25 * e;
    const qreal gapCentre = 45.0; // degrees, counter-clockwise from three o'clock
    const qreal gap = 64.0;
    QPen ring(Qt::white, 0.095 * e, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.drawArc(box, qRound((gapCentre + gap / 2) * 16), qRound((360.0 - gap) * 16));

    const qreal angle = qDegreesToRadians(gapCentre);
    const QPointF moon(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(0xCCFBF1));
    painter.drawEllipse(moon, 0.072 * e, 0.072 * e);

    painter.restore();
}

QImage renderBrandMark(int edge)
{
    // A new QImage holds uninitialised pixels, so it is cleared first; the corners outside the
    // rounded tile stay transparent.
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintBrandMark(painter, QRectF(0, 0, edge, edge));
    // Ends painting before the image is returned, so no painter is still active on it.
    painter.end();
    return image;
}

QImage brandMarkAsset()
{
    return QImage(QStringLiteral(":/orvel/brand/orvel-mark.png"));
}

BrandMark::BrandMark(double size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A theme change only needs a repaint, because paintEvent() reads the current palette each
    // time.
    connect(&PaletteContext::instance(), &PaletteContext::changed, this,
            qOverload<>(&QWidget::update));
}

QFont BrandMark::wordFont() const
{
    QFont f = appFont(m_size, 800);
    // Tightens the word by half a pixel per letter. Measuring and painting both take the font from
    // here, so the suffix starts where the word really ends.
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    return f;
}

QFont BrandMark::suffixFont() const { return appFont(0.6 * m_size, 600); }

QSize BrandMark::sizeHint() const
{
    const QFontMetricsF word(wordFont());
    const QFontMetricsF tail(suffixFont());
    // Mark, gap, word and suffix in a row: at size 20 the mark takes 30 and the gap 8, so the word
    // starts at x = 38.
    const qreal width = 1.5 * m_size + 0.4 * m_size + word.horizontalAdvance(QStringLiteral("orvel"))
        + tail.horizontalAdvance(suffix());
    const qreal height = std::max(1.5 * m_size, word.height());
    // Rounded up, with one spare pixel of width, so that fractional advances do not cut off the
    // last letter.
    return {static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(height))};
}

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppPalette p = PaletteContext::current();
    const qreal edge = 1.5 * m_size;
    // Centres the mark vertically when a layout makes the widget taller than the mark.
    const qreal top = (height() - edge) / 2;
    const QRectF markRect(0, top, edge, edge);

    // Loaded on the first paint and shared by all instances; a failed load is kept too, so the
    // fallback then stays in use.
    static const QImage asset = brandMarkAsset();
    if (asset.isNull())
        paintBrandMark(painter, markRect);
    else
        painter.drawImage(markRect, asset);

    const QFont word = wordFont();
    const QFontMetricsF wordMetrics(word);
    // The word sits optically centred on the mark: centre its x-height, not its full box.
    const qreal baseline = height() / 2.0 + wordMetrics.xHeight() / 2.0 + 0.5;
    qreal x = edge + 0.4 * m_size;
    painter.setFont(word);
    painter.setPen(p.text);
    painter.drawText(QPointF(x, baseline), QStringLiteral("orvel"));
    // The suffix follows directly after the word's advance and shares its baseline, so the smaller
    // text lines up at the foot rather than the middle.
    x += wordMetrics.horizontalAdvance(QStringLiteral("orvel"));
    painter.setFont(suffixFont());
    painter.setPen(p.faint);
    painter.drawText(QPointF(x, baseline), suffix());
}

} // namespace orvel
