// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/timeline_paint.h"

#include "models/schedule/task_window.h"
#include "theme/icons.h"
#include "theme/plain_text.h"
#include "theme/tones.h"
#include "theme/typography.h"
#include "widgets/timeline_math.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <qdrawutil.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace orvel {

namespace {

// Paints the pieces of the timelines: blocks, chips, cards, rulers, hour lines and drag hints.
// Three caches keep repainting cheap: small pixmaps of rounded boxes, broken and elided text, and
// text rendered into images. The methods for blocks, chips and cards pick colours and positions,
// then hand over to paintBox and paintText, which fill the caches on demand. The painter's pen is
// an input: paintText draws in the colour set on it beforehand. The caches have no lock, so
// painting must stay on one thread.
constexpr int kBlockRadius = 7;
constexpr int kChipRadius = 6;
// Counted in entries. layout() checks before it inserts and then drops the whole cache, so the map
// can reach 6001 entries.
constexpr qsizetype kTextCacheLimit = 6000;

QFont makeFont(TimelineFace face)
{
    switch (face) {
    case TimelineFace::blockTitle: return appFont(11.5, 600);
    case TimelineFace::blockTitleDone: {
        QFont f = appFont(11.5, 600);
        // The done faces keep the size and weight of the open ones and add only the strike-out, so
        // completing a task does not change how its title breaks.
        f.setStrikeOut(true);
        return f;
    }
    case TimelineFace::blockTimes: return appFont(9.5);
    case TimelineFace::chipTitle: return appFont(11, 600);
    case TimelineFace::chipTitleDone: {
        QFont f = appFont(11, 600);
        f.setStrikeOut(true);
        return f;
    }
    case TimelineFace::rulerWide: return appFont(10.5);
    case TimelineFace::rulerNarrow: return appFont(10);
    case TimelineFace::corner: return appFont(9.5);
    case TimelineFace::dropHint: return appFont(10, 700);
    case TimelineFace::carried: return appFont(11.5, 700);
    case TimelineFace::headWeekday: {
        QFont f = appFont(10.5, 700);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        return f;
    }
    case TimelineFace::headDay: return appFont(15, 800);
    case TimelineFace::cardTitle: return appFont(12.5, 600);
    case TimelineFace::cardTitleDone: {
        QFont f = appFont(12.5, 600);
        f.setStrikeOut(true);
        return f;
    }
    case TimelineFace::cardDetail: return appFont(11);
    case TimelineFace::count_: break;
    }
    // Reached for count_, which is the number of faces and not a face itself.
    return appFont(12);
}

// Text is drawn once into an image per text, face, width, lines, colour and pixel ratio; a frame
// then blends one image per text instead of blitting every glyph of it.
struct TextImageKey {
    QString text;
    int face;
    int width;
    int lines;
    // The glyphs are stored already coloured, so one text in two colours needs two images.
    QRgb colour;
    // A whole number, so that keys compare exactly: a ratio of 1.25 is stored as 125.
    int dprPercent;
    bool operator==(const TextImageKey&) const = default;
};

// QHash finds this by argument lookup. It must not mix in anything operator== ignores, or equal
// keys could hash differently.
size_t qHash(const TextImageKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.text, key.face, key.width, key.lines, key.colour, key.dprPercent);
}

QHash<TextImageKey, QImage>& textImages()
{
    static QHash<TextImageKey, QImage> cache;
    return cache;
}

constexpr qsizetype kTextImageLimit = 4000;
// Room around the glyphs for bearings that reach past the text's box.
constexpr int kTextPad = 2;

// Heights are measured for all faces on the first call and kept, so paintBlock can ask for one per
// block without building font metrics. face must be below count_, the size of the table.
double faceLineHeight(TimelineFace face)
{
    static const auto heights = [] {
        std::array<double, static_cast<std::size_t>(TimelineFace::count_)> all{};
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = QFontMetricsF(makeFont(static_cast<TimelineFace>(i))).height();
        return all;
    }();
    return heights[static_cast<std::size_t>(face)];
}

} // namespace

