// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/week_grid.h"

#include "models/schedule/task_window.h"
#include "models/schedule/timeline_geometry.h"
#include "platform/date_format.h"
#include "services/error_text.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "theme/tones.h"
#include "ui/icon_button.h"
#include "ui/menu.h"
#include "ui/toast.h"
#include "widgets/event_popover.h"
#include "widgets/grid_drag.h"
#include "widgets/timeline_paint.h"
#include "widgets/timeline_undated.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QTouchEvent>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// Shows days as hour columns under a row of heads and a row of all-day chips, with an optional
// column of undated tasks, and lets tasks be moved, resized, created or given a time. setPlan
// stores the plan, which the nested areas read straight from the grid; blocks() turns it into
// rectangles cached until invalidateBlocks. A gesture runs from a press function through
// movePointer to releasePointer and lives in m_press, or in m_create for a new task. A finished
// drag is saved by commit or _edit, which await a callback and then report; while m_pending is
// set, no new drag starts.
constexpr int kHeadHeight = 48;
constexpr int kUndatedWidth = 190;
constexpr int kLongPressMs = 500;
// A plain mouse drag starts after this many pixels; less is a click.
constexpr int kDragThreshold = 6;
// Two fingers closer than this do not zoom: their distance is too coarse a measure.
constexpr double kPinchMinDistance = 24;
// The dragged block eases to this opacity over kDragFadeMs.
constexpr double kDragOpacity = 0.85;
constexpr int kDragFadeMs = 120;
// What a drag of a task the user may only look at says.
const QString viewOnlyText = QStringLiteral("View only: this task can't be moved.");
// The readout of the dragged span, beside the pointer.
constexpr double kReadoutGap = 14;
constexpr double kReadoutHeight = 22;

// The colour of the ring around the focused chip or block, shared by both areas so that the
// keyboard walk looks the same in each.
QColor focusColour()
{
    return QColor::fromRgba(tone::teal);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The heads: the zoom corner and one head per shown day.

class WeekGrid::Heads : public QWidget {
public:
    explicit Heads(WeekGrid* grid)
        : QWidget(grid)
        , m_grid(grid)
        , m_taller(new IconButton(QStringLiteral("keyboard_arrow_up"), QStringLiteral("Taller hours"), 22, this))
        , m_shorter(new IconButton(QStringLiteral("keyboard_arrow_down"), QStringLiteral("Shorter hours"), 22, this))
    {
        setFixedHeight(kHeadHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
        // A click in the head has no position among the hours, so the buttons zoom with 0, the top
        // edge of the body, as the focus.
        connect(m_taller, &IconButton::clicked, this, [grid] { grid->zoomBy(zoomStep, 0); });
        connect(m_shorter, &IconButton::clicked, this, [grid] { grid->zoomBy(1.0 / zoomStep, 0); });
        connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
    }

    // Stacks the two buttons at y 2 and y 24, each 22 px high, so they end at 46 inside the 48 px
    // head. With a wide ruler of 60 px the left edge is (60 - 34) / 2 = 13, and a ruler narrower
    // than the button gives 0, not a negative offset. It has to run again when the ruler's width
    // may have changed, which updateLayout and the resize handlers see to.
    void relayout()
    {
        const bool wide = isWideRuler(m_grid->rulerWidth());
        const int w = wide ? 34 : 24;
        for (IconButton* button : {m_taller, m_shorter}) {
            button->setButtonSize(w, 22);
            button->setIconSize(wide ? 17 : 15);
            button->setRounded(6);
        }
        const int left = std::max(0, (m_grid->rulerWidth() - w) / 2);
        m_taller->setGeometry(left, 2, w, 22);
        m_shorter->setGeometry(left, 24, w, 22);
    }

protected:
    // The widget is marked opaque, so Qt does not clear it beforehand and the fill has to come
    // first. The columns use columnLeft and columnWidth, the same numbers as the all-day row and
    // the body, which is what keeps the three areas lined up.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const AppPalette palette = PaletteContext::current();
        QPainter p(this);
        p.fillRect(rect(), palette.surface);
        TimelinePainter& tp = TimelinePainter::shared();
        const WeekPlan& plan = m_grid->m_plan;
        const double w = m_grid->columnWidth();
        for (int i = 0; i < plan.days.size(); ++i) {
            const QRectF cell(m_grid->columnLeft(i), 0, w, kHeadHeight);
            const bool today = m_grid->isToday(i);
            if (today)
                p.fillRect(cell, QColor::fromRgba(tone::paleTeal));
            p.fillRect(QRectF(cell.left(), 0, 1, kHeadHeight), palette.border);
            const QDateTime& date = plan.days[i].date;
            const QString weekday = formatDate(date, u"EEE").toUpper();
            const QString number = formatDate(date, u"d");
            const QColor dark = QColor::fromRgba(tone::darkTeal);
            p.setPen(today ? dark : palette.muted);
            double tw = tp.textWidth(weekday, TimelineFace::headWeekday);
            tp.paintText(p, QPointF(cell.center().x() - tw / 2, 7), weekday, TimelineFace::headWeekday, tw + 2);
            p.setPen(today ? dark : palette.text);
            tw = tp.textWidth(number, TimelineFace::headDay);
            tp.paintText(p, QPointF(cell.center().x() - tw / 2, 21), number, TimelineFace::headDay, tw + 2);
        }
        p.fillRect(QRectF(0, kHeadHeight - 1, width(), 1), palette.border);
    }

private:
    WeekGrid* m_grid;
    IconButton* m_taller;
    IconButton* m_shorter;
};

// ---------------------------------------------------------------------------------------------
// The all-day row: the corner and one strip of chips per shown day.

class WeekGrid::AllDay : public QWidget {
public:
    explicit AllDay(WeekGrid* grid)
        : QWidget(grid)
        , m_grid(grid)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Tab does not stop here. The row gets focus from a click, or from moveFocus when the
        // keyboard walk lands on a chip.
        setFocusPolicy(Qt::ClickFocus);
        // Without tracking, move events would come only while a button is held, and the hover
        // cursor would not follow the pointer.
        setMouseTracking(true);
        connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    // Answers tooltip requests itself, since the text depends on the chip under the pointer. A
    // drag shows none, and an empty text hides a tip left over from another chip.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = m_grid->isDragging() ? QString() : m_grid->tooltipAt(help->pos(), true);
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        const AppPalette palette = PaletteContext::current();
        QPainter p(this);
        p.fillRect(event->rect(), palette.surface);
        TimelinePainter& tp = TimelinePainter::shared();
        const WeekPlan& plan = m_grid->m_plan;
        const int ruler = m_grid->rulerWidth();
        tp.paintAllDayCorner(p, QRectF(0, 0, ruler, height()), isWideRuler(ruler), palette);
        const bool compact = m_grid->chipsCompact();
        for (int i = 0; i < plan.days.size(); ++i) {
            const QRectF cell(m_grid->columnLeft(i), 0, m_grid->columnWidth(), height());
            // Partial updates are common, since setChipScroll repaints one cell, so columns
            // outside the exposed area are passed over.
            if (!cell.intersects(event->rect()))
                continue;
            p.fillRect(QRectF(cell.left(), 0, 1, height()), palette.border);
            // Chips stay within the cell's width by themselves; only a cell that scrolls needs
            // a clip (a clip costs every glyph drawn under it).
            const bool scrolls = m_grid->chipScrollMax(i) > 0;
            p.save();
            if (scrolls)
                p.setClipRect(cell.adjusted(1, 0, 0, -1));
            const QList<PlacedTask>& items = plan.days[i].allDay;
            for (int j = 0; j < items.size(); ++j) {
                const PlacedTask& item = items[j];
                if (!m_grid->chipRect(i, j).intersects(cell))
                    continue;
                // The chip a drag started from stays in its place as a ghost at 0.35 while the
                // carrier draws the moving card. It is matched by day and index, which setPlan
                // keeps current during a reload.
                const bool carried = m_grid->m_press && m_grid->m_press->active && m_grid->m_press->item.chip &&
                                     m_grid->m_press->item.day == i && m_grid->m_press->item.index == j;
                // A task waiting to be saved is drawn by the body at its new time, so its old chip
                // is left out here.
                const bool pending = m_grid->m_pending && item.todo && item.todo->id == m_grid->m_pending->id;
                if (pending)
                    continue;
                // The two factors multiply, so a carried chip that the search also fades is
                // fainter than either alone. The opacity is set anew for each chip and needs no
                // reset in between.
                p.setOpacity((carried ? 0.35 : 1.0) * (m_grid->isFaded(item) ? searchFadeOpacity : 1.0));
                // A whole-day event covers the day; only a task's window runs now.
                const bool runsNow =
                    item.todo && item.window.start <= m_grid->m_now && m_grid->m_now < item.window.deadline;
                const QRectF r = m_grid->chipRect(i, j);
                tp.paintChip(p, r, item, compact, runsNow, m_grid->m_now, palette);
                // The ring needs keyboard focus on this widget as well as a matching m_focus, so a
                // chip and a block are not both ringed. Its full opacity keeps it visible on a
                // faded chip.
                if (m_grid->m_focus == ItemRef{true, i, j} && hasFocus()) {
                    p.setOpacity(1.0);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setPen(QPen(focusColour(), 2));
                    p.setBrush(Qt::NoBrush);
                    p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), 6, 6);
                    p.setRenderHint(QPainter::Antialiasing, false);
                }
            }
            p.setOpacity(1.0);
            if (const int max = m_grid->chipScrollMax(i); max > 0) {
                // A thin thumb at the cell's right edge tells that more chips scroll into view.
                const double track = height() - 7;
                // The thumb takes the visible share of the content, but at least 8 px. In a row 71
                // px high with 70 px left to scroll, the track is 64 and the thumb 64 * 70 / 140 =
                // 32; at scroll 35 it starts at 3 + 32 * 35 / 70 = 19.
                const double thumb = std::max(8.0, track * (height() - 1) / (height() - 1 + max));
                const double top = 3 + (track - thumb) * m_grid->chipScroll(i) / max;
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(palette.faint);
                p.drawRoundedRect(QRectF(cell.right() - 3, top, 2, thumb), 1, 1);
                p.setRenderHint(QPainter::Antialiasing, false);
            }
            p.restore();
        }
        p.fillRect(QRectF(0, height() - 1, width(), 1), palette.border);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_grid->pressChip(event->position().toPoint(), event->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // With a press under way the moves belong to the gesture. Qt keeps sending them here, also
        // from outside the row, until the button is let go, which is how a chip can be carried
        // over the body.
        if (m_grid->m_press) {
            m_grid->movePointer(event->globalPosition().toPoint());
            return;
        }
        const auto chip = m_grid->chipAt(event->position());
        // The open hand marks a task that can be carried, the pointing hand one that can only be
        // opened. Calendar events and empty space keep the arrow.
        const PlacedTask* item = chip ? m_grid->itemAt({true, m_grid->dayAtX(event->position().x()), *chip}) : nullptr;
        setCursor(item && item->todo
                      ? (item->todo->canEdit() && !m_grid->changesOff() ? Qt::OpenHandCursor : Qt::PointingHandCursor)
                      : Qt::ArrowCursor);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_grid->releasePointer();
    }
    // The wheel scrolls the chips of the cell under the pointer when they overflow it.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        std::optional<ItemRef> ref;
        // The menu key has no useful pointer position, so it takes the focused item, and only if
        // that is a chip. The menu then opens at the chip's anchor, not at the pointer.
        if (event->reason() == QContextMenuEvent::Keyboard) {
            if (m_grid->m_focus && m_grid->m_focus->chip)
                ref = m_grid->m_focus;
        } else if (const auto chip = m_grid->chipAt(event->pos())) {
            ref = ItemRef{true, m_grid->dayAtX(event->pos().x()), *chip};
        }
        const QPoint at = ref && event->reason() == QContextMenuEvent::Keyboard ? m_grid->menuAnchor(*ref)
                                                                               : event->globalPos();
        if (m_grid->isDragging() || !ref || !m_grid->showMenu(*ref, at)) {
            event->ignore();
            return;
        }
        event->accept();
    }
    // A cell with nothing to scroll ignores the event, so that it goes on to the parent widget.
    void wheelEvent(QWheelEvent* event) override
    {
        const int day = m_grid->dayAtX(event->position().x());
        if (day < 0 || m_grid->chipScrollMax(day) == 0) {
            event->ignore();
            return;
        }
        // A pixel delta, as touchpads send it, is used as it is; otherwise one wheel notch of 120
        // becomes 22 px. A positive delta means scrolling up, so it is subtracted.
        const int dy = event->pixelDelta().y() != 0 ? event->pixelDelta().y() : event->angleDelta().y() * 22 / 120;
        m_grid->setChipScroll(day, m_grid->chipScroll(day) - dy);
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Keys the grid does not use go to the base class, which lets them travel on to the
        // parent.
        if (!m_grid->handleKey(event))
            QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        // The ring shows only with focus, so gaining or losing it needs a repaint.
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    WeekGrid* m_grid;
};

