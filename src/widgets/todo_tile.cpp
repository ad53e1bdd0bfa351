// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/todo_tile.h"

#include "models/colour.h"
#include "models/schedule/duration.h"
#include "models/schedule/task_window.h"
#include "platform/date_format.h"
#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "theme/tones.h"
#include "theme/typography.h"

#include <QFocusEvent>
#include <QHash>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace orvel {
namespace {

// Geometry of a card, in its own coordinates.
constexpr qreal padX = 14;
constexpr qreal padTop = 12;
constexpr qreal padBottom = 12;
constexpr qreal tickEdge = 22;
// Works out to 14 + 22 + 12 = 48: the title and the meta items both start here, and both end padX
// short of the card's right edge.
constexpr qreal contentX = padX + tickEdge + 12;
constexpr qreal titleGap = 5;
constexpr qreal itemHeight = 20;
constexpr qreal itemGapX = 12;
constexpr qreal itemGapY = 4;
constexpr qreal metaIconEdge = 15;
constexpr qreal cardRadius = 12;

// Fonts and metrics are function statics, built at the first call, because Qt needs the
// application object before fonts are used; constants at namespace scope would be built too early.
// Later calls return the same object.
const QFont& titleFont()
{
    static const QFont font = appFont(14.5, 600);
    return font;
}
const QFont& doneTitleFont()
{
    static const QFont font = [] {
        QFont f = titleFont();
        f.setStrikeOut(true);
        return f;
    }();
    return font;
}
const QFont& metaFont()
{
    static const QFont font = appFont(12.5);
    return font;
}
const QFont& strongMetaFont()
{
    static const QFont font = appFont(12.5, 600);
    return font;
}
const QFont& chipFont()
{
    static const QFont font = appFont(11.5, 600);
    return font;
}
const QFontMetricsF& titleMetrics()
{
    static const QFontMetricsF metrics(titleFont());
    return metrics;
}
const QFontMetricsF& metaMetrics()
{
    static const QFontMetricsF metrics(metaFont());
    return metrics;
}
const QFontMetricsF& strongMetaMetrics()
{
    static const QFontMetricsF metrics(strongMetaFont());
    return metrics;
}
const QFontMetricsF& chipMetrics()
{
    static const QFontMetricsF metrics(chipFont());
    return metrics;
}

// The same few texts (labels, dates, group names) come back on row after row: measure each once.
qreal advance(const QFontMetricsF& metrics, const QString& text)
{
    // The key holds the address of the metrics, so callers must pass one of the long-lived statics
    // above. A temporary's address could be reused by another font and return the wrong width.
    static QHash<std::pair<const QFontMetricsF*, QString>, qreal> widths;
    const std::pair key{&metrics, text};
    const auto found = widths.constFind(key);
    if (found != widths.constEnd())
        return found.value();
    // A crude bound on memory: once the table has passed 8192 entries it is emptied and fills
    // again from the texts in use. The width is returned by value, so clearing leaves no caller
    // with a dangling reference.
    if (widths.size() > 8192)
        widths.clear();
    return widths.insert(key, metrics.horizontalAdvance(text)).value();
}

// The sums here must match the offsets used in TileLayout::paint. If one changes alone, texts are
// elided though there is room, or run into the next item.
qreal itemWidth(const TileMetaItem& item)
{
    switch (item.kind) {
    case TileMetaItem::Kind::priority:
        // Left padding 8, dot 6, gap 5, text, right padding 9: 28 besides the text, which is what
        // paint subtracts again before eliding, and 19 before the text starts.
        return 8 + 6 + 5 + advance(chipMetrics(), item.text) + 9;
    case TileMetaItem::Kind::group:
        // An 8 wide dot and a gap of 5, so the name starts at 13.
        return 8 + 5 + advance(metaMetrics(), item.text);
    case TileMetaItem::Kind::notes:
    case TileMetaItem::Kind::readOnly:
        return metaIconEdge;
    default:
        break;
    }
    // The strong font is wider, so a late due date has to be measured with the metrics it is
    // painted with.
    return metaIconEdge + 4 + advance(item.strong ? strongMetaMetrics() : metaMetrics(), item.text);
}

QString dueText(const Todo& todo, bool late)
{
    QString text = formatDate(*todo.dueDate, u"MMM d");
    if (const auto time = todo.dueTimeLabel())
        text += QStringLiteral(" · ") + *time;
    if (late)
        text += QStringLiteral(" · late");
    return text;
}

void drawText(QPainter& painter, const QFont& font, const QFontMetricsF& metrics, const QRectF& box,
              qreal x, const QString& text)
{
    painter.setFont(font);
    // Centres ascent plus descent in the box. With a box 20 high, ascent 12 and descent 4, the
    // baseline lies (20 + 12 - 4) / 2 = 14 below the top, leaving 2 free above and below the text.
    const qreal baseline = box.top() + (box.height() + metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(x, baseline), withoutBidiControls(text));
}

// Marks the found stretches of text, drawn from x on the line of box, behind the text. The text
// may be an elided form of the original: marks past its end are cut at the ellipsis.
void paintMarks(QPainter& painter, const QFontMetricsF& metrics, const QRectF& box, qreal x,
                const QString& shown, const QString& original, const QList<TextRange>& marks, const QColor& colour)
{
    // An empty shown text must leave here: with a non-empty original, kept would become -1 and the
    // clamps below would get an upper bound under their lower one.
    if (marks.isEmpty() || shown.isEmpty())
        return;
    const qsizetype kept = shown == original ? shown.size() : shown.size() - 1; // before the "…"
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const TextRange& mark : marks) {
        // Both ends are clamped, the end to no less than the start. If 10 characters are shown,
        // the last an ellipsis, kept is 9: a mark at 7 of length 5 is cut to 7..9, and one
        // starting at 12 collapses to 9..9 and is skipped.
        const qsizetype start = std::clamp<qsizetype>(mark.start, 0, kept);
        const qsizetype end = std::clamp<qsizetype>(mark.start + mark.length, start, kept);
        if (end == start)
            continue;
        const qreal left = x + metrics.horizontalAdvance(shown.left(start));
        const qreal width = metrics.horizontalAdvance(shown.mid(start, end - start));
        // Only the top and height of box count here, so a caller may pass a box of no width. The
        // mark reaches 1.5 past the text on either side.
        painter.drawRoundedRect(QRectF(left - 1.5, box.top(), width + 3, box.height()), 3, 3);
    }
    painter.restore();
}