size_t qHash(const TimelinePainter::SliceKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.fill, key.border, key.stripe, key.borderTenths, key.radius, key.stripeWidth,
                      key.dprPercent);
}

// Colour and pixel ratio are left out: the line breaks do not depend on them, only the images made
// from the lines do.
size_t qHash(const TimelinePainter::TextKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.text, key.face, key.width, key.lines);
}

QColor itemColour(const PlacedTask& item)
{
    if (item.todo)
        return QColor::fromRgba(item.todo->categoryColorValue());
    if (item.event)
        return QColor::fromRgba(item.event->colour());
    return QColor::fromRgba(tone::grey);
}

// Unlike itemColour, this gives events grey whatever their own colour, and lateness wins over a
// task's category colour.
QColor chipColour(const PlacedTask& item, const QDateTime& now)
{
    if (!item.todo)
        return QColor::fromRgba(tone::grey);
    if (isLate(*item.todo, now))
        return QColor::fromRgba(tone::rose);
    return QColor::fromRgba(item.todo->categoryColorValue());
}

bool allDayCompact(double cellWidth)
{
    return cellWidth < 88;
}

QRectF allDayChipRect(double cellLeft, double cellWidth, int index)
{
    // The cell's own line at its left, then 4 px / 3 px of margin.
    const double left = cellLeft + 1 + 4;
    // One px for the cell's line and 4 px of margin on both sides: a 70 px cell leaves 61.
    const double width = cellWidth - 1 - 8;
    constexpr double gap = 3;
    if (allDayCompact(cellWidth)) {
        // The last dot needs no gap after it, hence width + gap: 61 px hold (61 + 3) / 13, so 4
        // dots. Index 5 then lands in the second row, second place, at y 16. At least one per row
        // keeps the division and remainder below valid in a very narrow cell.
        const int perRow = std::max(1, static_cast<int>((width + gap) / (10 + gap)));
        return {left + (index % perRow) * (10 + gap), 3.0 + (index / perRow) * (10 + gap), 10, 10};
    }
    // Full chips stack one per row, 22 px apart: index 2 sits at y 47.
    return {left, 3.0 + index * (19 + gap), width, 19};
}

TimelinePainter& TimelinePainter::shared()
{
    static TimelinePainter painter;
    return painter;
}

const QFont& TimelinePainter::font(TimelineFace face)
{
    static const auto fonts = [] {
        std::array<QFont, static_cast<std::size_t>(TimelineFace::count_)> all;
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = makeFont(static_cast<TimelineFace>(i));
        return all;
    }();
    return fonts[static_cast<std::size_t>(face)];
}

// References handed out by slice() and layout() are invalid after this. The fonts and line heights
// live in function statics and are not reset.
void TimelinePainter::clearCaches()
{
    m_slices.clear();
    m_texts.clear();
    textImages().clear();
}

// Returns the smallest box that holds the four corners of key, drawn on first use. The reference
// points into the hash, so use it before the next insert or clear. dpr must be the ratio that
// key.dprPercent was made from.
const QPixmap& TimelinePainter::slice(const SliceKey& key, qreal dpr)
{
    auto found = m_slices.constFind(key);
    if (found != m_slices.constEnd())
        return *found;
    // Two stretchable pixels between the corners.
    const int edge = 2 * key.radius + 2;
    QPixmap pixmap(QSize(edge, edge) * dpr);
    // Set before the painter opens, so the drawing below is in logical pixels. Radius 7 gives an
    // edge of 16, which is 24 device pixels at a ratio of 1.5.
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = key.borderTenths / 10.0;
    const QRectF outer(0, 0, edge, edge);
    QPainterPath shape;
    shape.addRoundedRect(outer, key.radius, key.radius);
    p.fillPath(shape, QColor::fromRgba(key.fill));
    if (key.stripeWidth > 0) {
        // Clipped to the rounded shape so that the stripe follows the left corners.
        p.setClipPath(shape);
        p.fillRect(QRectF(0, 0, key.stripeWidth, edge), QColor::fromRgba(key.stripe));
        p.setClipping(false);
    }
    if (bw > 0) {
        p.setPen(QPen(QColor::fromRgba(key.border), bw));
        p.setBrush(Qt::NoBrush);
        // A pen straddles its path, so the path moves in by half the width: 0.75 for a 1.5 px
        // border. The radius shrinks by as much, which keeps the border parallel to the outer
        // edge.
        const double inset = bw / 2;
        p.drawRoundedRect(outer.adjusted(inset, inset, -inset, -inset), key.radius - inset, key.radius - inset);
    }
    // The painter must release the pixmap before it is copied into the cache.
    p.end();
    return *m_slices.insert(key, pixmap);
}