// ---------------------------------------------------------------------------------------------
// The body: the ruler and the day columns with their blocks, scrolled vertically.

class WeekGrid::Body : public QAbstractScrollArea {
public:
    explicit Body(WeekGrid* grid)
        : QAbstractScrollArea(grid)
        , m_grid(grid)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setFocusPolicy(Qt::StrongFocus);
        // Painting and pointer events happen on the viewport, so its attributes count here and not
        // those of the scroll area.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setMouseTracking(true);
        // Without this attribute Qt would turn touches into mouse events, and touch() could not
        // tell a pinch or a finger scroll from a drag.
        viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
        verticalScrollBar()->setSingleStep(20);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
        connect(&PaletteContext::instance(), &PaletteContext::changed, viewport(), qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const AppPalette palette = PaletteContext::current();
        QPainter p(viewport());
        const QRectF exposed = event->rect();
        p.fillRect(exposed, palette.surface);
        TimelinePainter& tp = TimelinePainter::shared();
        // Tells place() that a positioned body has been seen. From then on a resize leaves the
        // user's zoom and scroll alone.
        if (m_grid->m_placed)
            m_grid->m_painted = true;
        const WeekGrid& g = *m_grid;
        const double scroll = verticalScrollBar()->value();
        const double h = g.m_hourHeight;
        const int ruler = g.rulerWidth();
        if (exposed.left() < ruler)
            tp.paintHourRuler(p, -scroll, h, ruler, 0, 24, exposed, palette);

        const double w = g.columnWidth();
        const QList<Block>& blocks = g.blocks();
        // Empty unless a block is being dragged. An id compared with an empty optional is unequal,
        // so nothing is left out below in that case.
        const std::optional<std::int64_t> dragged = g.draggedTask();
        const Pending* pending = g.m_pending ? &*g.m_pending : nullptr;
        for (int i = 0; i < g.m_plan.days.size(); ++i) {
            const double left = g.columnLeft(i);
            const QRectF column(left, exposed.top(), w, exposed.height());
            if (!column.intersects(exposed) && !(left <= exposed.left() && exposed.right() <= left + w))
                continue;
            p.fillRect(QRectF(left, exposed.top(), 1, exposed.height()), palette.border);
            tp.paintHourLines(p, left + 1, left + w, -scroll, h, 24, exposed, palette);
            // The hour the clocks skip on this day is hatched: nothing can be put there.
            if (const int skipped = g.m_skippedHours.value(i, -1); skipped >= 0)
                p.fillRect(QRectF(left + 1, skipped * h - scroll, w - 1, h), QBrush(palette.faint, Qt::BDiagPattern));
        }
        // The now line goes under the blocks, so that it never runs through a title.
        for (int i = 0; i < g.m_plan.days.size(); ++i) {
            if (!g.isToday(i))
                continue;
            // Minutes since midnight scaled to pixels, less the scroll. At 13:30 with 60 px per
            // hour and a scroll of 480 the line is at 810 - 1 - 480 = 329.
            const double y = minuteOfDay(g.m_now) / 60.0 * h - 1 - scroll;
            if (y > exposed.top() - 8 && y < exposed.bottom() + 8)
                tp.paintNowLine(p, g.columnLeft(i) + 1, g.columnLeft(i) + w, y);
        }
        for (const Block& block : blocks) {
            const QRectF r = block.rect.translated(0, -scroll);
            if (!r.intersects(exposed))
                continue;
            const PlacedTask& item = g.m_plan.days[block.day].timed[block.index];
            // The moving or waiting task is drawn last, at its new place. Matching by id and not
            // by index also leaves out the part of the same task shown on a neighbouring day.
            if (item.todo && (item.todo->id == dragged || (pending && item.todo->id == pending->id)))
                continue;
            BlockLook look;
            look.runsNow = block.runsNow;
            look.late = block.late;
            look.showTimes = block.showTimes;
            look.titleLines = block.titleLines;
            const bool faded = g.isFaded(item);
            if (faded)
                p.setOpacity(searchFadeOpacity);
            tp.paintBlock(p, r, item, look, g.m_now, palette);
            if (faded)
                p.setOpacity(1.0);
            if (g.m_focus == ItemRef{false, block.day, block.index} && hasFocus()) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(focusColour(), 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), 8, 8);
                p.setRenderHint(QPainter::Antialiasing, false);
            }
        }
        if (g.m_create && g.m_create->active) {
            const QRectF marked = g.createRect();
            if (marked.intersects(exposed))
                tp.paintDropHint(p, marked, g.m_create->from(), g.m_create->to());
        }
        if (g.m_hover) {
            const QRectF hint = g.hintRect();
            if (hint.intersects(exposed))
                tp.paintDropHint(p, hint, g.m_hover->minute, g.m_hover->minute + g.m_hover->length);
        }
        // The moved block, or one waiting for the service, drawn last over everything.
        const Todo* moving = nullptr;
        if (dragged) {
            // A set dragged id means that itemAt found a task for the pressed item, so both
            // dereferences hold here.
            moving = &*g.itemAt(g.m_press->item)->todo;
        } else if (g.m_pending) {
            // m_pending keeps an id, not a position, because the plan may be replaced while the
            // save is under way. Both lists are searched, since the task may have come from
            // either. A task that is in neither, such as one from the undated column, is not
            // drawn.
            for (const DayPlan& day : g.m_plan.days)
                for (const QList<PlacedTask>* list : {&day.timed, &day.allDay})
                    for (const PlacedTask& item : *list)
                        if (item.todo && item.todo->id == g.m_pending->id)
                            moving = &*item.todo;
        }
        if (moving) {
            const QRectF r = g.dragRect();
            if (r.intersects(exposed)) {
                const DragSpan span = dragged ? g.m_drag : g.m_pending->span;
                PlacedTask shown;
                // A copy with a window taken from the span, so the block shows the times it would
                // get while the plan keeps the old ones.
                shown.todo = *moving;
                shown.window.start = atMinute(g.m_plan.days[span.day].date, static_cast<int>(span.from));
                shown.window.deadline = atMinute(g.m_plan.days[span.day].date, static_cast<int>(span.to));
                // Only the choice of text is taken from this placement; the rectangle is the one
                // from dragRect. The width gets 2 px added back because dragRect takes 2 px off a
                // full column.
                const BlockPlacement placement =
                    blockPlacement(0, 1, r.width() + 2, BlockGeometry{r.height(), r.top()});
                BlockLook look;
                look.showTimes = placement.showTimes;
                look.titleLines = placement.titleLines;
                look.times = clockSpan(span.from, span.to);
                p.setOpacity(dragged ? g.m_dragOpacity : 0.7);
                tp.paintBlock(p, r, shown, look, g.m_now, palette);
                p.setOpacity(1.0);
            }
        }
    }

    // The body's viewport decides the column width, also when the scroll bar comes or goes, so the
    // heads and the all-day row have to follow it. The cached blocks are dropped and the scroll
    // range set before place() positions the view.
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        m_grid->invalidateBlocks();
        m_grid->updateScrollRange();
        m_grid->place();
        m_grid->m_heads->relayout();
        m_grid->m_heads->update();
        m_grid->m_allDay->update();
    }

    // Empty space is offered to task creation first. When pressEmpty declines, for instance over a
    // block, pressBlock looks for something to drag or open.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        if (!m_grid->pressEmpty(event->position().toPoint(), event->globalPosition().toPoint()))
            m_grid->pressBlock(event->position().toPoint(), event->globalPosition().toPoint());
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && !m_grid->blockAt(event->position()))
            m_grid->createAt(event->position().toPoint());
    }

    // A creation and a press on an item are separate states, so each has its own move function.
    // With neither, the move only picks the hover cursor.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_grid->m_create) {
            m_grid->moveCreate(event->globalPosition().toPoint());
            return;
        }
        if (m_grid->m_press) {
            m_grid->movePointer(event->globalPosition().toPoint());
            return;
        }
        viewport()->setCursor(cursorAt(event->position()));
    }

    // Finishes whichever gesture is open. The cursor is then chosen afresh, because the block
    // under the pointer may have moved or gone.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            if (m_grid->m_create)
                m_grid->releaseCreate();
            else
                m_grid->releasePointer();
        }
        viewport()->setCursor(cursorAt(event->position()));
    }

    // The wheel zooms over the ruler without a modifier and elsewhere with Ctrl; other turns
    // scroll. The notch delta is preferred and the pixel delta used when there is none. Only the
    // direction counts, so a large delta zooms one step like a small one.
    void wheelEvent(QWheelEvent* event) override
    {
        const bool overRuler = event->position().x() < m_grid->rulerWidth();
        if (overRuler || (event->modifiers() & Qt::ControlModifier)) {
            const int dy = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
            if (dy != 0)
                m_grid->zoomBy(dy > 0 ? wheelZoomStep : 1.0 / wheelZoomStep, event->position().y());
            event->accept();
            return;
        }
        QAbstractScrollArea::wheelEvent(event);
    }

    // QAbstractScrollArea passes its viewport's events through here, which makes it the place for
    // touch, tooltips and native gestures. Touch goes to the grid whole, as pinch, scroll and drag
    // share state there.
    bool viewportEvent(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            return m_grid->touch(static_cast<QTouchEvent*>(event));
        default:
            break;
        }
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = m_grid->isDragging() ? QString() : m_grid->tooltipAt(help->pos(), false);
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, viewport());
            return true;
        }
        if (event->type() == QEvent::NativeGesture) {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            // A touchpad pinch reports a relative change, so 0.05 becomes a factor of 1.05. The
            // position is mapped to the viewport because zoomBy takes its focus in viewport
            // coordinates.
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                const QPointF at = viewport()->mapFromGlobal(gesture->globalPosition());
                m_grid->zoomBy(1.0 + gesture->value(), at.y());
                return true;
            }
        }
        return QAbstractScrollArea::viewportEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!m_grid->handleKey(event))
            QAbstractScrollArea::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        std::optional<ItemRef> ref;
        // Works like the all-day row's menu, but takes the focus only when it is on a block. For
        // an event or empty space nothing is shown and the event is ignored.
        if (event->reason() == QContextMenuEvent::Keyboard) {
            if (m_grid->m_focus && !m_grid->m_focus->chip)
                ref = m_grid->m_focus;
        } else if (const auto hit = m_grid->blockAt(event->pos())) {
            const Block& block = m_grid->blocks()[*hit];
            ref = ItemRef{false, block.day, block.index};
        }
        const QPoint at = ref && event->reason() == QContextMenuEvent::Keyboard ? m_grid->menuAnchor(*ref)
                                                                               : event->globalPos();
        if (m_grid->isDragging() || !ref || !m_grid->showMenu(*ref, at)) {
            event->ignore();
            return;
        }
        event->accept();
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractScrollArea::focusInEvent(event);
        viewport()->update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QAbstractScrollArea::focusOutEvent(event);
        viewport()->update();
    }