QColor markColour(const AppPalette& palette)
{
    // A surface with lightness under 128 counts as dark and gets a slightly stronger amber.
    return withAlpha(QColor::fromRgba(tone::amber), palette.surface.lightness() < 128 ? 0.36 : 0.30);
}

} // namespace

// Any value other than 3 and 2 gets emerald, so an unexpected priority still has a colour.
QColor priorityColour(int priority)
{
    switch (priority) {
    case 3:
        return QColor::fromRgba(tone::rose);
    case 2:
        return QColor::fromRgba(tone::amber);
    default:
        return QColor::fromRgba(tone::emerald);
    }
}

QColor groupColour(const std::optional<QString>& categoryColor)
{
    return QColor::fromRgba(colourFromHex(categoryColor.value_or(QStringLiteral("#14b8a6")), tone::teal));
}

// The order of the appends is the order on the card, and the order in which items wrap. Priority
// is added unconditionally, so the list is never empty. Each further item appears only if the task
// has something to show for it.
QList<TileMetaItem> tileMetaItems(const Todo& todo, const QDateTime& now)
{
    using Kind = TileMetaItem::Kind;
    QList<TileMetaItem> items;
    items.append({Kind::priority, {}, todo.priorityLabel, priorityColour(todo.priority), false});
    if (todo.dueDate) {
        const bool late = isLate(todo, now);
        // Lateness changes the icon, the text, the colour and the weight together. The weight also
        // changes the item's width, so a task that becomes late needs a new layout, not just a
        // repaint.
        items.append({Kind::due, late ? QStringLiteral("event_busy") : QStringLiteral("event"),
                      dueText(todo, late),
                      late ? std::optional<QColor>(QColor::fromRgba(tone::rose)) : std::nullopt, late});
    }
    if (todo.estimatedMinutes)
        items.append({Kind::estimate, QStringLiteral("hourglass_empty"), formatDuration(todo.estimatedMinutes),
                      std::nullopt, false});
    if (todo.categoryName)
        items.append({Kind::group, {}, *todo.categoryName, groupColour(todo.categoryColor), false});
    if (!todo.notes.isEmpty())
        items.append({Kind::notes, QStringLiteral("notes"), {}, std::nullopt, false});
    // The owner's name takes precedence: a task that has one does not also get the "Shared" item,
    // even if isShared is set.
    if (todo.ownerName)
        items.append({Kind::owner, QStringLiteral("person_outline"), *todo.ownerName, std::nullopt, false});
    else if (todo.isShared)
        items.append({Kind::shared, QStringLiteral("link"), QStringLiteral("Shared"), std::nullopt, false});
    if (!todo.canEdit())
        items.append({Kind::readOnly, QStringLiteral("visibility"), {}, std::nullopt, false});
    return items;
}