// Paints a rounded box with an optional border and left stripe at any size from one small cached
// slice. The size is not part of the key, so boxes of different heights share a slice as long as
// their radius is the same.
void TimelinePainter::paintBox(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& border,
                               double borderWidth, int radius, const QColor& stripe, int stripeWidth)
{
    // Rounded to whole logical pixels so that the fills, edges and corners below meet without
    // seams.
    const QRect target = rect.toRect();
    if (target.width() <= 0 || target.height() <= 0)
        return;
    // Opposite corners may not overlap: a box 10 px tall asked for radius 7 gets 5.
    const int r = std::max(0, std::min({radius, target.width() / 2, target.height() / 2}));
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The border width is kept in tenths, 1.5 as 15. The stripe in the slice is no wider than the
    // corner, because its middle is stretched sideways; a wider stripe is completed at the end.
    const SliceKey key{fill.rgba(),
                       border.rgba(),
                       stripe.rgba(),
                       static_cast<int>(std::lround(borderWidth * 10)),
                       r,
                       std::min(stripeWidth, r),
                       static_cast<int>(std::lround(dpr * 100))};
    const QPixmap& pixmap = slice(key, dpr);
    const int m = std::max(r, 1);
    const int x = target.left();
    const int y = target.top();
    const int w = target.width();
    const int h = target.height();
    const int edge = 2 * key.radius + 2;
    // Corners come from the slice as they are; the rest is either plain runs of colour or, where
    // the colours are translucent or the border falls between pixels, the slice's stretched middle.
    const auto corner = [&](int tx, int ty, int sx, int sy) {
        // The target is in logical pixels, the source in the pixmap's device pixels, hence the
        // factor.
        p.drawPixmap(QRectF(tx, ty, m, m), pixmap, QRectF(sx * dpr, sy * dpr, m * dpr, m * dpr));
    };
    const auto fill_ = [&p](int fx, int fy, int fw, int fh, const QColor& colour) {
        if (fw > 0 && fh > 0)
            p.fillRect(QRect(fx, fy, fw, fh), colour);
    };
    // Plain fills need opaque colours, because the two fills below overlap in the middle and would
    // blend twice there. The border must be absent or exactly 1 px; 1.5 px takes the stretched
    // way.
    const bool plain = fill.alpha() == 255 &&
                       (key.borderTenths == 0 || (key.borderTenths == 10 && border.alpha() == 255)) &&
                       (key.stripeWidth == 0 || stripe.alpha() == 255);
    if (r == 0) {
        // A box a pixel thin has no corners to speak of.
        qDrawBorderPixmap(&p, target, QMargins(m, m, m, m), pixmap);
    } else if (plain) {
        // Two crossing bands cover all but the four corner squares, which the slice supplies
        // further down.
        fill_(x, y + m, w, h - 2 * m, fill);
        fill_(x + m, y, w - 2 * m, h, fill);
        fill_(x, y + m, key.stripeWidth, h - 2 * m, stripe);
        // The border comes after the stripe and covers its outermost pixel, in the same order as
        // in the slice, so edges and corners match.
        if (key.borderTenths == 10) {
            fill_(x + m, y, w - 2 * m, 1, border);
            fill_(x + m, y + h - 1, w - 2 * m, 1, border);
            fill_(x, y + m, 1, h - 2 * m, border);
            fill_(x + w - 1, y + m, 1, h - 2 * m, border);
        }
    } else {
        const auto piece = [&](int tx, int ty, int tw, int th, int sx, int sy, int sw, int sh) {
            if (tw > 0 && th > 0)
                p.drawPixmap(QRectF(tx, ty, tw, th), pixmap, QRectF(sx * dpr, sy * dpr, sw * dpr, sh * dpr));
        };
        // r is at least 1 here, so m equals r and mid is 2. The five pieces do not overlap each
        // other or the corners, so translucent colours blend just once.
        const int mid = edge - 2 * m;
        piece(x + m, y, w - 2 * m, m, m, 0, mid, m);
        piece(x + m, y + h - m, w - 2 * m, m, m, edge - m, mid, m);
        piece(x, y + m, m, h - 2 * m, 0, m, m, mid);
        piece(x + w - m, y + m, m, h - 2 * m, edge - m, m, m, mid);
        piece(x + m, y + m, w - 2 * m, h - 2 * m, m, m, mid, mid);
    }
    // With r at 0 the border pixmap call has painted the corners already.
    if (r > 0) {
        corner(x, y, 0, 0);
        corner(x + w - m, y, edge - m, 0);
        corner(x, y + h - m, 0, edge - m);
        corner(x + w - m, y + h - m, edge - m, edge - m);
    }
    if (stripeWidth > key.stripeWidth) {
        // Narrow corners: the stripe continues past the slice.
        p.fillRect(QRectF(target.left(), target.top() + m, stripeWidth, target.height() - 2 * m), stripe);
    }
}

