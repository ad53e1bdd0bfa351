// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/week_plan.h"
#include "theme/app_palette.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QRectF>
#include <QStaticText>
#include <QString>

#include <optional>

class QPainter;

namespace orvel {

// The drawing pieces both planner grids share: blocks, all-day chips, the carried card, the
// drop hint, the now line, the hour ruler and lines, undated cards. Each piece is given all it
// shows and keeps nothing of it; what the painter keeps are caches: one antialiased 9-slice
// background per colour set (corners drawn once) and laid-out text per text, face and width.
// Painting a block is then a few pixmap blits and glyph runs, never a path.

// The faces of the timeline, one set for every piece.
enum class TimelineFace {
    blockTitle,
    blockTitleDone, // struck through
    blockTimes,
    chipTitle,
    chipTitleDone,
    rulerWide,
    rulerNarrow,
    corner,
    dropHint,
    carried,
    headWeekday,
    headDay,
    cardTitle,
    cardTitleDone,
    cardDetail,
    count_,
};

// The colour a timed item is drawn in: its group's colour for a task, the feed's for an event.
[[nodiscard]] QColor itemColour(const PlacedTask& item);
// The chip's colour: the group colour, the feed's for an event, rose when the task is late.
[[nodiscard]] QColor chipColour(const PlacedTask& item, const QDateTime& now);

struct BlockLook {
    bool runsNow = false;
    // Whether the task is late, when the caller knows it already (it depends on now only).
    std::optional<bool> late;
    bool showTimes = false;
    int titleLines = 1;
    // The times line of a block being dragged; never shown as assumed.
    std::optional<QString> times;
};

// A block's times line: "10:00 - 11:00", or "10:00 ~11:00" when the window is assumed.
[[nodiscard]] QString blockTimes(const QDateTime& start, const QDateTime& deadline, bool assumed);

// Where chip index sits in an all-day cell: compact dots flowing in rows when the cell is
// narrower than 88 px, else full-width chips one under another, 3 px apart.
[[nodiscard]] bool allDayCompact(double cellWidth);
[[nodiscard]] QRectF allDayChipRect(double cellLeft, double cellWidth, int index);

class TimelinePainter {
public:
    // The one painter of the application's timelines (caches are shared by every grid).
    [[nodiscard]] static TimelinePainter& shared();

    [[nodiscard]] static const QFont& font(TimelineFace face);

    // One block (a TaskBlock) in rect.
    void paintBlock(QPainter& p, const QRectF& rect, const PlacedTask& item, const BlockLook& look,
                    const QDateTime& now, const AppPalette& palette);
    // One all-day chip: a dot when compact, else a rounded chip with a stripe and the title.
    void paintChip(QPainter& p, const QRectF& rect, const PlacedTask& item, bool compact, bool runsNow,
                   const QDateTime& now, const AppPalette& palette);
    // The card following the pointer while a chip is carried, centred below the pointer.
    void paintCarried(QPainter& p, const QPointF& pointer, const Todo& todo);
    [[nodiscard]] static QRectF carriedRect(const QPointF& pointer);
    // Where a carried chip would land, labelled with its clock span.
    void paintDropHint(QPainter& p, const QRectF& rect, double fromMinute, double toMinute);
    // The now marker: a dot at left and a 2 px line to right, its top at top.
    void paintNowLine(QPainter& p, double left, double right, double top);
    // Labels of hours fromHour..toHour-1 in a ruler rulerWidth wide whose fromHour sits at top;
    // only labels within exposed are drawn.
    void paintHourRuler(QPainter& p, double top, double hourHeight, int rulerWidth, int fromHour, int toHour,
                        const QRectF& exposed, const AppPalette& palette);
    // The bottom line of each hour slot of a column from left to right.
    void paintHourLines(QPainter& p, double left, double right, double top, double hourHeight, int hours,
                        const QRectF& exposed, const AppPalette& palette);
    // The all-day row's corner: "no time" on a wide ruler, a clock icon on a narrow one.
    void paintAllDayCorner(QPainter& p, const QRectF& rect, bool wideRuler, const AppPalette& palette);
    // A card of an undated task: tinted with its group colour, a thick left edge, the title
    // over the priority and group name.
    void paintUndatedCard(QPainter& p, const QRectF& rect, const Todo& todo, const AppPalette& palette);
    [[nodiscard]] static int undatedCardHeight();

    // Text cut to width (with an ellipsis after maxLines lines), laid out once per text, face,
    // width and line count. Drawn with the painter's pen at the top left given.
    void paintText(QPainter& p, const QPointF& topLeft, const QString& text, TimelineFace face, double width,
                   int maxLines = 1);
    [[nodiscard]] double textWidth(const QString& text, TimelineFace face);

    // Empties the caches (the benchmarks measure cold frames with it).
    void clearCaches();

private:
    TimelinePainter() = default;

    struct SliceKey {
        QRgb fill;
        QRgb border;
        QRgb stripe;
        int borderTenths;
        int radius;
        int stripeWidth;
        int dprPercent;
        bool operator==(const SliceKey&) const = default;
    };
    friend size_t qHash(const SliceKey& key, size_t seed) noexcept;

    struct TextKey {
        QString text;
        int face;
        int width;
        int lines;
        bool operator==(const TextKey&) const = default;
    };
    friend size_t qHash(const TextKey& key, size_t seed) noexcept;

    struct TextLayout {
        QList<QStaticText> lines;
        double lineHeight = 0;
        bool overflows = false; // a line is wider than the width asked for
    };

    // A rounded box with a border and an optional stripe at its left, from the 9-slice cache.
    void paintBox(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& border, double borderWidth,
                  int radius, const QColor& stripe, int stripeWidth);
    const QPixmap& slice(const SliceKey& key, qreal dpr);
    const TextLayout& layout(const QString& text, TimelineFace face, double width, int maxLines);

    QHash<SliceKey, QPixmap> m_slices;
    QHash<TextKey, TextLayout> m_texts;
};

} // namespace orvel