// Read-only looks use palette roles, which paint resolves against the current palette, while the
// editable ones use fixed tones. Paint also passes readOnly for an editable task while changes are
// off. A completed task keeps its check in either case.
TickBoxLook tickBoxLook(bool completed, bool readOnly)
{
    if (readOnly)
        return {PaletteRole::faint, completed ? std::optional<Tint>(PaletteRole::faint) : std::nullopt, completed};
    if (completed)
        return {QColor::fromRgba(tone::emerald), QColor::fromRgba(tone::emerald), true};
    return {QColor::fromRgba(tone::teal), std::nullopt, false};
}

// Gives one sentence for screen readers, such as "Title, due …, High priority, not done". The date
// comes from dueText, so lateness is spoken in the same words as it is shown.
QString tileAccessibleText(const Todo& todo, const QDateTime& now)
{
    QStringList parts{todo.title};
    if (todo.dueDate)
        parts.append(QStringLiteral("due ") + dueText(todo, isLate(todo, now)));
    parts.append(todo.priorityLabel + QStringLiteral(" priority"));
    parts.append(todo.completed ? QStringLiteral("done") : QStringLiteral("not done"));
    if (!todo.canEdit())
        parts.append(QStringLiteral("view only"));
    return parts.join(QStringLiteral(", "));
}

namespace {

// Places items of the given widths in rows from contentX to right; calls place(i, box) for each
// and returns the bottom of the last row.
template <typename Place>
qreal flowItems(const QList<qreal>& widths, qreal right, Place&& place)
{
    // The title takes exactly one line, so the meta rows start at the same height on each card,
    // whatever the title's length.
    const qreal metaTop = padTop + titleMetrics().height() + titleGap;
    const qreal available = std::max<qreal>(0, right - contentX);
    qreal x = contentX;
    qreal y = metaTop;
    for (int i = 0; i < widths.size(); ++i) {
        // An item wider than a whole row is cut to the row; paint then elides its text to the box.
        // On a card too narrow for any content, available is 0 and so are the widths.
        const qreal w = std::min(widths[i], available);
        // The first item of a row never wraps, which would only leave an empty row. At width 360,
        // right is 346: items of 80, 150 and 100 start at 48 and 140, but the third would run from
        // 302 to 402, so it moves to 48 on a row 24 lower.
        if (x > contentX && x + w > right) {
            x = contentX;
            y += itemHeight + itemGapY;
        }
        place(i, QRectF(x, y, w, itemHeight));
        x += w + itemGapX;
    }
    return y + itemHeight;
}

int heightFromBottom(qreal bottom)
{
    // Rounds up, since font heights can be fractional: a bottom of 56.5 plus 12 gives 69, where
    // cutting the fraction would lose part of the padding.
    return static_cast<int>(std::ceil(bottom + padBottom));
}

} // namespace

// Does the work that does not depend on the width: choosing the items and measuring their texts.
// One measure can then answer heightAt for many widths and serve to build a TileLayout. Lateness
// is fixed at the given now.
TileMeasure::TileMeasure(const Todo& todo, const QDateTime& now)
    : m_late(isLate(todo, now)), m_items(tileMetaItems(todo, now))
{
    m_widths.reserve(m_items.size());
    for (const TileMetaItem& item : m_items)
        m_widths.append(itemWidth(item));
}