// Breaks text into at most maxLines lines, eliding the last one if needed, and keeps the result.
// The reference lasts until the next insert or clear, so callers must finish with it before asking
// for another layout.
const TimelinePainter::TextLayout& TimelinePainter::layout(const QString& given, TimelineFace face, double width,
                                                            int maxLines)
{
    // The key uses the text as withoutBidiControls returns it, so inputs that come out the same
    // share one layout.
    const QString text = withoutBidiControls(given);
    // Rounding the width down lets 100.2 and 100.9 share an entry and keeps lines within the width
    // given.
    const TextKey key{text, static_cast<int>(face), static_cast<int>(std::floor(width)), std::max(1, maxLines)};
    auto found = m_texts.constFind(key);
    if (found != m_texts.constEnd())
        return *found;
    if (m_texts.size() > kTextCacheLimit)
        m_texts.clear();

    const QFont& f = font(face);
    const QFontMetricsF metrics(f);
    TextLayout out;
    out.lineHeight = metrics.height();
    const double w = std::max(1, key.width);
    QStringList lines;
    // A single line is only elided, which needs no line breaking.
    if (key.lines == 1) {
        lines << metrics.elidedText(text, Qt::ElideRight, w);
    } else {
        QTextLayout breaker(text, f);
        breaker.beginLayout();
        int consumed = 0;
        while (lines.size() < key.lines) {
            QTextLine line = breaker.createLine();
            // The text ran out before the allowed lines did, so fewer are kept.
            if (!line.isValid())
                break;
            line.setLineWidth(w);
            if (lines.size() == key.lines - 1) {
                // The last allowed line takes all the remaining text and lets eliding cut it, so
                // an ellipsis shows that something is missing. simplified() turns line breaks in
                // that rest into spaces.
                lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, w);
                consumed = int(text.size());
                break;
            }
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
            consumed = line.textStart() + line.textLength();
        }
        breaker.endLayout();
        Q_UNUSED(consumed);
    }
    for (const QString& line : std::as_const(lines)) {
        // A word longer than the width stays whole on its line.
        out.overflows = out.overflows || metrics.horizontalAdvance(line) > w + 0.5;
        QStaticText st(line);
        // Titles are free text; with the automatic format, one that looks like markup would be
        // read as rich text.
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        // Prepared with the font that paintText sets, so the first draw need not lay the text out
        // again.
        st.prepare(QTransform(), f);
        out.lines.append(st);
    }
    return *m_texts.insert(key, out);
}