private:
    // Mirrors the rules pressBlock follows, so that the cursor shows what a press would do: resize
    // near the top or bottom edge, move in between, open for a task that cannot change. A change
    // to the strip here belongs in pressBlock too.
    [[nodiscard]] Qt::CursorShape cursorAt(const QPointF& pos) const
    {
        const auto hit = m_grid->blockAt(pos);
        if (!hit)
            return Qt::ArrowCursor;
        const Block& block = m_grid->blocks()[*hit];
        const PlacedTask& item = m_grid->m_plan.days[block.day].timed[block.index];
        if (!item.todo)
            return Qt::ArrowCursor;
        if (!item.todo->canEdit() || m_grid->changesOff())
            return Qt::PointingHandCursor;
        const QRectF r = block.rect.translated(0, -verticalScrollBar()->value());
        // Each strip takes at most a third of the block, so a block 18 px high has strips of at
        // most 6 px and keeps a middle part for moving.
        const double strip = std::min<double>(resizeStrip, r.height() / 3);
        if (pos.y() < r.top() + strip || pos.y() > r.bottom() - strip)
            return Qt::SizeVerCursor;
        return Qt::OpenHandCursor;
    }

    WeekGrid* m_grid;
};

// ---------------------------------------------------------------------------------------------
// The undated column: a head with the count and a list of cards.

class WeekGrid::UndatedColumn : public QWidget {
public:
    explicit UndatedColumn(WeekGrid* grid)
        : QWidget(grid)
        , m_grid(grid)
        , m_scroll(new QScrollArea(this))
        , m_list(new UndatedCards)
    {
        setFixedWidth(kUndatedWidth);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The list is created without a parent; setWidget hands its ownership to the scroll area.
        m_scroll->setWidget(m_list);
        m_list->setEmptyText(QStringLiteral("Everything has a date."));
        m_list->setOnOpen([grid](const Todo& todo) {
            if (grid->m_onOpen)
                grid->m_onOpen(todo);
        });
        // A card carried onto a day's time gets that date and time, as a chip does.
        m_list->setCarry(UndatedCards::Carry{
            [grid](const Todo& todo, const QPoint& globalPos) { return grid->pressUndated(todo, globalPos); },
            [grid](const QPoint& globalPos) { grid->movePointer(globalPos); },
            [grid] { grid->releasePointer(); },
        });
        m_scroll->viewport()->setAutoFillBackground(false);
        auto* column = new QVBoxLayout(this);
        // The top margin leaves the head free, which paintEvent draws on this widget itself, and
        // the 1 px on the left keeps the border line clear.
        column->setContentsMargins(1, kHeadHeight, 0, 0);
        column->setSpacing(0);
        column->addWidget(m_scroll);
        connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
    }

    // The cards come through setTodos, while the count in the head is read from the plan at paint
    // time and so needs its own repaint.
    void refresh()
    {
        m_list->setTodos(m_grid->m_plan.undated);
        update();
    }

    void setSearchMatches(const std::optional<QSet<std::int64_t>>& matches) { m_list->setSearchMatches(matches); }
    void setMenuActions(const TaskMenuActions& actions) { m_list->setMenuActions(actions); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const AppPalette palette = PaletteContext::current();
        QPainter p(this);
        p.fillRect(rect(), palette.surface);
        p.fillRect(QRectF(0, 0, 1, height()), palette.border);
        p.fillRect(QRectF(0, kHeadHeight - 1, width(), 1), palette.border);
        TimelinePainter& tp = TimelinePainter::shared();
        const QString label = QStringLiteral("UNDATED");
        const QString count = QString::number(m_grid->m_plan.undated.size());
        p.setPen(palette.muted);
        double tw = tp.textWidth(label, TimelineFace::headWeekday);
        tp.paintText(p, QPointF(width() / 2.0 - tw / 2, 7), label, TimelineFace::headWeekday, tw + 2);
        p.setPen(palette.text);
        tw = tp.textWidth(count, TimelineFace::headDay);
        tp.paintText(p, QPointF(width() / 2.0 - tw / 2, 21), count, TimelineFace::headDay, tw + 2);
    }

private:
    WeekGrid* m_grid;
    QScrollArea* m_scroll;
    UndatedCards* m_list;
};

// ---------------------------------------------------------------------------------------------
// The carried card of a chip and the readout of a drag, above every area while they show.

class WeekGrid::Carrier : public QWidget {
public:
    explicit Carrier(WeekGrid* grid)
        : QWidget(grid)
        , m_grid(grid)
    {
        // The carrier lies over the whole grid. Letting the mouse through keeps clicks, hover and
        // the ongoing drag with the widgets below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    // Reads the gesture from the grid at paint time. A creation and a block drag show the readout
    // alone, because the body draws the span or the block; a chip drag also gets its card, which
    // has to be seen over several areas.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const auto& press = m_grid->m_press;
        if (m_grid->m_create && m_grid->m_create->active) {
            QPainter p(this);
            paintReadout(p, m_grid->readoutText());
            return;
        }
        if (!press || !press->active)
            return;
        const PlacedTask* item = m_grid->itemAt(press->item);
        if (!item || !item->todo)
            return;
        QPainter p(this);
        if (press->item.chip)
            TimelinePainter::shared().paintCarried(p, m_grid->m_pointer, *item->todo);
        paintReadout(p, m_grid->readoutText());
    }

private:
    void paintReadout(QPainter& p, const QString& text)
    {
        if (text.isEmpty())
            return;
        // readoutRect makes the box 18 px wider than the text. The same function gives the area to
        // repaint, so the drawing has to stay within that box.
        const QRectF box = m_grid->readoutRect(text);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 24, 28, 230));
        p.drawRoundedRect(box, kReadoutHeight / 2, kReadoutHeight / 2);
        p.setPen(Qt::white);
        TimelinePainter::shared().paintText(p, box.topLeft() + QPointF(8, 4), text, TimelineFace::dropHint,
                                            box.width() - 12);
    }

private:
    WeekGrid* m_grid;
};

// ---------------------------------------------------------------------------------------------

WeekGrid::WeekGrid(QWidget* parent)
    : QWidget(parent)
    , m_longPress(new QTimer(this))
    , m_dragFade(new QVariantAnimation(this))
    , m_autoScroll(new QTimer(this))
    , m_heads(new Heads(this))
    , m_allDay(new AllDay(this))
    , m_body(new Body(this))
    , m_undated(new UndatedColumn(this))
    , m_carrier(new Carrier(this))
{
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    // The state is checked again on timeout, because the press may have changed since the timer
    // was started. A drag begun here needs no movement at all.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (m_press && m_press->movable && !m_press->active)
            beginDrag();
    });

    m_dragFade->setDuration(kDragFadeMs);
    m_dragFade->setStartValue(1.0);
    m_dragFade->setEndValue(kDragOpacity);
    connect(m_dragFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dragOpacity = value.toDouble();
        // Each step of the fade repaints just the block, with 4 px around it for its edge.
        if (draggedTask())
            m_body->viewport()->update(dragRect().adjusted(-4, -4, 4, 4).toAlignedRect());
    });

    m_autoScroll->setInterval(edgeScrollTickMs);
    m_autoScroll->setTimerType(Qt::PreciseTimer);
    connect(m_autoScroll, &QTimer::timeout, this, &WeekGrid::autoScroll);

    auto* grid = new QVBoxLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_heads);
    grid->addWidget(m_allDay);
    grid->addWidget(m_body, 1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(grid, 1);
    row->addWidget(m_undated);
    m_undated->setVisible(false);
    // No plan means no chips, so the row takes no height until setPlan works one out.
    m_allDay->setFixedHeight(0);
    // Focus given to the grid lands on the body, which passes its keys to handleKey.
    setFocusProxy(m_body);
}

WeekGrid::~WeekGrid() = default;

