// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widget_app/desktop_widget.h"

#include "platform/shared_store.h"
#include "theme/app_palette.h"
#include "theme/plain_text.h"
#include "widgets/todo_tile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <utility>

#include <algorithm>

namespace orvel {

namespace {

// Draws a paged task list from keys in a shared store and turns clicks and arrow keys into
// callbacks. WidgetFeed::read() copies the keys into plain values, reload() swaps them in, and
// showPage() brings the page index back into range, so painting and hit testing can index the
// pages with m_page once they know the list is not empty. Both work from the same rectangle
// helpers. A tick is held in m_tick while a single-shot timer runs; sendTick() then hands it to
// onToggle, while undoTick() drops it.
constexpr int kPageSlots = 8;
constexpr int kItemSlots = 4;
constexpr int kMargin = 14;
constexpr int kHeader = 36;
// Rows start at 14 + 36 = 50, so four rows of 50 end at 250, inside the 260 height of sizeHint().
constexpr int kRow = 50;
constexpr int kCircle = 18;

// Runs one read and gives fallback when it throws StoreError, so a failing key costs only its own
// value. Other exceptions pass through.
template<typename Read>
auto orDefault(Read read, decltype(read()) fallback)
{
    try {
        return read();
    } catch (const StoreError&) {
        return fallback;
    }
}

QString pageKey(int page, const char* field)
{
    return QStringLiteral("group_%1_%2").arg(page).arg(QLatin1String(field));
}

// Page 1, item 2 and "title" give group_1_item_2_title; both indexes count from 0.
QString itemKey(int page, int item, const char* field)
{
    return QStringLiteral("group_%1_item_%2_%3").arg(page).arg(item).arg(QLatin1String(field));
}

} // namespace

WidgetFeed WidgetFeed::read(SharedStore& store, bool systemDark)
{
    WidgetFeed feed;
    // A missing key and a failed read both arrive as an empty optional, and so as an empty string.
    auto text = [&store](const QString& key) {
        return orDefault([&] { return store.readText(key); }, std::optional<QString>()).value_or(QString());
    };
    auto integer = [&store](const QString& key, qint64 fallback) {
        return orDefault([&] { return store.readInteger(key); }, std::optional<qint64>()).value_or(fallback);
    };
    const QString theme = text(QStringLiteral("widget_theme"));
    // A stored "dark" or "light" wins; any other text, an empty one included, follows systemDark.
    feed.dark = theme == QStringLiteral("dark") || (theme != QStringLiteral("light") && systemDark);
    // Clamped while still 64 bits wide, so a huge stored number cannot wrap when narrowed to int:
    // 250 becomes 100 and -5 becomes 0.
    feed.opacity = int(std::clamp<qint64>(integer(QStringLiteral("widget_opacity"), 100), 0, 100));

    const int pages = int(std::clamp<qint64>(integer(QStringLiteral("group_count"), 0), 0, kPageSlots));
    for (int i = 0; i < pages; ++i) {
        Page page;
        page.name = text(pageKey(i, "name"));
        const int count = int(std::clamp<qint64>(integer(pageKey(i, "count"), 0), 0, kItemSlots));
        for (int j = 0; j < count; ++j) {
            Item item;
            item.title = text(itemKey(i, j, "title"));
            item.subtitle = text(itemKey(i, j, "sub"));
            // A missing id reads as -1, which makes the row read-only: it can be neither ticked
            // nor opened.
            item.id = integer(itemKey(i, j, "id"), -1);
            item.priority = int(integer(itemKey(i, j, "priority"), 0));
            page.items << item;
        }
        feed.pages << page;
    }
    return feed;
}

DesktopWidgetView::DesktopWidgetView(SharedStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_tickTimer(new QTimer(this))
{
    m_tickTimer->setSingleShot(true);
    m_tickTimer->setInterval(undoMs);
    connect(m_tickTimer, &QTimer::timeout, this, &DesktopWidgetView::sendTick);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    connect(&m_store, &SharedStore::redrawRequested, this, [this] { reload(); });
    // Fills the feed at once, so the first paint does not depend on a redraw signal.
    reload();
}

void DesktopWidgetView::setUndoTime(int ms)
{
    m_tickTimer->setInterval(ms);
}

void DesktopWidgetView::tick(std::int64_t id)
{
    // One tick waits at a time: an earlier one goes out now.
    sendTick();
    // Set only after sendTick(), which empties m_tick; the other way round the new id would go out
    // at once with no Undo. Ticking 2 and then 4 sends 2 and leaves 4 with a full wait.
    m_tick = id;
    m_tickTimer->start();
    update();
}

void DesktopWidgetView::sendTick()
{
    m_tickTimer->stop();
    // Emptied before the callback runs, so a call from onToggle back into this view finds nothing
    // waiting and cannot send the id twice.
    const std::optional<std::int64_t> id = std::exchange(m_tick, std::nullopt);
    update();
    if (id && onToggle)
        onToggle(*id);
}

void DesktopWidgetView::undoTick()
{
    m_tickTimer->stop();
    m_tick.reset();
    update();
}

// Looks the task up by id, not by a stored row, because a reload may move it. When it is not on
// the current page the result is empty, though the tick goes on waiting.
QRect DesktopWidgetView::undoRect() const
{
    if (!m_tick || m_feed.pages.isEmpty())
        return {};
    const WidgetFeed::Page& page = m_feed.pages.at(m_page);
    for (int row = 0; row < page.items.size(); ++row) {
        if (page.items.at(row).id == *m_tick) {
            // At the end of the ticked row, over its text.
            const QRect r = rowRect(row);
            // At width 320 row 0 spans x 14 to 305, so the button takes x 241 to 300 and y 63 to
            // 86.
            return {r.right() - 64, r.top() + (kRow - 24) / 2, 60, 24};
        }
    }
    return {};
}

void DesktopWidgetView::reload()
{
    ++m_reloads;
    // Lightness runs from 0 to 255, so a window colour in the darker half counts as a dark system.
    m_feed = WidgetFeed::read(m_store, palette().color(QPalette::Window).lightness() < 128);
    // The new feed may have fewer pages: index 3 with two pages left becomes 1.
    showPage(m_page);
}

void DesktopWidgetView::showPage(int page)
{
    const int count = int(m_feed.pages.size());
    // Paging wraps round at both ends.
    m_page = count == 0 ? 0 : ((page % count) + count) % count;
    update();
}

QRect DesktopWidgetView::previousArrowRect() const
{
    return {kMargin, kMargin, 28, kHeader - 8};
}

QRect DesktopWidgetView::nextArrowRect() const
{
    return {width() - kMargin - 28, kMargin, 28, kHeader - 8};
}

// The row is not checked against the page; callers loop over its items. Row 1 at width 320 is x
// 14, y 100, 292 by 50.
QRect DesktopWidgetView::rowRect(int row) const
{
    return {kMargin, kMargin + kHeader + row * kRow, width() - 2 * kMargin, kRow};
}

QRect DesktopWidgetView::circleRect(int row) const
{
    const QRect r = rowRect(row);
    return {r.left() + 4, r.top() + (kRow - kCircle) / 2, kCircle, kCircle};
}

void DesktopWidgetView::paintEvent(QPaintEvent*)
{
    const AppPalette colours = m_feed.dark ? AppPalette::dark() : AppPalette::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Opacity 0 leaves only the text.
    QPainterPath card;
    // Half a pixel inwards, so that the one pixel border falls on pixel centres and stays inside
    // the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(card, withAlpha(colours.surface, m_feed.opacity / 100.0));
    if (m_feed.opacity > 0) {
        p.setPen(withAlpha(colours.border, m_feed.opacity / 100.0));
        p.drawPath(card);
    }

    QFont base = font();
    QFont heading = base;
    heading.setPixelSize(15);
    heading.setWeight(QFont::DemiBold);
    QFont title = base;
    title.setPixelSize(14);
    QFont small = base;
    small.setPixelSize(12);

    // Null stands for a feed without pages: the header then shows the fixed name and the body the
    // empty text.
    const WidgetFeed::Page* page = m_feed.pages.isEmpty() ? nullptr : &m_feed.pages.at(m_page);
    const QRect header(kMargin, kMargin, width() - 2 * kMargin, kHeader - 8);
    p.setFont(heading);
    p.setPen(colours.text);
    p.drawText(header, Qt::AlignCenter, page ? withoutBidiControls(page->name) : QStringLiteral("orvel"));
    if (m_feed.pages.size() > 1) {
        p.setPen(colours.muted);
        QFont arrows = heading;
        arrows.setPixelSize(22);
        p.setFont(arrows);
        p.drawText(previousArrowRect(), Qt::AlignCenter, QStringLiteral("‹"));
        p.drawText(nextArrowRect(), Qt::AlignCenter, QStringLiteral("›"));
    }

    if (!page || page->items.isEmpty()) {
        p.setFont(title);
        p.setPen(colours.muted);
        p.drawText(QRect(0, kMargin + kHeader, width(), height() - kMargin - kHeader - kMargin), Qt::AlignCenter,
                   QStringLiteral("No open tasks"));
        return;
    }

    for (int row = 0; row < page->items.size(); ++row) {
        const WidgetFeed::Item& item = page->items.at(row);
        const QRect r = rowRect(row);
        const QColor priority = priorityColour(item.priority);
        // The priority colour as a short bar at the row's start, the circle beside it.
        p.fillRect(QRect(r.left(), r.top() + 12, 3, kRow - 24), priority);
        // Drawn 8 to the right of circleRect() to stand clear of the bar; the widened hit area in
        // partAt() and mouseReleaseEvent() still covers it.
        const QRect circle = circleRect(row).translated(8, 0);
        const bool ticked = m_tick && item.id == *m_tick;
        p.setPen(QPen(item.id < 0 ? colours.faint : priority, 2));
        p.setBrush(ticked ? QBrush(priority) : QBrush(Qt::NoBrush));
        p.drawEllipse(circle);
        if (ticked) {
            // A check mark in the filled circle.
            p.setPen(QPen(colours.surface, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF c = QRectF(circle).center();
            p.drawPolyline(QPolygonF{c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)});
            p.setBrush(Qt::NoBrush);
        }

        const int textLeft = circle.right() + 12;
        // The Undo button begins 64 before the row's end, so keeping 72 free leaves a gap of 8.
        const int textRight = ticked ? r.right() - 72 : r.right();
        const QRect textRect(textLeft, r.top() + 6, textRight - textLeft, kRow - 12);
        QFont rowTitle = title;
        rowTitle.setStrikeOut(ticked);
        p.setFont(rowTitle);
        p.setPen(ticked ? colours.muted : colours.text);
        const QFontMetrics titleMetrics(rowTitle);
        // The text box is 38 high: the title takes the upper 19 and the subtitle the lower 19,
        // each shortened to the box's width.
        p.drawText(textRect.adjusted(0, 0, 0, -textRect.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(withoutBidiControls(item.title), Qt::ElideRight, textRect.width()));
        p.setFont(small);
        p.setPen(colours.muted);
        const QFontMetrics smallMetrics(small);
        p.drawText(textRect.adjusted(0, textRect.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   smallMetrics.elidedText(withoutBidiControls(item.subtitle), Qt::ElideRight, textRect.width()));
    }

    if (const QRect undo = undoRect(); undo.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colours.accent, 0.14));
        p.drawRoundedRect(QRectF(undo), 8, 8);
        QFont undoFont = small;
        undoFont.setWeight(QFont::DemiBold);
        p.setFont(undoFont);
        p.setPen(colours.accent);
        p.drawText(undo, Qt::AlignCenter, QStringLiteral("Undo"));
    }
}

// The order matters because the parts overlap: Undo and the circle lie inside a row, the arrows
// inside the title strip, so the smaller part is tested first. With a single page the arrow spots
// count as title. mouseReleaseEvent() tests in the same order, and the two must stay in step.
DesktopWidgetView::Part DesktopWidgetView::partAt(QPoint at) const
{
    if (m_tick && undoRect().contains(at))
        return Part::undo;
    if (m_feed.pages.size() > 1 && previousArrowRect().contains(at))
        return Part::previousArrow;
    if (m_feed.pages.size() > 1 && nextArrowRect().contains(at))
        return Part::nextArrow;
    if (QRect(kMargin, kMargin, width() - 2 * kMargin, kHeader - 8).contains(at))
        return Part::title;
    if (!m_feed.pages.isEmpty()) {
        const WidgetFeed::Page& page = m_feed.pages.at(m_page);
        for (int row = 0; row < page.items.size(); ++row) {
            // For row 0 this widens x 18 to 35 into 14 to 47, which holds the drawn circle at 26
            // to 43.
            if (circleRect(row).adjusted(-4, -8, 12, 8).contains(at))
                return Part::circle;
            if (rowRect(row).contains(at))
                return Part::row;
        }
    }
    return Part::background;
}

void DesktopWidgetView::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so that the window never starts a move on a press of its own.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const Part part = partAt(at);
    m_pressAt = at;
    // Settled by where the press landed, so a drag begun on a row or an arrow cannot turn into a
    // window move.
    m_pressMoves = part == Part::background || part == Part::title;
    // Cleared here as well as on release, so a press whose release never arrived does not block
    // the next drag.
    m_moved = false;
}

void DesktopWidgetView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt || !m_pressMoves || m_moved || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The distance is the sum of both axes: 6 across and 5 down count as 11.
    if ((event->position().toPoint() - *m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_moved = true;
    if (onStartMove)
        onStartMove();
}

void DesktopWidgetView::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the reset below, since a press that became a window move must not also act as a
    // click.
    const bool moved = m_moved;
    m_pressAt.reset();
    m_pressMoves = false;
    m_moved = false;
    if (moved || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (m_tick && undoRect().contains(at)) {
        undoTick();
        return;
    }
    if (m_feed.pages.size() > 1 && previousArrowRect().contains(at)) {
        previousPage();
        return;
    }
    if (m_feed.pages.size() > 1 && nextArrowRect().contains(at)) {
        nextPage();
        return;
    }
    if (m_feed.pages.isEmpty())
        return;
    const WidgetFeed::Page& page = m_feed.pages.at(m_page);
    for (int row = 0; row < page.items.size(); ++row) {
        const WidgetFeed::Item& item = page.items.at(row);
        if (circleRect(row).adjusted(-4, -8, 12, 8).contains(at)) {
            // A task the user may only see has no circle to tick.
            if (item.id >= 0)
                tick(item.id);
            // The circle lies inside the row, so going on would open the task as well. The loop's
            // references point into m_feed, which a reload during a callback would replace, so
            // nothing reads them after the call.
            return;
        }
        if (rowRect(row).contains(at)) {
            if (item.id >= 0 && onOpen)
                onOpen(item.id);
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void DesktopWidgetView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        previousPage();
        return;
    case Qt::Key_Right:
        nextPage();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace orvel