// Draws text with its top left at topLeft in the pen's colour, from a cached image that is
// rendered on first use. topLeft is the top of the first line, not its baseline.
void TimelinePainter::paintText(QPainter& p, const QPointF& topLeft, const QString& text, TimelineFace face,
                                double width, int maxLines)
{
    // Under 4 px there is no room for a readable glyph.
    if (width < 4 || text.isEmpty())
        return;
    if (p.transform().type() > QTransform::TxTranslate) {
        // Scaled or turned (no timeline is), glyphs are drawn as they are.
        const TextLayout& l = layout(text, face, width, maxLines);
        p.setFont(font(face));
        QPointF at = topLeft;
        for (const QStaticText& line : l.lines) {
            p.drawStaticText(at, line);
            at.ry() += l.lineHeight;
        }
        return;
    }
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QColor colour = p.pen().color();
    const TextImageKey key{text,
                           static_cast<int>(face),
                           static_cast<int>(std::floor(width)),
                           std::max(1, maxLines),
                           colour.rgba(),
                           static_cast<int>(std::lround(dpr * 100))};
    QHash<TextImageKey, QImage>& cache = textImages();
    auto found = cache.constFind(key);
    if (found == cache.constEnd()) {
        // Emptied before the new entry goes in, so the iterator returned by insert below stays
        // valid for the draw.
        if (cache.size() > kTextImageLimit)
            cache.clear();
        const TextLayout& l = layout(text, face, width, maxLines);
        double widest = 0;
        for (const QStaticText& line : l.lines)
            widest = std::max(widest, line.size().width());
        const QSize size(static_cast<int>(std::ceil(widest)) + 2 * kTextPad,
                         static_cast<int>(std::ceil(l.lineHeight * l.lines.size())) + 2 * kTextPad);
        // Premultiplied alpha is the layout QPainter blends fastest.
        QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter ip(&image);
        ip.setFont(font(face));
        ip.setPen(colour);
        QPointF at(kTextPad, kTextPad);
        for (const QStaticText& line : l.lines) {
            ip.drawStaticText(at, line);
            at.ry() += l.lineHeight;
        }
        ip.end();
        found = cache.insert(key, image);
    }
    // The padding is taken off again so that the glyphs start at topLeft. Whole positions keep the
    // image from being resampled at a pixel ratio of 1.
    p.drawImage(QPointF(std::round(topLeft.x()) - kTextPad, std::round(topLeft.y()) - kTextPad), *found);
}

double TimelinePainter::textWidth(const QString& text, TimelineFace face)
{
    // The width is far beyond any label, so nothing is elided, and repeated measuring is a cache
    // lookup.
    const TextLayout& l = layout(text, face, 100000, 1);
    return l.lines.isEmpty() ? 0.0 : l.lines.first().size().width();
}