// Replaces everything shown, also in the middle of a gesture. Pointers from itemAt point into the
// old plan and do not outlive this call, which is why a press keeps an id and a position. The row
// height is set before the chip scrolls are clamped, since chipScrollMax reads it, and place()
// comes last because it needs the new days and layout.
void WeekGrid::setPlan(WeekPlan plan, QDateTime now)
{
    const bool sameDays = m_plan.days.size() == plan.days.size();
    m_plan = std::move(plan);
    m_now = std::move(now);
    if (m_press) {
        // A reload during a press: find the pressed task again on its day, or let go of it.
        std::optional<int> index;
        if (m_press->item.day == undatedDay) {
            // A carried undated card keeps its task while it is still undated.
            for (const Todo& todo : std::as_const(m_plan.undated))
                if (todo.id == m_press->id)
                    index = 0;
        } else if (sameDays && m_press->id != 0 && m_press->item.day < m_plan.days.size()) {
            // The lists may have been reordered, so the pressed task is looked up by id. Events
            // have no task and carry id 0, which means a press on one ends with a reload.
            const DayPlan& day = m_plan.days[m_press->item.day];
            const QList<PlacedTask>& list = m_press->item.chip ? day.allDay : day.timed;
            for (int i = 0; i < list.size(); ++i)
                if (list[i].todo && list[i].todo->id == m_press->id)
                    index = i;
        }
        if (index)
            m_press->item.index = *index;
        else
            cancelDrag();
    }
    // Focus is kept by position, not by task. After a reload it may rest on another item in the
    // same place, and it is dropped only when nothing is there.
    if (m_focus && !itemAt(*m_focus))
        m_focus.reset();
    m_allDay->setFixedHeight(allDayHeight(m_plan));
    m_skippedHours.clear();
    // Holds one entry per day, with -1 for a day that skips no hour, so the body can look it up by
    // column index.
    for (const DayPlan& day : std::as_const(m_plan.days))
        m_skippedHours.append(skippedHour(day.date.date()).value_or(-1));
    m_chipScroll.resize(m_plan.days.size(), 0);
    for (int i = 0; i < m_chipScroll.size(); ++i)
        m_chipScroll[i] = std::clamp(m_chipScroll[i], 0, chipScrollMax(i));
    m_undated->refresh();
    invalidateBlocks();
    updateLayout();
    place();
}

void WeekGrid::setShowUndated(bool show)
{
    m_showUndated = show;
    m_undated->setVisible(show);
}

void WeekGrid::setMenuActions(TaskMenuActions actions)
{
    m_menuActions = std::move(actions);
    m_undated->setMenuActions(menuActions());
}

// Adds the current reason for changes being off to the stored actions. Callers take a fresh copy
// for each use, so m_menuActions keeps what the owner set.
TaskMenuActions WeekGrid::menuActions() const
{
    TaskMenuActions actions = m_menuActions;
    actions.changesOff = m_changesOff;
    return actions;
}

// An empty text means that changes are allowed. Otherwise it stops new drags and creations and is
// the text shown when someone tries to drag an editable task.
void WeekGrid::setChangesOff(const QString& why)
{
    if (why == m_changesOff)
        return;
    m_changesOff = why;
    // The undated cards were given their actions earlier, so they need a new set with the new
    // reason.
    m_undated->setMenuActions(menuActions());
    // A drag under way when changes went off ends where it began.
    if (!why.isEmpty() && m_press)
        cancelDrag();
    // Drops a hand cursor chosen under the old rule; the next mouse move picks the right one.
    m_body->viewport()->unsetCursor();
    m_allDay->unsetCursor();
}

void WeekGrid::setSearchMatches(std::optional<QSet<std::int64_t>> taskIds)
{
    if (taskIds == m_matches)
        return;
    m_matches = std::move(taskIds);
    m_undated->setSearchMatches(m_matches);
    m_allDay->update();
    m_body->viewport()->update();
}

// The carrier is in no layout, so its geometry has to be set by hand to cover the grid.
void WeekGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_carrier->setGeometry(rect());
    invalidateBlocks();
    m_heads->relayout();
}

QWidget* WeekGrid::body() const
{
    return m_body->viewport();
}

QWidget* WeekGrid::allDayRow() const
{
    return m_allDay;
}

// Goes by the width of the window and not of the grid, so showing the undated column does not
// change the ruler.
int WeekGrid::rulerWidth() const
{
    const QWidget* top = window();
    return rulerWidthFor(top ? top->width() : width());
}

// The hour area shared equally: a viewport of 760 with a ruler of 60 and 7 days gives 100 px each.
// The day count is held at 1 or more and the result at 1 px or more, because other code divides by
// both.
double WeekGrid::columnWidth() const
{
    const qsizetype n = std::max<qsizetype>(1, m_plan.days.size());
    return std::max(1.0, (m_body->viewport()->width() - rulerWidth()) / static_cast<double>(n));
}

double WeekGrid::columnLeft(int day) const
{
    return rulerWidth() + day * columnWidth();
}

bool WeekGrid::isToday(int day) const
{
    return day >= 0 && day < m_plan.days.size() && m_plan.days[day].date.date() == m_now.date();
}

// Gives -1 for a position over the ruler or past the last day. floor matters on the left: half a
// column before the first day gives -0.5, which a plain cast would turn into day 0.
int WeekGrid::dayAtX(double x) const
{
    if (m_plan.days.isEmpty())
        return -1;
    const int day = static_cast<int>(std::floor((x - rulerWidth()) / columnWidth()));
    return day >= 0 && day < m_plan.days.size() ? day : -1;
}

// Turns a position into the item it names, or null when the position no longer exists. A carried
// undated card is in no day's list, so its own marker day leads to the copy in m_undatedItem. The
// pointer holds until the plan or that copy is replaced.
const PlacedTask* WeekGrid::itemAt(const ItemRef& ref) const
{
    if (ref.chip && ref.day == undatedDay)
        return m_undatedItem ? &*m_undatedItem : nullptr;
    if (ref.day < 0 || ref.day >= m_plan.days.size())
        return nullptr;
    const QList<PlacedTask>& list = ref.chip ? m_plan.days[ref.day].allDay : m_plan.days[ref.day].timed;
    return ref.index >= 0 && ref.index < list.size() ? &list[ref.index] : nullptr;
}

void WeekGrid::invalidateBlocks()
{
    m_blocksDirty = true;
}

// Works out the block rectangles on first use after invalidateBlocks and then returns the cached
// list. They are in content coordinates, without the scroll, so scrolling does not outdate them; a
// new plan, width or hour height does, and each of those paths has to mark the cache dirty. The
// late and running flags come from m_now and are as old as the last setPlan.
const QList<WeekGrid::Block>& WeekGrid::blocks() const
{
    if (!m_blocksDirty)
        return m_blocks;
    m_blocks.clear();
    const double w = columnWidth();
    for (int i = 0; i < m_plan.days.size(); ++i) {
        const DayPlan& day = m_plan.days[i];
        const double left = columnLeft(i);
        for (int j = 0; j < day.timed.size(); ++j) {
            const PlacedTask& item = day.timed[j];
            const BlockPlacement pl = blockPlacement(item.lane, item.lanes, w, blockGeometry(day, item, m_hourHeight));
            m_blocks.append(Block{i, j, QRectF(left + pl.left, pl.top, pl.width, pl.height), pl.showTimes,
                                  pl.titleLines, item.window.contains(m_now),
                                  item.todo && isLate(*item.todo, m_now)});
        }
    }
    m_blocksDirty = false;
    return m_blocks;
}

// Gives the rectangle in viewport coordinates, with the scroll taken off, or an empty one when
// there is no such block.
QRectF WeekGrid::blockRect(int day, int index) const
{
    for (const Block& block : blocks())
        if (block.day == day && block.index == index)
            return block.rect.translated(0, -scrollPosition());
    return {};
}

std::optional<int> WeekGrid::blockAt(const QPointF& viewportPos) const
{
    const QPointF content = viewportPos + QPointF(0, scrollPosition());
    // Blocks are painted in list order, so searching from the end finds the one on top where two
    // overlap.
    const QList<Block>& all = blocks();
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        if (all[i].rect.contains(content))
            return static_cast<int>(i);
    return std::nullopt;
}

bool WeekGrid::chipsCompact() const
{
    return allDayCompact(columnWidth());
}

QRectF WeekGrid::chipRect(int day, int index) const
{
    return allDayChipRect(columnLeft(day), columnWidth(), index).translated(0, -chipScroll(day));
}

int WeekGrid::chipScroll(int day) const
{
    // Held within the cell's content, which shrinks when a wider column stacks the chips anew.
    return day >= 0 && day < m_chipScroll.size() ? std::min(m_chipScroll[day], chipScrollMax(day)) : 0;
}

int WeekGrid::chipScrollMax(int day) const
{
    if (day < 0 || day >= m_plan.days.size() || m_plan.days[day].allDay.isEmpty())
        return 0;
    const qsizetype last = m_plan.days[day].allDay.size() - 1;
    // The chips and the 3 px margin under them, in which the cell's bottom line lies: a cell
    // whose chips fit the row has nothing to scroll.
    const double content = allDayChipRect(0, columnWidth(), static_cast<int>(last)).bottom() + 3;
    return std::max(0, static_cast<int>(std::ceil(content)) - m_allDay->height());
}

void WeekGrid::setChipScroll(int day, int position)
{
    if (day < 0 || day >= m_plan.days.size())
        return;
    // Column counts can differ before the first plan has sized this list, and starting anew with
    // zeros keeps the index below valid.
    if (m_chipScroll.size() != m_plan.days.size())
        m_chipScroll = QList<int>(m_plan.days.size(), 0);
    // Clamped before the comparison, so scrolling on at either end changes nothing and repaints
    // nothing.
    position = std::clamp(position, 0, chipScrollMax(day));
    if (position == m_chipScroll[day])
        return;
    m_chipScroll[day] = position;
    m_allDay->update(QRectF(columnLeft(day), 0, columnWidth(), m_allDay->height()).toAlignedRect());
}

std::optional<int> WeekGrid::chipAt(const QPointF& pos) const
{
    const int day = dayAtX(pos.x());
    if (day < 0)
        return std::nullopt;
    // The last pixel row is the border line and belongs to no chip.
    if (pos.y() < 0 || pos.y() >= m_allDay->height() - 1)
        return std::nullopt;
    for (int j = 0; j < m_plan.days[day].allDay.size(); ++j)
        if (chipRect(day, j).adjusted(-2, -2, 2, 2).contains(pos))
            return j;
    return std::nullopt;
}

int WeekGrid::scrollPosition() const
{
    return m_body->verticalScrollBar()->value();
}

void WeekGrid::setScrollPosition(int position)
{
    m_body->verticalScrollBar()->setValue(position);
}

// The range covers 24 hours less one page: at 60 px per hour and a viewport of 600 it runs to 1440
// - 600 = 840. It has to be set before a scroll position that depends on a new hour height, or the
// bar would clamp that position to the old range.
void WeekGrid::updateScrollRange()
{
    const int total = static_cast<int>(std::ceil(24 * m_hourHeight));
    const int page = m_body->viewport()->height();
    QScrollBar* bar = m_body->verticalScrollBar();
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, total - page));
}