int TileMeasure::heightAt(int width) const
{
    // Runs the same flow as TileLayout but ignores the boxes, so the height given here is the
    // height the layout will have at that width.
    return heightFromBottom(flowItems(m_widths, width - padX, [](int, const QRectF&) {}));
}

// The temporary measure may die after this call, because the delegated constructor copies the
// items it needs.
TileLayout::TileLayout(const Todo& todo, int width, const QDateTime& now)
    : TileLayout(TileMeasure(todo, now), todo, width)
{
}

TileLayout::TileLayout(const TileMeasure& measure, const Todo& todo, int width)
    : m_width(width), m_late(measure.m_late)
{
    const qreal right = width - padX;
    // Control characters are removed before eliding, so the width is worked out for the text that
    // is really drawn.
    m_title = titleMetrics().elidedText(withoutBidiControls(todo.title), Qt::ElideRight, std::max<qreal>(0, right - contentX));
    m_items.reserve(measure.m_items.size());
    // Widths and items in the measure run in parallel, so index i of the flow picks the matching
    // item.
    const qreal bottom = flowItems(measure.m_widths, right, [&](int i, const QRectF& box) {
        m_items.append({measure.m_items[i], box});
    });
    m_height = heightFromBottom(bottom);
}

// Centred on the title line rather than on the card. With a title 20 high the centre is at 22 and
// the box runs from 11 to 33. It needs no layout, as it depends only on constants and the title
// font.
QRectF TileLayout::tickBoxRect()
{
    const qreal titleCentre = padTop + titleMetrics().height() / 2;
    return {padX, titleCentre - tickEdge / 2, tickEdge, tickEdge};
}

// The strip is 48 - 4 = 44 wide and as high as the card. A layout not yet made has height 0, so
// its strip contains no point; ask a filled one.
QRect TileLayout::tickBoxHitRect() const
{
    // The whole leading strip of the card, so that a hurried click near the box still ticks.
    return QRect(0, 0, static_cast<int>(contentX - 4), m_height);
}