void TimelinePainter::paintBlock(QPainter& p, const QRectF& rect, const PlacedTask& item, const BlockLook& look,
                                 const QDateTime& now, const AppPalette& palette)
{
    const QColor base = itemColour(item);
    const bool event = !item.todo;
    // A caller that has already worked out lateness passes it in look.late; otherwise it is read
    // against now, and events are not late.
    const bool late = look.late ? *look.late : item.todo && isLate(*item.todo, now);
    const QColor alert = QColor::fromRgba(tone::rose);
    const double opacity = event ? 0.1 : (look.runsNow ? 0.3 : 0.16);
    const QColor fill = over(base, opacity, palette.surface);
    // Running and late blocks get the same rose border; only the stronger fill sets a running one
    // apart.
    const bool alertBorder = look.runsNow || late;
    const QColor border = alertBorder ? alert : over(base, 0.4, fill);
    paintBox(p, rect, fill, border, alertBorder ? 1.5 : 1.0, kBlockRadius, base, 3);

    const double textLeft = rect.left() + 8;
    // 8 px on the left clear the 3 px stripe, and 4 px stay free on the right.
    const double textWidth = rect.width() - 12;
    if (textWidth < 6)
        return;
    // Blocks under 20 px give up their top padding to leave room for the title.
    double y = rect.top() + (rect.height() < 20 ? 0 : 3);
    const bool done = item.todo && item.todo->completed;
    const TimelineFace face = done ? TimelineFace::blockTitleDone : TimelineFace::blockTitle;
    // As many title lines as fit whole, at least one (centred when the block is that small).
    const double lineHeight = faceLineHeight(face);
    const double titleTop = y + (look.showTimes ? 13 : 0);
    // A block 60 px tall with times and 14 px lines has its title at 16, and (60 - 2 - 16) / 14
    // allows 3 lines.
    const int fit = static_cast<int>((rect.bottom() - 2 - titleTop) / lineHeight);
    // The inner max keeps the clamp's bounds in order if titleLines is 0.
    const int lines = std::clamp(fit, 1, std::max(1, look.titleLines));
    const QString title = itemTitle(item);
    // Text is cut to the width already: only a block too short for its lines, or a word too long
    // for its width, needs a clip.
    const bool clip = fit < 1 || titleTop + lines * lineHeight > rect.bottom() - 1 ||
                      layout(title, face, textWidth, lines).overflows;
    if (clip) {
        p.save();
        // One px inside the block, so cut letters do not run over the border.
        p.setClipRect(rect.adjusted(1, 1, -1, -1), Qt::IntersectClip);
    }
    if (look.showTimes) {
        p.setPen(late ? alert : palette.muted);
        if (look.times) {
            paintText(p, QPointF(textLeft, y), *look.times, TimelineFace::blockTimes, textWidth);
        } else {
            // The mark for an assumed window is for tasks; events show their times as fixed.
            const bool assumed = !event && (item.window.timeAssumed || item.window.estimateAssumed);
            paintText(p, QPointF(textLeft, y), blockTimes(item.window.start, item.window.deadline, assumed),
                      TimelineFace::blockTimes, textWidth);
        }
        // Must equal the 13 in titleTop, on which the line count and the clip were based.
        y += 13;
    }
    if (fit < 1 && !look.showTimes)
        y = rect.top() + (rect.height() - lineHeight) / 2;
    p.setPen(done ? palette.faint : palette.text);
    paintText(p, QPointF(textLeft, y), title, face, textWidth, lines);
    if (clip)
        p.restore();
}

QString blockTimes(const QDateTime& start, const QDateTime& deadline, bool assumed)
{
    // Formatted by hand: this runs for every block of every frame, and formatting a date-time by
    // a pattern parses the pattern each time.
    const auto put = [](char16_t* at, const QTime& t) {
        at[0] = char16_t(u'0' + t.hour() / 10);
        at[1] = char16_t(u'0' + t.hour() % 10);
        at[2] = u':';
        at[3] = char16_t(u'0' + t.minute() / 10);
        at[4] = char16_t(u'0' + t.minute() % 10);
    };
    // "10:00 - 11:00", or "10:00 ~11:00" when the window is assumed.
    QString out(assumed ? 12 : 13, Qt::Uninitialized);
    // The string starts uninitialised, so every position must be written: 5 + 3 + 5 for 13
    // characters, or 5 + 2 + 5 for the assumed 12.
    auto* data = reinterpret_cast<char16_t*>(out.data());
    put(data, start.time());
    data[5] = u' ';
    data[6] = assumed ? u'~' : u'-';
    if (!assumed)
        data[7] = u' ';
    put(data + (assumed ? 7 : 8), deadline.time());
    return out;
}