void WeekGrid::updateLayout()
{
    m_heads->relayout();
    m_heads->update();
    m_allDay->update();
    updateScrollRange();
    m_body->viewport()->update();
}

void WeekGrid::place()
{
    const int height = m_body->viewport()->height();
    // Until the body is first drawn its height may not be final (a window still growing to its
    // size): the opening zoom and scroll follow it until then.
    if ((m_placed && m_painted) || height <= 0 || m_plan.days.isEmpty() || !isVisible())
        return;
    m_placed = true;
    // A single day is zoomed so that its opening window fills the body; more days keep their hour
    // height. With 600 px for 08:00 to 18:00 that asks for 600 / 10 = 60 px per hour, before the
    // limits, and the view then starts at 8 * 60 = 480.
    const MinuteRange window = openingWindow(m_plan);
    if (m_plan.days.size() == 1 && window.to > window.from)
        m_hourHeight = clampHourHeight(height / ((window.to - window.from) / 60.0));
    invalidateBlocks();
    updateScrollRange();
    setScrollPosition(static_cast<int>(std::round(window.from / 60.0 * m_hourHeight)));
    m_body->viewport()->update();
}

// Takes a factor, as wheel, buttons and touchpad give it. When zoomTarget returns nothing, the
// zoom stays as it is.
void WeekGrid::zoomBy(double factor, double focusY)
{
    if (const auto target = zoomTarget(m_hourHeight, factor))
        zoomTo(*target, focusY);
}

void WeekGrid::zoomTo(double target, double focusY)
{
    target = clampHourHeight(target);
    if (std::abs(target - m_hourHeight) < 0.01)
        return;
    const double scroll = zoomScroll(scrollPosition(), focusY, m_hourHeight, target);
    m_hourHeight = target;
    invalidateBlocks();
    updateScrollRange();
    setScrollPosition(static_cast<int>(std::round(scroll)));
    m_body->viewport()->update();
}

bool WeekGrid::isDragging() const
{
    return m_press && m_press->active;
}

// Names the task of a block drag only. Chip drags give nothing, because the carrier draws the card
// and the body has no block to lift out.
std::optional<std::int64_t> WeekGrid::draggedTask() const
{
    if (!m_press || !m_press->active || m_press->item.chip)
        return std::nullopt;
    const PlacedTask* item = itemAt(m_press->item);
    return item && item->todo ? std::optional<std::int64_t>(item->todo->id) : std::nullopt;
}

// The place of the moving block in viewport coordinates, from the running drag or else from the
// save being waited for. It keeps the lane the block had, so a block sharing its column does not
// jump to full width. With neither a drag nor a save the result is empty.
QRectF WeekGrid::dragRect() const
{
    std::optional<DragSpan> span;
    double laneLeft = 1;
    double laneWidth = columnWidth() - 2;
    if (draggedTask()) {
        span = m_drag;
        for (const Block& block : blocks()) {
            if (block.day == m_press->item.day && block.index == m_press->item.index) {
                laneLeft = block.rect.left() - columnLeft(block.day);
                laneWidth = block.rect.width();
            }
        }
    } else if (m_pending) {
        span = m_pending->span;
        laneLeft = m_pending->laneLeft;
        laneWidth = m_pending->laneWidth > 0 ? m_pending->laneWidth : columnWidth() - 2;
    }
    if (!span)
        return {};
    const double top = span->from / 60.0 * m_hourHeight - scrollPosition();
    // A short span still gets the minimum block height, so a task of a few minutes stays visible
    // while it moves.
    const double height = std::clamp((span->to - span->from) / 60.0 * m_hourHeight, minBlockHeight, 100000.0);
    return {columnLeft(span->day) + laneLeft, top, laneWidth, height};
}

QRectF WeekGrid::hintRect() const
{
    if (!m_hover)
        return {};
    const double left = columnLeft(m_hover->day);
    return {left + 1, m_hover->minute / 60.0 * m_hourHeight - scrollPosition(), columnWidth() - 2,
            m_hover->length / 60.0 * m_hourHeight};
}

// Records the press without starting a drag. That follows from moving far enough or from holding
// still, and letting go earlier counts as a click. The press is kept for items that cannot move
// too, since they can still be opened.
void WeekGrid::pressBlock(const QPoint& pos, const QPoint& globalPos)
{
    cancelDrag();
    const auto hit = blockAt(pos);
    if (!hit)
        return;
    const Block& block = blocks()[*hit];
    const ItemRef ref{false, block.day, block.index};
    m_focus = ref;
    const PlacedTask* item = itemAt(ref);
    Press press;
    press.item = ref;
    press.id = item && item->todo ? item->todo->id : 0;
    press.pos = pos;
    press.globalPos = globalPos;
    // A window longer than a day shows cut on each of its days; a drag would save a length
    // nobody sees whole, so such a task changes in the editor only.
    press.movable = item && item->todo && item->todo->canEdit() && !m_pending && !changesOff() &&
                    item->window.minutes <= 1440;
    // followPointer compares this with the current scroll, so that scrolling during the drag
    // counts as movement.
    press.scroll = scrollPosition();
    const QRectF r = block.rect.translated(0, -scrollPosition());
    const double strip = std::min<double>(resizeStrip, r.height() / 3);
    if (pos.y() < r.top() + strip)
        press.kind = DragKind::resizeTop;
    else if (pos.y() > r.bottom() - strip)
        press.kind = DragKind::resizeBottom;
    m_press = press;
    // Holding still lifts a block only for a move; a resize waits for the pointer to travel.
    if (press.movable && press.kind == DragKind::move)
        m_longPress->start();
    m_body->viewport()->update();
}

// The all-day counterpart of pressBlock, without edges to resize. Length does not matter for
// movable here, because a drop gives the task a length from dropLength.
void WeekGrid::pressChip(const QPoint& pos, const QPoint& globalPos)
{
    cancelDrag();
    const auto hit = chipAt(pos);
    if (!hit)
        return;
    const ItemRef ref{true, dayAtX(pos.x()), *hit};
    m_focus = ref;
    const PlacedTask* item = itemAt(ref);
    Press press;
    press.item = ref;
    press.id = item && item->todo ? item->todo->id : 0;
    press.pos = pos;
    press.globalPos = globalPos;
    press.movable = item && item->todo && item->todo->canEdit() && !m_pending && !changesOff();
    m_press = press;
    if (press.movable)
        m_longPress->start();
    m_allDay->update();
}

// Turns a press into a drag, either after enough movement or after the long press. Without a task
// the press stays inactive, so callers check active afterwards. A chip drag stops at the early
// return, as it has a carried card and a hover span in place of a moving block.
void WeekGrid::beginDrag()
{
    m_longPress->stop();
    const PlacedTask* item = itemAt(m_press->item);
    if (!item || !item->todo)
        return;
    m_press->active = true;
    m_lastGlobal = m_press->globalPos;
    m_pointer = mapFromGlobal(m_press->globalPos);
    m_zoneTicks = 0;
    m_scrollCarry = 0;
    // A block starts inside the body, so the edge zones work for it at once; a chip has to get
    // there first.
    m_enteredBody = !m_press->item.chip;
    if (m_press->item.chip) {
        m_dragLength = dropLength(*item->todo);
        m_pointer = mapFromGlobal(m_press->globalPos);
        m_carrier->setGeometry(rect());
        m_carrier->raise();
        m_carrier->show();
        m_carrier->update();
        m_allDay->update();
        m_allDay->setCursor(Qt::ClosedHandCursor);
        return;
    }
    const DayPlan& day = m_plan.days[m_press->item.day];
    // The whole window in minutes of this day, also where it runs across midnight, so that a
    // move keeps the task's length.
    const auto wallMinute = [&day](const QDateTime& t) {
        // Counts from midnight of the pressed day and may leave 0 to 1440. A window from 23:00 to
        // 01:00 is 1380 to 1500 seen from its first day and -60 to 60 from its second.
        const QDateTime local = t.toLocalTime();
        return day.date.date().daysTo(local.date()) * 1440 + local.time().hour() * 60 + local.time().minute();
    };
    m_dragStart = DragSpan{m_press->item.day, static_cast<double>(wallMinute(item->window.start)),
                           static_cast<double>(wallMinute(item->window.deadline))};
    // Clock readings and elapsed time part when the clocks change: across a repeated hour a window
    // can read 02:50 to 02:10. Such a span cannot be dragged sensibly, so the part shown on this
    // day is used.
    if (m_dragStart.to - m_dragStart.from > 1440 || m_dragStart.to <= m_dragStart.from)
        m_dragStart = DragSpan{m_press->item.day, static_cast<double>(topMinute(day, *item)),
                               static_cast<double>(bottomMinute(day, *item))};
    m_drag = m_dragStart;
    m_dragFade->stop();
    // With motion turned off the block takes its final opacity at once.
    if (motion::enabled()) {
        m_dragOpacity = 1.0;
        m_dragFade->start();
    } else {
        m_dragOpacity = kDragOpacity;
    }
    if (m_press->kind == DragKind::move)
        m_body->viewport()->setCursor(Qt::ClosedHandCursor);
    m_carrier->setGeometry(rect());
    m_carrier->raise();
    m_carrier->show();
    refreshDrag(blockRect(m_press->item.day, m_press->item.index));
}

// Called for each move of a mouse, a finger or a carried undated card. Before the drag starts it
// only watches the distance; afterwards it runs the edge scroll timer and passes the position on
// to followPointer.
void WeekGrid::movePointer(const QPoint& globalPos)
{
    if (!m_press)
        return;
    const QPoint offset = globalPos - m_press->globalPos;
    if (!m_press->active) {
        // The distance adds both directions, so 3 px across and 3 px down reach the threshold of
        // 6.
        if (offset.manhattanLength() < kDragThreshold)
            return;
        if (!m_press->movable) {
            // A task that could move but for the changes being off says so when let go.
            const PlacedTask* item = itemAt(m_press->item);
            if (changesOff() && item && item->todo && item->todo->canEdit()) {
                m_press->refused = true;
                m_lastGlobal = globalPos;
            } else if (item && item->todo && !item->todo->canEdit() && !m_press->refused) {
                // A view-only task shows why it stays put instead of opening when let go.
                m_press->refused = true;
                m_lastGlobal = globalPos;
                QWidget* area = m_press->item.chip ? static_cast<QWidget*>(m_allDay) : m_body->viewport();
                area->setCursor(Qt::ForbiddenCursor);
            }
            return;
        }
        beginDrag();
        // beginDrag may decline, when the item has no task, and then there is nothing to follow.
        if (!m_press || !m_press->active)
            return;
    }
    m_lastGlobal = globalPos;
    // A chip scrolls the body only once it has been over the body's middle: on its way in from
    // the all-day row it crosses the top zone without scrolling anything.
    if (!m_enteredBody) {
        const QWidget* viewport = m_body->viewport();
        const QPoint at = viewport->mapFromGlobal(globalPos);
        m_enteredBody = viewport->rect().contains(at) && at.y() >= edgeScrollZone &&
                        at.y() < viewport->height() - edgeScrollZone;
    }
    if (edgeDepth() != 0) {
        // The counters restart on entering a zone and not on each move within it, so the scroll
        // keeps its pace while the pointer wanders there.
        if (!m_autoScroll->isActive()) {
            m_zoneTicks = 0;
            m_scrollCarry = 0;
            m_autoScroll->start();
        }
    } else {
        m_autoScroll->stop();
    }
    followPointer(globalPos);
}