void TileLayout::paint(QPainter& painter, const QRect& rect, const Todo& todo, const TileState& state,
                       const AppPalette& palette) const
{
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor rose = QColor::fromRgba(tone::rose);
    QColor fill = palette.surface;
    // The rose border of a late task wins over selection and hover: both change the border only if
    // the task is not late.
    QColor border = m_late ? rose : palette.border;
    if (state.selected) {
        fill = over(palette.accent, 0.08, palette.surface);
        if (!m_late)
            border = over(palette.accent, 0.55, palette.surface);
    }
    // The overlay goes on top of the fill chosen so far, so a selected card stays tinted while
    // hovered or pressed. Pressed replaces hovered instead of adding to it.
    if (state.pressed)
        fill = over(palette.text, 0.07, fill);
    else if (state.hovered)
        fill = over(palette.text, 0.03, fill);
    if (state.hovered && !m_late && !state.selected)
        border = lerpColour(palette.border, palette.faint, 0.45);

    // A pen of 1 is drawn half on each side of its path. Moving the path in by 0.5 makes the
    // border cover whole pixels and keeps it inside rect.
    const QRectF card = QRectF(0, 0, rect.width(), rect.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, cardRadius, cardRadius);
    if (state.focused) {
        painter.setPen(QPen(palette.accent, 2));
        painter.setBrush(Qt::NoBrush);
        // The path now lies 2 inside the edge, so the pen of 2 covers 1 to 3, just within the
        // card's border. The radius shrinks by the same 1.5 to keep the corners parallel.
        painter.drawRoundedRect(card.adjusted(1.5, 1.5, -1.5, -1.5), cardRadius - 1.5, cardRadius - 1.5);
    }

    // The tick box.
    const TickBoxLook look = tickBoxLook(todo.completed, !todo.canEdit() || state.changesOff);
    // Moved in by 1 so that the outer half of the 2 wide pen still ends at the tick box's 22 edge.
    const QRectF box = tickBoxRect().adjusted(1, 1, -1, -1);
    painter.setPen(QPen(look.border.resolve(palette), 2));
    painter.setBrush(look.fill ? QBrush(look.fill->resolve(palette)) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, 6, 6);
    if (look.check)
        paintIcon(painter, box.adjusted(2, 2, -2, -2), QStringLiteral("check"), Qt::white);

    // The title.
    paintMarks(painter, titleMetrics(), QRectF(contentX, padTop, 0, titleMetrics().height()), contentX, m_title,
               todo.title, state.titleMarks, markColour(palette));
    // Set after the marks, which lie behind the text. The struck-out font differs from the title
    // font only in its line, so the title elided with titleMetrics fits both.
    painter.setPen(todo.completed ? palette.faint : palette.text);
    painter.setFont(todo.completed ? doneTitleFont() : titleFont());
    painter.drawText(QPointF(contentX, padTop + titleMetrics().ascent()), m_title);

    // The meta line.
    using Kind = TileMetaItem::Kind;
    for (const PlacedItem& placed : m_items) {
        const TileMetaItem& item = placed.item;
        const QRectF& b = placed.box;
        switch (item.kind) {
        case Kind::priority: {
            const QColor colour = item.colour.value_or(palette.muted);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(colour, 0.14));
            painter.drawRoundedRect(b, b.height() / 2, b.height() / 2);
            painter.setBrush(colour);
            painter.drawEllipse(QRectF(b.left() + 8, b.center().y() - 3, 6, 6));
            painter.setPen(colour);
            // The fixed parts from itemWidth, 8 + 6 + 5 + 9. The label is shortened only where the
            // flow had to cut the chip to the row.
            const qreal textWidth = b.width() - 28;
            drawText(painter, chipFont(), chipMetrics(), b, b.left() + 19,
                     chipMetrics().elidedText(item.text, Qt::ElideRight, textWidth));
            break;
        }
        case Kind::group: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(item.colour.value_or(palette.muted));
            painter.drawEllipse(QRectF(b.left(), b.center().y() - 4, 8, 8));
            const QString shown = metaMetrics().elidedText(item.text, Qt::ElideRight, b.width() - 13);
            paintMarks(painter, metaMetrics(), b.adjusted(0, 2, 0, -2), b.left() + 13, shown, item.text,
                       state.groupMarks, markColour(palette));
            // The dot was drawn without a pen and paintMarks restores that state, so the pen has
            // to be set again or the name would not show.
            painter.setPen(palette.muted);
            drawText(painter, metaFont(), metaMetrics(), b, b.left() + 13, shown);
            break;
        }
        case Kind::notes:
        case Kind::readOnly:
            paintIcon(painter, QRectF(b.left(), b.center().y() - metaIconEdge / 2, metaIconEdge, metaIconEdge),
                      item.icon, palette.faint);
            break;
        default: {
            const QColor colour = item.colour.value_or(palette.muted);
            paintIcon(painter, QRectF(b.left(), b.center().y() - metaIconEdge / 2, metaIconEdge, metaIconEdge),
                      item.icon, colour);
            painter.setPen(colour);
            const QFontMetricsF& metrics = item.strong ? strongMetaMetrics() : metaMetrics();
            const qreal textX = b.left() + metaIconEdge + 4;
            // The spare 0.5 absorbs rounding in the subtraction; without it a text that fits
            // exactly could be elided.
            drawText(painter, item.strong ? strongMetaFont() : metaFont(), metrics, b, textX,
                     metrics.elidedText(item.text, Qt::ElideRight, b.right() - textX + 0.5));
            break;
        }
        }
    }
    painter.restore();
}

TodoTile::TodoTile(Todo todo, QWidget* parent) : QWidget(parent), m_todo(std::move(todo))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Width decides how many rows the meta items need, so a parent layout has to ask
    // heightForWidth; the Fixed policy then keeps the tile at that height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(tileAccessibleText(m_todo, now()));
    // A repaint is enough for a new palette, because palette colours are read while painting and
    // are not kept in the layout.
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
}