// Paints an all-day item, as a 10 px dot when compact, else as a chip with its title. The dot uses
// only the top left of rect; these sizes match allDayChipRect.
void TimelinePainter::paintChip(QPainter& p, const QRectF& rect, const PlacedTask& item, bool compact, bool runsNow,
                                const QDateTime& now, const AppPalette& palette)
{
    const QColor colour = chipColour(item, now);
    const bool done = item.todo && item.todo->completed;
    const QColor alert = QColor::fromRgba(tone::rose);
    if (compact) {
        const QRectF dot(rect.left(), rect.top(), 10, 10);
        const QColor fill = done ? over(colour, 0.35, palette.surface) : colour;
        // Radius 5 on a 10 px square makes a circle. Without a running border the width is 0, so
        // the border colour has no effect.
        paintBox(p, dot, fill, runsNow ? alert : fill, runsNow ? 1.5 : 0.0, 5, fill, 0);
        return;
    }
    const QColor fill = over(colour, 0.16, palette.surface);
    paintBox(p, rect, fill, runsNow ? alert : over(colour, 0.4, fill), 1.0, kChipRadius, fill, 0);
    // A bar 3 px wide and 11 tall, centred on the chip's height. The title starts at 13: 5 before
    // the bar, 3 for it and 5 after.
    p.fillRect(QRectF(rect.left() + 5, rect.center().y() - 5.5, 3, 11), colour);
    const double left = rect.left() + 13;
    p.setPen(done ? palette.faint : palette.text);
    paintText(p, QPointF(left, rect.top() + (rect.height() - 14) / 2), itemTitle(item),
              done ? TimelineFace::chipTitleDone : TimelineFace::chipTitle, rect.right() - left - 5);
}

// The card hangs centred on the pointer, which sits 14 px below its top. The shadow from
// paintCarried goes past this rect, by 4 px at the sides and 7 below, so a repaint area has to add
// that.
QRectF TimelinePainter::carriedRect(const QPointF& pointer)
{
    return {pointer.x() - 60, pointer.y() - 14, 120, 46};
}

void TimelinePainter::paintCarried(QPainter& p, const QPointF& pointer, const Todo& todo)
{
    const QRectF card = carriedRect(pointer);
    // A soft shadow, black at 20 %, 3 px down; layered instead of blurred.
    const QColor shadow(0, 0, 0);
    // Four layers of 5 % add up to about 19 % where all overlap (1 - 0.95^4) and thin out towards
    // the edge. The growth is 1 px less at the top, so the largest layer ends level with the
    // card's top.
    for (int i = 4; i >= 1; --i) {
        const QRectF s = card.translated(0, 3).adjusted(-i, -i + 1, i, i);
        paintBox(p, s, withAlpha(shadow, 0.05), withAlpha(shadow, 0.0), 0, 8 + i, QColor(), 0);
    }
    const QColor fill = over(QColor::fromRgba(todo.categoryColorValue()), 0.9, Qt::white);
    paintBox(p, card, fill, fill, 0, 8, fill, 0);
    p.setPen(Qt::white);
    paintText(p, card.topLeft() + QPointF(9, 7), todo.title, TimelineFace::carried, card.width() - 18, 2);
}

void TimelinePainter::paintDropHint(QPainter& p, const QRectF& rect, double fromMinute, double toMinute)
{
    const QColor teal = QColor::fromRgba(tone::teal);
    // The render hint, brush and clip changed below must not leak into what is painted next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(teal, 2));
    p.setBrush(withAlpha(teal, 0.12));
    // Moved in by 1 px, half the pen's width, so the outline stays within rect.
    p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 8, 8);
    // A short drop can be lower than its text; the clip keeps the text inside.
    p.setClipRect(rect, Qt::IntersectClip);
    p.setPen(QColor::fromRgba(tone::darkTeal));
    paintText(p, rect.topLeft() + QPointF(6, 3), clockSpan(fromMinute, toMinute), TimelineFace::dropHint,
              rect.width() - 10);
    p.restore();
}

void TimelinePainter::paintNowLine(QPainter& p, double left, double right, double top)
{
    const QColor alert = QColor::fromRgba(tone::rose);
    p.fillRect(QRectF(left + 4, top, right - left - 4, 2), alert);
    // The dot spans top - 3 to top + 5, so its middle, top + 1, is also the middle of the 2 px
    // line. The line starts at the dot's centre.
    paintBox(p, QRectF(left, top - 3, 8, 8), alert, alert, 0, 4, alert, 0);
}