// Redraws the drag for a pointer position. It also runs from autoScroll with the last position,
// since the content may move while the pointer rests. Each area is measured before and after the
// change and both are repainted, which wipes the old drawing.
void WeekGrid::followPointer(const QPoint& globalPos)
{
    const QRectF readoutBefore = readoutRect(readoutText()).adjusted(-2, -2, 2, 2);
    if (m_press->item.chip) {
        const QRectF before = TimelinePainter::carriedRect(m_pointer).adjusted(-8, -8, 8, 10);
        m_pointer = mapFromGlobal(globalPos);
        const QRectF after = TimelinePainter::carriedRect(m_pointer).adjusted(-8, -8, 8, 10);
        updateHover(globalPos);
        const QRectF readoutAfter = readoutRect(readoutText()).adjusted(-2, -2, 2, 2);
        m_carrier->update(before.united(after).united(readoutBefore).united(readoutAfter).toAlignedRect());
        return;
    }
    m_pointer = mapFromGlobal(globalPos);
    // The block follows the content under the pointer, also when the body has scrolled since.
    const QPoint offset = globalPos - m_press->globalPos + QPoint(0, scrollPosition() - m_press->scroll);
    const QRectF before = dragRect();
    m_drag = dragSpan(m_press->kind, m_dragStart, offset.x(), offset.y(), m_hourHeight, columnWidth(),
                      static_cast<int>(m_plan.days.size()));
    refreshDrag(before);
    const QRectF readoutAfter = readoutRect(readoutText()).adjusted(-2, -2, 2, 2);
    m_carrier->update(readoutBefore.united(readoutAfter).toAlignedRect());
}

// The text follows what letting go would do. A moved block over the undated column or the all-day
// row names that target, and one outside the columns has no text, since it would go back. An empty
// text also makes readoutRect empty, so nothing is drawn.
QString WeekGrid::readoutText() const
{
    if (m_create && m_create->active)
        return dragReadout(m_create->from(), m_create->to(), true);
    if (!m_press || !m_press->active)
        return {};
    if (m_press->item.chip)
        return m_hover ? dragReadout(m_hover->minute, m_hover->minute + m_hover->length, false) : QString();
    if (m_press->kind == DragKind::move) {
        if (const auto target = unscheduledAt(m_lastGlobal)) {
            if (target->day < 0)
                return QStringLiteral("Undated");
            return formatDate(m_plan.days[target->day].date, u"EEE") + QStringLiteral(", no time");
        }
    }
    if (!overColumns(m_lastGlobal))
        return {};
    return dragReadout(m_drag.from, m_drag.to, m_press->kind != DragKind::move);
}

QRectF WeekGrid::readoutRect(const QString& text) const
{
    if (text.isEmpty())
        return {};
    const double width = TimelinePainter::shared().textWidth(text, TimelineFace::dropHint) + 18;
    // Sits to the right of the pointer, or to its left where it would not fit. In a grid 700 px
    // wide with the pointer at 680 and a readout of 100, 694 + 100 is too far, so it starts at 680
    // - 14 - 100 = 566.
    double left = m_pointer.x() + kReadoutGap;
    if (left + width > this->width())
        left = m_pointer.x() - kReadoutGap - width;
    const double top = std::max(0.0, m_pointer.y() - kReadoutGap - kReadoutHeight);
    return {left, top, width, kReadoutHeight};
}

// Tells whether a block let go here would lose its time: day -1 stands for the undated column,
// another value for that day's cell in the all-day row. Such a drop is saved through m_edit, so
// without that callback there is no such target.
std::optional<WeekGrid::Unscheduled> WeekGrid::unscheduledAt(const QPoint& globalPos) const
{
    if (!m_edit)
        return std::nullopt;
    if (m_undated->isVisible() && m_undated->rect().contains(m_undated->mapFromGlobal(globalPos)))
        return Unscheduled{-1};
    const QPoint at = m_allDay->mapFromGlobal(globalPos);
    if (m_allDay->height() > 0 && m_allDay->rect().contains(at)) {
        const int day = dayAtX(at.x());
        if (day >= 0 && day < m_plan.days.size())
            return Unscheduled{day};
    }
    return std::nullopt;
}

// True over the hour columns alone, without the ruler. The right and bottom limits are exclusive,
// so neighbouring areas do not both claim a pixel.
bool WeekGrid::overColumns(const QPoint& globalPos) const
{
    const QWidget* viewport = m_body->viewport();
    const QPoint at = viewport->mapFromGlobal(globalPos);
    if (at.y() < 0 || at.y() >= viewport->height() || m_plan.days.isEmpty())
        return false;
    return at.x() >= columnLeft(0) && at.x() < columnLeft(int(m_plan.days.size()) - 1) + columnWidth();
}

// How deep the pointer is in a scroll zone: negative at the top, positive at the bottom, 0 for no
// scrolling. It runs from 1 at the inner edge to the full zone size at the outer one, which
// autoScroll turns into speed. It is also 0 at the end of the range, so the timer stops there.
int WeekGrid::edgeDepth() const
{
    if (!m_press || !m_press->active || !m_enteredBody)
        return 0;
    const QWidget* viewport = m_body->viewport();
    const QPoint at = viewport->mapFromGlobal(m_lastGlobal);
    const int h = viewport->height();
    // In a body lower than three zones, the two zones would leave too little room between them to
    // drop anything.
    if (!viewport->rect().contains(at) || h < 3 * edgeScrollZone)
        return 0;
    if (at.x() < columnLeft(0) || m_plan.days.isEmpty() ||
        at.x() >= columnLeft(int(m_plan.days.size()) - 1) + columnWidth())
        return 0;
    if (at.y() < edgeScrollZone)
        return scrollPosition() > 0 ? -(edgeScrollZone - at.y()) : 0;
    if (at.y() >= h - edgeScrollZone) {
        const bool more = scrollPosition() < m_body->verticalScrollBar()->maximum();
        return more ? at.y() - (h - edgeScrollZone) + 1 : 0;
    }
    return 0;
}

void WeekGrid::autoScroll()
{
    const int depth = edgeDepth();
    if (depth == 0) {
        m_autoScroll->stop();
        return;
    }
    // Steps can be fractions of a pixel while the scroll bar takes whole ones, so the rest is
    // carried over. Steps of 0.4 add up to 0.4, 0.8 and 1.2; the third scrolls by 1 px and leaves
    // 0.2.
    m_scrollCarry += edgeScrollStep(m_zoneTicks++, std::abs(depth));
    const int px = static_cast<int>(std::floor(m_scrollCarry));
    if (px == 0)
        return;
    m_scrollCarry -= px;
    setScrollPosition(scrollPosition() + (depth < 0 ? -px : px));
    followPointer(m_lastGlobal);
}

// Repaints the place the block left and the one it has now, so before must be taken prior to
// changing the span.
void WeekGrid::refreshDrag(const QRectF& before)
{
    const QRectF after = dragRect();
    m_body->viewport()->update(before.united(after).adjusted(-4, -4, 4, 4).toAlignedRect());
}

void WeekGrid::updateHover(const QPoint& globalPos)
{
    const QPoint at = m_body->viewport()->mapFromGlobal(globalPos);
    std::optional<Hover> hover;
    const int day = dayAtX(at.x());
    if (m_body->viewport()->rect().contains(at) && day >= 0) {
        const int minute = minuteAt(at.y(), scrollPosition(), 0, m_hourHeight);
        // The start is held back so that the whole task ends by midnight: with a length of 60, a
        // pointer at 23:30 gives a start of 1380, which is 23:00.
        hover = Hover{std::clamp(minute, 0, 1440 - m_dragLength), day, m_dragLength};
    }
    // Many moves stay within the same minute and day, and those need no repaint of the body.
    if (hover == m_hover)
        return;
    const QRectF before = hintRect();
    m_hover = hover;
    m_body->viewport()->update(before.united(hintRect()).adjusted(-3, -3, 3, 3).toAlignedRect());
}

// Ends a press. Without a drag it was a click and opens the item, unless a try to move it was
// refused, in which case the reason is shown. The position is copied out first, because resetting
// m_press destroys it.
void WeekGrid::releasePointer()
{
    m_longPress->stop();
    m_autoScroll->stop();
    if (!m_press)
        return;
    if (!m_press->active) {
        const ItemRef ref = m_press->item;
        const bool refused = m_press->refused;
        m_press.reset();
        if (refused && changesOff()) {
            QToolTip::showText(m_lastGlobal, m_changesOff, this);
        } else if (refused) {
            m_allDay->unsetCursor();
            Toast::show(this, viewOnlyText);
        } else {
            open(ref);
        }
        return;
    }
    if (m_press->item.chip)
        finishChipDrag();
    else
        finishBlockDrag();
}

// Drops the gesture without saving anything. The plan is not touched during a drag, so clearing
// the state is enough to show the item in its old place. It may be called with no press, as the
// press functions do before they start a new one.
void WeekGrid::cancelDrag()
{
    m_longPress->stop();
    m_autoScroll->stop();
    m_dragFade->stop();
    if (!m_press)
        return;
    const bool wasChip = m_press->item.chip;
    const bool wasActive = m_press->active;
    const QRectF before = wasActive && !wasChip ? dragRect() : QRectF();
    m_press.reset();
    m_hover.reset();
    m_carrier->hide();
    m_allDay->unsetCursor();
    m_allDay->update();
    if (wasActive)
        m_body->viewport()->update();
    Q_UNUSED(before);
}