void TodoTile::setTodo(Todo todo)
{
    m_todo = std::move(todo);
    // An empty layout has height 0, which makes layoutFor build a new one. Needed because
    // layoutFor otherwise compares only the width and would keep showing the old task.
    m_layout = {};
    setAccessibleName(tileAccessibleText(m_todo, now()));
    updateGeometry();
    update();
}

// A set time freezes the tile's clock at that moment; nullopt returns it to the system clock.
// Lateness affects the text as well as the colours, hence the new layout and accessible name.
void TodoTile::setNow(std::optional<QDateTime> now)
{
    m_now = std::move(now);
    m_layout = {};
    // The parameter hides the method of the same name and has been moved from, so this-> is needed
    // to read the time now in force.
    setAccessibleName(tileAccessibleText(m_todo, this->now()));
    updateGeometry();
    update();
}

QDateTime TodoTile::now() const
{
    return m_now.value_or(QDateTime::currentDateTime());
}

// Builds the layout at first need and keeps it for that width. The reference is to m_layout
// itself, so the next rebuild changes what it shows.
const TileLayout& TodoTile::layoutFor(int width) const
{
    if (m_layout.width() != width || m_layout.height() == 0)
        m_layout = TileLayout(m_todo, width, now());
    return m_layout;
}

QRect TodoTile::tickBoxRect() const
{
    // Rounds outward to whole pixels, so the result contains the whole box.
    return TileLayout::tickBoxRect().toAlignedRect();
}

int TodoTile::heightForWidth(int width) const
{
    // Builds a layout of its own instead of using layoutFor: parents may probe several widths, and
    // each would throw away the one kept for painting.
    return TileLayout(m_todo, width, now()).height();
}

QSize TodoTile::sizeHint() const
{
    return {360, heightForWidth(360)};
}

QSize TodoTile::minimumSizeHint() const
{
    // Asks for the height at the minimum width, where items may wrap onto more rows than at 360.
    return {160, heightForWidth(160)};
}

void TodoTile::paintEvent(QPaintEvent*)
{
    const TileLayout& layout = layoutFor(width());
    QPainter painter(this);
    TileState state;
    state.hovered = m_hovered;
    // A press on the tick strip does not tint the card, since it will toggle the task rather than
    // open it.
    state.pressed = m_pressed && !m_pressOnTick;
    state.focused = m_keyboardFocus && hasFocus();
    // A lateness that began since the layout was made shows at the next paint.
    if (layout.late() != isLate(m_todo, now()))
        m_layout = TileLayout(m_todo, width(), now());
    m_layout.paint(painter, rect(), m_todo, state, PaletteContext::current());
}

void TodoTile::resizeEvent(QResizeEvent* event)
{
    m_layout = {};
    QWidget::resizeEvent(event);
}

void TodoTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TodoTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void TodoTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    // Remembers where the press began, for the release to compare with.
    m_pressOnTick = layoutFor(width()).tickBoxHitRect().contains(event->position().toPoint());
    update();
}

void TodoTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    const QPoint at = event->position().toPoint();
    // Letting go outside the tile gives the click up; the pressed look was already cleared above.
    if (!rect().contains(at))
        return;
    const bool onTick = layoutFor(width()).tickBoxHitRect().contains(at);
    // Press and release must fall on the same side: from strip to body, or back, nothing happens.
    // The tile does not alter its task here; a new state arrives through setTodo.
    if (onTick && m_pressOnTick)
        Q_EMIT toggleRequested();
    else if (!onTick && !m_pressOnTick)
        Q_EMIT openRequested();
}

void TodoTile::keyPressEvent(QKeyEvent* event)
{
    // Keys with a modifier, such as Ctrl+Space, go on to QWidget, which leaves them for the
    // parent.
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Space:
            Q_EMIT toggleRequested();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT openRequested();
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

void TodoTile::focusInEvent(QFocusEvent* event)
{
    const auto reason = event->reason();
    // Only focus gained by Tab, Backtab or a shortcut shows the ring. A click also gives focus,
    // under StrongFocus, but leaves the card without one.
    m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void TodoTile::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

} // namespace orvel