// Paints the labels of fromHour up to but not including toHour, right-aligned 6 px from the
// ruler's edge. hourHeight must be above 0.
void TimelinePainter::paintHourRuler(QPainter& p, double top, double hourHeight, int rulerWidth, int fromHour,
                                     int toHour, const QRectF& exposed, const AppPalette& palette)
{
    const bool wide = isWideRuler(rulerWidth);
    const TimelineFace face = wide ? TimelineFace::rulerWide : TimelineFace::rulerNarrow;
    p.setPen(palette.faint);
    // Only hours near the exposed area are visited, with a spare one on both sides because labels
    // sit above their lines. With 60 px hours from 8 and top at 0, an area from 150 to 300 covers
    // hours 9 to 14.
    const int first = std::max(fromHour, fromHour + static_cast<int>(std::floor((exposed.top() - top) / hourHeight)) - 1);
    const int last = std::min(toHour - 1, fromHour + static_cast<int>(std::ceil((exposed.bottom() - top) / hourHeight)) + 1);
    for (int hour = first; hour <= last; ++hour) {
        const QString label = wide ? QString::number(hour) + QStringLiteral(":00") : QString::number(hour);
        const double w = textWidth(label, face);
        const double y = top + (hour - fromHour) * hourHeight - (hour == fromHour ? 0 : 6);
        // paintText rounds the width down, which could elide a label measured at 27.6 px; 2 px
        // more prevent that.
        paintText(p, QPointF(rulerWidth - 6 - w, y), label, face, w + 2);
    }
}

void TimelinePainter::paintHourLines(QPainter& p, double left, double right, double top, double hourHeight,
                                     int hours, const QRectF& exposed, const AppPalette& palette)
{
    const QColor line = withAlpha(palette.border, 0.45);
    const int first = std::max(0, static_cast<int>(std::floor((exposed.top() - top) / hourHeight)) - 1);
    const int last = std::min(hours - 1, static_cast<int>(std::ceil((exposed.bottom() - top) / hourHeight)));
    // Line i closes hour i on the last pixel of its row: y 59 for the first 60 px hour. The top of
    // the grid gets no line.
    for (int i = first; i <= last; ++i)
        p.fillRect(QRectF(left, top + (i + 1) * hourHeight - 1, right - left, 1), line);
}

void TimelinePainter::paintAllDayCorner(QPainter& p, const QRectF& rect, bool wideRuler, const AppPalette& palette)
{
    p.fillRect(rect, palette.surface);
    p.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), palette.border);
    if (wideRuler) {
        const QString words = QStringLiteral("no time");
        const double w = textWidth(words, TimelineFace::corner);
        p.setPen(palette.faint);
        // Right-aligned by the measured width, with the same 2 px of slack as the hour labels.
        paintText(p, QPointF(rect.right() - 5 - w, rect.top() + 5), words, TimelineFace::corner, w + 2);
    } else {
        paintIcon(p, QRectF(rect.right() - 5 - 12, rect.top() + 6, 12, 12), QStringLiteral("schedule"), palette.faint);
    }
}

// paintUndatedCard sets its two lines at fixed offsets of 9 and 29 px, so this height and those
// offsets have to change together.
int TimelinePainter::undatedCardHeight()
{
    return 52;
}

void TimelinePainter::paintUndatedCard(QPainter& p, const QRectF& rect, const Todo& todo, const AppPalette& palette)
{
    const QColor colour = QColor::fromRgba(todo.categoryColorValue());
    const QColor fill = over(colour, 0.12, palette.surface);
    // The category colour appears at full strength only in the stripe; the fill takes 12 % of it.
    paintBox(p, rect, fill, fill, 0, 10, colour, 3);
    const double left = rect.left() + 12;
    const double width = rect.right() - left - 8;
    p.setPen(todo.completed ? palette.faint : palette.text);
    paintText(p, QPointF(left, rect.top() + 9), todo.title,
              todo.completed ? TimelineFace::cardTitleDone : TimelineFace::cardTitle, width);
    QString detail = todo.priorityLabel;
    // The dot is added together with the category, so a task without one shows its priority label
    // alone.
    if (todo.categoryName && !todo.categoryName->isEmpty())
        detail += QStringLiteral(" \u00b7 ") + *todo.categoryName;
    p.setPen(palette.muted);
    paintText(p, QPointF(left, rect.top() + 29), detail, TimelineFace::cardDetail, width);
}

} // namespace orvel