// Decides what a dropped block means, in order: a time taken away, no change, a time that does not
// exist, or a move to save. The values it needs are read before m_press is reset, since the span,
// the lane and unscheduledAt depend on the press.
void WeekGrid::finishBlockDrag()
{
    const PlacedTask* item = itemAt(m_press->item);
    const DragSpan span = m_drag;
    const DragSpan start = m_dragStart;
    double laneLeft = 1;
    double laneWidth = columnWidth() - 2;
    // The lane goes into m_pending so that the waiting block stays as wide as it was dropped; the
    // blocks may be laid out anew before the save ends.
    for (const Block& block : blocks()) {
        if (block.day == m_press->item.day && block.index == m_press->item.index) {
            laneLeft = block.rect.left() - columnLeft(block.day);
            laneWidth = block.rect.width();
        }
    }
    std::optional<Todo> todo = item && item->todo ? std::optional<Todo>(*item->todo) : std::nullopt;
    // Let go above or below the body or beside the columns, the block goes back unchanged;
    // over the all-day row it keeps its day and loses its time, over the undated column its date.
    const bool inside = overColumns(m_lastGlobal);
    const std::optional<Unscheduled> unscheduled =
        m_press->kind == DragKind::move ? unscheduledAt(m_lastGlobal) : std::nullopt;
    m_press.reset();
    m_carrier->hide();
    m_body->viewport()->unsetCursor();
    if (todo && unscheduled) {
        m_body->viewport()->update();
        TodoChanges change;
        QString notice;
        // Both targets take the time away. The all-day row then sets the date of the cell, and the
        // undated column clears the date as well.
        change.clearDueTime = true;
        if (unscheduled->day >= 0) {
            change.dueDate = m_plan.days[unscheduled->day].date.date();
            notice = movedNotice(m_plan.days[unscheduled->day].date, false);
        } else {
            change.clearDueDate = true;
            notice = QStringLiteral("Moved to Undated");
        }
        _edit(*todo, std::move(change), std::move(notice), false);
        return;
    }
    if (!todo || span == start || !inside) {
        m_body->viewport()->update();
        return;
    }
    // The end may lie on the next day: minute 1500 is 60 minutes into the day after. The end is
    // what gets checked against the skipped hour because the deadline is the time that is saved.
    const int endMinute = static_cast<int>(std::lround(span.to));
    const QDate endDate = m_plan.days[span.day].date.date().addDays(endMinute / 1440);
    if (clocksSkip(endDate, endMinute % 1440)) {
        m_body->viewport()->update();
        Toast::show(this, skippedTimeNotice(endDate));
        return;
    }
    const DragResult result = dragResult(m_plan.days[span.day].date, span);
    commit(*todo, result.deadline, result.length, Pending{todo->id, span, laneLeft, laneWidth});
}

// Gives a chip or an undated card the time under the pointer. Task and hover are copied before
// cancelDrag clears the press and the hover. A drop outside the columns has no hover and changes
// nothing.
void WeekGrid::finishChipDrag()
{
    const PlacedTask* item = itemAt(m_press->item);
    std::optional<Todo> todo = item && item->todo ? std::optional<Todo>(*item->todo) : std::nullopt;
    const std::optional<Hover> hover = m_hover;
    cancelDrag();
    if (!todo || !hover)
        return;
    const Drop drop = dropAt(m_plan.days[hover->day].date, hover->minute, hover->length);
    const int endMinute = drop.start + drop.length;
    const QDate endDate = m_plan.days[hover->day].date.date().addDays(endMinute / 1440);
    if (clocksSkip(endDate, endMinute % 1440)) {
        Toast::show(this, skippedTimeNotice(endDate));
        return;
    }
    const DragSpan span{hover->day, static_cast<double>(drop.start), static_cast<double>(drop.start + drop.length)};
    commit(*todo, drop.deadline, drop.length, Pending{todo->id, span, 1, columnWidth() - 2});
}

// Marks the task as waiting before the callback runs. From then on the body draws it at the new
// place, and new presses are not movable until _reschedule clears the mark, so two saves of this
// kind do not overlap.
void WeekGrid::commit(const Todo& todo, const QDateTime& deadline, int minutes, const Pending& pending)
{
    if (!m_reschedule)
        return;
    m_pending = pending;
    m_body->viewport()->update();
    m_allDay->update();
    _reschedule(todo, deadline, minutes);
}

// Takes its arguments by value, because they have to live in the coroutine across the wait;
// references to the caller's locals would dangle. An exception is kept and handled afterwards, so
// success and failure both clear m_pending and both emit rescheduleFinished.
QCoro::Task<> WeekGrid::_reschedule(Todo todo, QDateTime deadline, int minutes)
{
    QPointer<WeekGrid> self(this);
    std::exception_ptr failure;
    const Todo before = todo;
    // The notice speaks of the start while the service takes the deadline: 15:00 with 90 minutes
    // gives 13:30.
    const QDateTime start = deadline.addSecs(-60 * std::int64_t(minutes));
    try {
        co_await m_reschedule(std::move(todo), std::move(deadline), minutes);
    } catch (...) {
        failure = std::current_exception();
    }
    // The grid may be destroyed during the wait. The QPointer is null then, and no member may be
    // used before this check.
    if (!self)
        co_return;
    m_pending.reset();
    m_body->viewport()->update();
    m_allDay->update();
    if (failure) {
        Toast::show(this, failureMessage(failure));
    } else if (m_edit) {
        // The task as it was before the move is kept for undo(). Only the latest change is held,
        // and without m_edit there is no way to restore it, so no Undo is offered.
        m_undo = before;
        Toast::show(this, movedNotice(start), QStringLiteral("Undo"), [self] {
            if (self)
                self->undo();
        });
    }
    Q_EMIT rescheduleFinished(!failure);
}

bool WeekGrid::canUndo() const
{
    return m_undo.has_value() && bool(m_edit);
}

// The stored task is taken out before the edit starts, so a second call while that runs finds
// nothing to undo. The toast is dismissed because its button would offer the same undo again.
void WeekGrid::undo()
{
    if (!m_undo || !m_edit)
        return;
    Todo before = *std::move(m_undo);
    m_undo.reset();
    Toast::dismissCurrent(this);
    TodoChanges change = restoreChanges(before);
    _edit(std::move(before), std::move(change), QString(), true);
}

// Saves changes that are not a new time span. With undoing set, success is silent and stores no
// new undo, so undoing does not lead to a chain of undos. Unlike commit it sets no m_pending, so
// the task is shown as the plan has it until a new plan arrives.
QCoro::Task<> WeekGrid::_edit(Todo todo, TodoChanges change, QString notice, bool undoing)
{
    QPointer<WeekGrid> self(this);
    std::exception_ptr failure;
    try {
        co_await m_edit(todo.id, std::move(change));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        Toast::show(this, failureMessage(failure));
    } else if (!undoing) {
        m_undo = std::move(todo);
        Toast::show(this, notice, QStringLiteral("Undo"), [self] {
            if (self)
                self->undo();
        });
    }
    Q_EMIT rescheduleFinished(!failure);
}

// Starts carrying a card from the undated column and tells the caller whether the carry began. A
// copy of the task goes into m_undatedItem, and the marker day lets the rest of the drag treat it
// as a chip. It begins at once, without a threshold or long press here.
bool WeekGrid::pressUndated(const Todo& todo, const QPoint& globalPos)
{
    cancelDrag();
    if (!todo.canEdit() || changesOff() || m_pending || !m_reschedule)
        return false;
    m_undatedItem = PlacedTask{todo, {}, {}, 0, 1};
    Press press;
    press.item = ItemRef{true, undatedDay, 0};
    press.id = todo.id;
    press.pos = mapFromGlobal(globalPos);
    press.globalPos = globalPos;
    press.movable = true;
    m_press = press;
    beginDrag();
    return m_press && m_press->active;
}

// Starts marking out a new task and returns true when it took the press. A false result leaves the
// press to pressBlock.
bool WeekGrid::pressEmpty(const QPoint& pos, const QPoint& globalPos)
{
    if (!m_onCreate || changesOff() || blockAt(pos) || m_pending)
        return false;
    const int day = dayAtX(pos.x());
    if (day < 0)
        return false;
    // Ends a leftover press first, so that a creation and an item press do not run side by side.
    cancelDrag();
    const int minute = std::clamp(minuteAt(pos.y(), scrollPosition(), 0, m_hourHeight), 0, 1440);
    m_create = Create{day, minute, minute, globalPos, false};
    return true;
}

void WeekGrid::moveCreate(const QPoint& globalPos)
{
    if (!m_create)
        return;
    if (!m_create->active) {
        // Until the pointer has moved this far, nothing is shown and letting go creates nothing,
        // so a plain click on empty space has no effect.
        if ((globalPos - m_create->globalPos).manhattanLength() < kDragThreshold)
            return;
        m_create->active = true;
        m_carrier->setGeometry(rect());
        m_carrier->raise();
        m_carrier->show();
    }
    const QRectF before = createRect();
    const QRectF readoutBefore = readoutRect(readoutText()).adjusted(-2, -2, 2, 2);
    m_pointer = mapFromGlobal(globalPos);
    const QPoint at = m_body->viewport()->mapFromGlobal(globalPos);
    // Held within the day the press began on; moving sideways does not change the column.
    m_create->current = std::clamp(minuteAt(at.y(), scrollPosition(), 0, m_hourHeight), 0, 1440);
    m_body->viewport()->update(before.united(createRect()).adjusted(-3, -3, 3, 3).toAlignedRect());
    m_carrier->update(readoutBefore.united(readoutRect(readoutText()).adjusted(-2, -2, 2, 2)).toAlignedRect());
}

// The state is copied and cleared before the callback, which may show other windows or change the
// plan. The callback takes an end and a length: a span from 10:00 to 11:30 is passed as 11:30 and
// 90. Spans shorter than minDragMinutes are dropped.
void WeekGrid::releaseCreate()
{
    const std::optional<Create> create = m_create;
    m_create.reset();
    m_carrier->hide();
    m_body->viewport()->update();
    if (!create || !create->active || create->to() - create->from() < minDragMinutes || !m_onCreate)
        return;
    m_onCreate(atMinute(m_plan.days[create->day].date, create->to()), create->to() - create->from());
}

void WeekGrid::createAt(const QPoint& pos)
{
    const int day = dayAtX(pos.x());
    if (!m_onCreate || changesOff() || day < 0)
        return;
    m_create.reset();
    // The start is held early enough for the default length to end by midnight. As in
    // releaseCreate, the callback gets the end of the span, not its start.
    const int start = std::clamp(minuteAt(pos.y(), scrollPosition(), 0, m_hourHeight), 0, 1440 - undatedEstimate);
    m_onCreate(atMinute(m_plan.days[day].date, start + undatedEstimate), undatedEstimate);
}

QRectF WeekGrid::createRect() const
{
    if (!m_create || !m_create->active)
        return {};
    // From 10:00 to 11:30 at 60 px per hour with a scroll of 480, the top is 600 - 480 = 120 and
    // the height 90.
    return {columnLeft(m_create->day) + 1, m_create->from() / 60.0 * m_hourHeight - scrollPosition(), columnWidth() - 2,
            (m_create->to() - m_create->from()) / 60.0 * m_hourHeight};
}

// Events and tasks part here: an event shows its popover, closing one that is still open, and a
// task goes to the owner's callback. A position without an item does nothing.
void WeekGrid::open(const ItemRef& ref)
{
    const PlacedTask* item = itemAt(ref);
    if (item && item->event) {
        if (m_popover)
            m_popover->close();
        m_popover = EventPopover::open(this, *item->event, menuAnchor(ref));
        return;
    }
    if (item && item->todo && m_onOpen)
        m_onOpen(*item->todo);
}

// Only events have a tooltip. The flag says which area the position belongs to, because chips and
// blocks are hit-tested in different widgets.
QString WeekGrid::tooltipAt(const QPoint& viewportPos, bool chip) const
{
    const std::optional<int> hit = chip ? chipAt(viewportPos) : blockAt(viewportPos);
    if (!hit)
        return {};
    const PlacedTask* item = chip ? itemAt(ItemRef{true, dayAtX(viewportPos.x()), *hit}) : [&] {
        const Block& block = blocks()[*hit];
        return itemAt(ItemRef{false, block.day, block.index});
    }();
    return item && item->event ? eventTooltip(*item->event) : QString();
}

// Returns null for an event or a missing item, and the callers then leave the input event
// unhandled. A press is cancelled first, so that no drag runs on behind the open menu, and the
// focus moves to the item the menu is about.
Menu* WeekGrid::showMenu(const ItemRef& ref, const QPoint& globalPos)
{
    const PlacedTask* item = itemAt(ref);
    if (!item || !item->todo)
        return nullptr;
    cancelDrag();
    m_focus = ref;
    m_allDay->update();
    m_body->viewport()->update();
    TaskMenuActions actions = menuActions();
    actions.open = [this](const Todo& todo) {
        if (m_onOpen)
            m_onOpen(todo);
    };
    return popupTaskMenu(this, *item->todo, globalPos, actions);
}

QPoint WeekGrid::menuAnchor(const ItemRef& ref) const
{
    if (ref.chip) {
        const QRectF r = chipRect(ref.day, ref.index);
        return m_allDay->mapToGlobal(QPoint(static_cast<int>(r.left()) + 8, static_cast<int>(r.bottom())));
    }
    const QRectF r = blockRect(ref.day, ref.index);
    // The middle of the block's visible part, so that the menu opens next to what it is about.
    const QWidget* viewport = m_body->viewport();
    const double top = std::max(r.top(), 0.0);
    const double bottom = std::min(r.bottom(), static_cast<double>(viewport->height()));
    // A block from -40 to 120 shows from 0 to 120, so the anchor is at 60. A block wholly out of
    // view has no visible part, and its top is moved to the nearer edge.
    const int y = static_cast<int>(bottom > top ? (top + bottom) / 2 : std::clamp(r.top(), 0.0, double(viewport->height())));
    return viewport->mapToGlobal(QPoint(static_cast<int>(r.left()) + 12, y));
}

// Sorts touches into pinch, scroll, drag and tap. The first finger presses a block or, on empty
// space, starts a scroll; a second finger turns it into a pinch; lifting the last one finishes a
// press. It returns true throughout, because Qt sends no further updates for a touch whose begin
// was not accepted.
bool WeekGrid::touch(QTouchEvent* event)
{
    QList<const QEventPoint*> down;
    for (const QEventPoint& point : event->points())
        if (point.state() != QEventPoint::Released)
            down.append(&point);
    const bool over = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;

    if (!over && down.size() >= 2) {
        // A second finger turns whatever the first began into a pinch; a drag is put back.
        if (m_press)
            cancelDrag();
        m_touchScroll.reset();
        m_pinching = true;
        const QPointF a = down[0]->position();
        const QPointF b = down[1]->position();
        const double distance = std::hypot(a.x() - b.x(), a.y() - b.y());
        // The zoom is measured from the start of the pinch and not from the last event, so
        // rounding does not build up. Fingers that were 100 px apart at 60 px per hour and are now
        // 150 apart ask for 90.
        if (!m_pinch)
            m_pinch = Pinch{distance, m_hourHeight};
        else if (distance >= kPinchMinDistance && m_pinch->distance >= kPinchMinDistance)
            zoomTo(m_pinch->hourHeight * distance / m_pinch->distance, (a.y() + b.y()) / 2);
        event->accept();
        return true;
    }
    // A lifted finger ends the pinch; a finger put down again starts a new one.
    m_pinch.reset();

    if (over) {
        // A cancelled touch puts a drag back, while a normal end completes it or counts as a tap.
        if (event->type() == QEvent::TouchCancel)
            cancelDrag();
        else if (m_press)
            releasePointer();
        m_touchScroll.reset();
        m_pinching = false;
        event->accept();
        return true;
    }
    if (m_pinching || down.isEmpty()) {
        // The finger left over from a pinch neither scrolls nor presses.
        event->accept();
        return true;
    }

    const QEventPoint& finger = *down.first();
    const QPoint pos = finger.position().toPoint();
    const QPoint global = finger.globalPosition().toPoint();
    if (event->type() == QEvent::TouchBegin) {
        pressBlock(pos, global);
        // Marks the press as coming from a finger, for which moving early means scrolling. A mouse
        // press that moves starts a drag instead.
        if (m_press)
            m_press->touch = true;
        else
            m_touchScroll = std::pair(scrollPosition(), finger.position().y());
    } else if (m_press && m_press->touch && !m_press->active &&
               (!m_press->movable || m_press->kind == DragKind::move) &&
               (global - m_press->globalPos).manhattanLength() >= kDragThreshold) {
        // A finger dragged across a block before the long press scrolls the body.
        m_touchScroll = std::pair(m_press->scroll, static_cast<double>(m_press->pos.y()));
        cancelDrag();
    } else if (m_press) {
        movePointer(global);
    }
    if (m_touchScroll)
        setScrollPosition(m_touchScroll->first + static_cast<int>(std::round(m_touchScroll->second - finger.position().y())));
    event->accept();
    return true;
}

// Lists the items in the order the arrow keys walk them, by time across all the days. Each day's
// chips are added before its blocks, and the stable sort keeps that order where two start
// together.
QList<WeekGrid::ItemRef> WeekGrid::focusOrder() const
{
    QList<ItemRef> order;
    for (int i = 0; i < m_plan.days.size(); ++i) {
        for (int j = 0; j < m_plan.days[i].allDay.size(); ++j)
            order.append({true, i, j});
        for (int j = 0; j < m_plan.days[i].timed.size(); ++j)
            order.append({false, i, j});
    }
    // By where each shows: an item running across midnight is walked on each of its days.
    const auto shownStart = [this](const ItemRef& ref) {
        // An item that began the day before counts from midnight of the day it is shown on, so its
        // second part is not sorted back to the first day. itemAt cannot be null here, as the
        // positions were just taken from the plan.
        return std::max(itemAt(ref)->window.start, m_plan.days[ref.day].date);
    };
    std::stable_sort(order.begin(), order.end(), [&shownStart](const ItemRef& a, const ItemRef& b) {
        return shownStart(a) < shownStart(b);
    });
    return order;
}

void WeekGrid::moveFocus(int delta)
{
    const QList<ItemRef> order = focusOrder();
    if (order.isEmpty())
        return;
    qsizetype at = m_focus ? order.indexOf(*m_focus) : -1;
    // Without a focused item the walk starts at the first one going forward and at the last one
    // going back. It stops at either end and does not wrap round.
    at = at < 0 ? (delta > 0 ? 0 : order.size() - 1) : std::clamp<qsizetype>(at + delta, 0, order.size() - 1);
    m_focus = order[at];
    // The widget that holds the item needs the keyboard focus as well, or its ring would not be
    // drawn.
    if (m_focus->chip)
        m_allDay->setFocus(Qt::TabFocusReason);
    else
        m_body->setFocus(Qt::TabFocusReason);
    ensureVisible(*m_focus);
    m_allDay->update();
    m_body->viewport()->update();
}

// Scrolls just far enough to show the item with a small margin, and not at all when it is already
// in view.
void WeekGrid::ensureVisible(const ItemRef& ref)
{
    if (ref.chip) {
        const QRectF r = chipRect(ref.day, ref.index);
        const int h = m_allDay->height() - 1;
        // A chip whose top is at -19 with the scroll at 30 gives 30 - 19 - 3 = 8, which puts the
        // chip 3 px below the row's top.
        if (r.top() < 3)
            setChipScroll(ref.day, chipScroll(ref.day) + static_cast<int>(std::floor(r.top())) - 3);
        else if (r.bottom() > h - 3)
            setChipScroll(ref.day, chipScroll(ref.day) + static_cast<int>(std::ceil(r.bottom())) - (h - 3));
        return;
    }
    const QRectF r = blockRect(ref.day, ref.index);
    const int h = m_body->viewport()->height();
    if (r.top() < 0)
        setScrollPosition(scrollPosition() + static_cast<int>(std::floor(r.top())) - 8);
    else if (r.bottom() > h)
        setScrollPosition(scrollPosition() + static_cast<int>(std::ceil(std::min(r.top(), r.bottom() - h))) + 8);
}

// Serves the all-day row and the body alike and returns true when the key was used; otherwise the
// widget passes it to its base class. Empty cases return false so that the key can still do
// something elsewhere.
bool WeekGrid::handleKey(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo)) {
        // Undo is held back during a press, since it would change the plan under the drag.
        if (!canUndo() || m_press)
            return false;
        undo();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        // One gesture ends per press of Escape, a creation before a drag. With neither, the key is
        // passed on, for instance to a surrounding dialog.
        if (m_create) {
            m_create.reset();
            m_carrier->hide();
            m_body->viewport()->update();
            return true;
        }
        if (m_press) {
            cancelDrag();
            return true;
        }
        return false;
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (focusOrder().isEmpty())
            return false;
        moveFocus(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (focusOrder().isEmpty())
            return false;
        moveFocus(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!m_focus)
            return false;
        open(*m_focus);
        return true;
    case Qt::Key_F10:
        if (!(event->modifiers() & Qt::ShiftModifier))
            return false;
        [[fallthrough]];
    case Qt::Key_Menu:
        // showMenu gives null for an event, which makes the result false and leaves the key
        // unhandled.
        return m_focus && showMenu(*m_focus, menuAnchor(*m_focus));
    default:
        return false;
    }
}

} // namespace orvel
