// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/immersive_screen.h"

#include "models/schedule/task_window.h"
#include "models/schedule/timeline_geometry.h"
#include "platform/date_format.h"
#include "providers/auth_provider.h"
#include "providers/todo_provider.h"
#include "providers/undo_queue.h"
#include "screens/page_stack.h"
#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "theme/tones.h"
#include "theme/typography.h"
#include "ui/bottom_sheet.h"
#include "widgets/timeline_menu.h"
#include "widgets/timeline_paint.h"
#include "widgets/timeline_undated.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// Shows one day or a week as a time grid with a banner for what runs now, day heads, an all-day
// row and floating controls that hide themselves. rebuild() turns the store's visible tasks and
// events into m_plan, m_bounds and m_blockStates for the moment in m_now, and place() then settles
// the scroll offset and the control bar. The nested widgets keep no copy of this data: they read
// the screen's fields when they paint or look for what was clicked. Input changes the anchor,
// span, offset, hour height or m_following, and then goes through rebuild() or place(), or
// repaints the grid directly. While m_following is set, place() derives the offset from the now
// line, so manual scrolling has to clear it.
constexpr int kClockMs = 20'000;
constexpr int kHideMs = 3'000;
constexpr int kHeadHeight = 40;
constexpr int kPillHeight = 30;
constexpr int kPillGap = 4;
constexpr int kBarPadding = 6;
// Pixels the pointer must travel before a press on the grid counts as a drag; a shorter movement
// stays a click.
constexpr int kDragThreshold = 4;

QFont pillFont()
{
    return appFont(12.5, 600);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// What runs now: the dark banner with the NOW badge.

class ImmersiveScreen::Banner : public QWidget {
public:
    explicit Banner(ImmersiveScreen* screen)
        : QWidget(screen)
        , m_screen(screen)
    {
        setFixedHeight(72);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        // The optional is dereferenced below, so a paint without a running item has to end here.
        // rebuild() also hides the banner in that case.
        const auto& item = m_screen->m_plan.now;
        if (!item)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The card leaves the lowest 8 of the 72 px unpainted as a gap above the heads, so it is
        // 64 px high and the badge spans y 22 to 42.
        const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(tone::nightCard));
        p.drawRoundedRect(card, 13, 13);

        QFont badge = appFont(10, 800);
        badge.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        const QRectF pill(card.left() + 14, card.center().y() - 10, 46, 20);
        p.setBrush(QColor::fromRgba(tone::rose));
        p.drawRoundedRect(pill, 10, 10);
        p.setFont(badge);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, QStringLiteral("NOW"));

        // The text starts 14 + 46 + 14 = 74 px from the card's left edge. On a 500 px banner that
        // leaves 500 - 14 - 74 = 412 px; the floor of 10 keeps the width positive on a very narrow
        // one.
        const double left = pill.right() + 14;
        const double width = std::max(10.0, card.right() - 14 - left);
        const QFont title = appFont(14.5, 700);
        p.setFont(title);
        p.drawText(QRectF(left, card.top() + 10, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(title).elidedText(withoutBidiControls(itemTitle(*item)), Qt::ElideRight, width));
        const QFont detail = appFont(12);
        p.setFont(detail);
        p.setPen(QColor::fromRgba(tone::nightText));
        p.drawText(QRectF(left, card.top() + 33, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   immersiveBannerDetail(*item, m_screen->m_plan.alsoNow, m_screen->m_now));
    }

private:
    ImmersiveScreen* m_screen;
};

// ---------------------------------------------------------------------------------------------
// One head per shown day.

class ImmersiveScreen::Heads : public QWidget {
public:
    explicit Heads(ImmersiveScreen* screen)
        : QWidget(screen)
        , m_screen(screen)
    {
        setFixedHeight(kHeadHeight);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const AppPalette palette = PaletteContext::current();
        QPainter p(this);
        p.fillRect(rect(), palette.surface);
        const WeekPlan& plan = m_screen->m_plan;
        const int ruler = m_screen->rulerWidth();
        // At least one column, so that an empty plan does not divide by zero.
        const qsizetype n = std::max<qsizetype>(1, plan.days.size());
        // The same division as in the all-day row and the grid, which keeps the three aligned: 760
        // px with a 60 px ruler and 7 days gives columns of 100 px.
        const double w = (width() - ruler) / static_cast<double>(n);
        const bool single = plan.days.size() == 1;
        QFont font = appFont(single ? 14 : 11.5, 700);
        p.setFont(font);
        for (int i = 0; i < plan.days.size(); ++i) {
            const QRectF cell(ruler + i * w, 0, w, kHeadHeight);
            // Compared with the screen's m_now, not the system date, so a clock given to
            // setClock() also decides which head is marked.
            const bool today = plan.days[i].date.date() == m_screen->m_now.date();
            if (today)
                p.fillRect(cell, QColor::fromRgba(tone::paleTeal));
            p.setPen(today ? QColor::fromRgba(tone::darkTeal) : palette.muted);
            p.drawText(cell, Qt::AlignCenter, formatDate(plan.days[i].date, single ? u"EEEE d MMMM" : u"EEE d"));
        }
        p.fillRect(QRectF(0, height() - 1, width(), 1), palette.border);
    }

private:
    ImmersiveScreen* m_screen;
};

// ---------------------------------------------------------------------------------------------
// The all-day row; a click on a chip opens the task's editor.

class ImmersiveScreen::AllDay : public QWidget {
public:
    explicit AllDay(ImmersiveScreen* screen)
        : QWidget(screen)
        , m_screen(screen)
    {
    }

    // Called by rebuild() once the plan is new. A changed height makes the layout give the grid
    // more or less room, and the grid's resize then runs place() again.
    void refresh()
    {
        setFixedHeight(allDayHeight(m_screen->m_plan));
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const AppPalette palette = PaletteContext::current();
        QPainter p(this);
        p.fillRect(rect(), palette.surface);
        TimelinePainter& tp = TimelinePainter::shared();
        const int ruler = m_screen->rulerWidth();
        tp.paintAllDayCorner(p, QRectF(0, 0, ruler, height()), isWideRuler(ruler), palette);
        const WeekPlan& plan = m_screen->m_plan;
        const double w = columnWidth();
        const QDateTime& now = m_screen->m_now;
        for (int i = 0; i < plan.days.size(); ++i) {
            const double left = ruler + i * w;
            // The first pixel of a column is its divider, which is why the clip below starts at
            // left + 1.
            p.fillRect(QRectF(left, 0, 1, height()), palette.border);
            const QList<PlacedTask>& items = plan.days[i].allDay;
            // A clip costs every glyph under it: only a cell whose chips overflow it gets one.
            const bool overflows =
                !items.isEmpty() && allDayChipRect(left, w, static_cast<int>(items.size() - 1)).bottom() > height() - 1;
            // Saved and restored per day, so that one column's clip does not cut off the chips of
            // the next.
            p.save();
            if (overflows)
                p.setClipRect(QRectF(left + 1, 0, w - 1, height() - 1));
            for (int j = 0; j < items.size(); ++j) {
                const PlacedTask& item = items[j];
                // The start counts and the deadline does not: an item from 9:00 to 10:00 runs at
                // 9:00 but no longer at 10:00.
                const bool runsNow = item.window.start <= now && now < item.window.deadline;
                p.setOpacity(fadedBySearch(m_screen->m_matches, item) ? searchFadeOpacity : 1.0);
                tp.paintChip(p, allDayChipRect(left, w, j), item, allDayCompact(w), runsNow, now, palette);
            }
            p.setOpacity(1.0);
            p.restore();
        }
        // Drawn after the chips so that the bottom border stays on top of them.
        p.fillRect(QRectF(0, height() - 1, width(), 1), palette.border);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (const PlacedTask* item = chipAt(event->position()); item && item->todo) {
            m_screen->open(*item->todo);
            return;
        }
        m_screen->_wake();
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        const PlacedTask* item = chipAt(event->pos());
        // Only an item that carries a task has a menu. Ignoring the event lets it travel on to the
        // parent widget.
        if (!item || !item->todo) {
            event->ignore();
            return;
        }
        m_screen->showMenu(*item->todo, event->globalPos());
        event->accept();
    }

private:
    // Finds the day from x first and then tests that day's chips with the rectangles used for
    // painting, so hits follow what is drawn. The pointer it returns refers into m_plan and is
    // good only until the next rebuild().
    [[nodiscard]] const PlacedTask* chipAt(const QPointF& pos) const
    {
        const WeekPlan& plan = m_screen->m_plan;
        const double w = columnWidth();
        // floor() matters left of the first column: with a 60 px ruler and 100 px columns, x = 30
        // gives -1 and is rejected, where plain truncation would give day 0. x = 175 gives day 1.
        const int day = static_cast<int>(std::floor((pos.x() - m_screen->rulerWidth()) / w));
        if (day < 0 || day >= plan.days.size())
            return nullptr;
        const QList<PlacedTask>& items = plan.days[day].allDay;
        // Chips are widened by 2 px on each side to be easier to hit; where two widened chips
        // meet, the earlier one wins.
        for (int j = 0; j < items.size(); ++j)
            if (allDayChipRect(m_screen->rulerWidth() + day * w, w, j).adjusted(-2, -2, 2, 2).contains(pos))
                return &items[j];
        return nullptr;
    }

    [[nodiscard]] double columnWidth() const
    {
        const qsizetype n = std::max<qsizetype>(1, m_screen->m_plan.days.size());
        return (width() - m_screen->rulerWidth()) / static_cast<double>(n);
    }

    ImmersiveScreen* m_screen;
};

// ---------------------------------------------------------------------------------------------
// The control bar: pills that wrap onto more rows on a narrow screen.

class ImmersiveScreen::Controls : public QWidget {
public:
    enum class Pill { previous, next, day, week, zoomOut, zoomIn, now, undated, leave };

    // The parent is the grid, over which the bar floats, while the state it shows and changes
    // belongs to the screen.
    explicit Controls(ImmersiveScreen* screen, QWidget* parent)
        : QWidget(parent)
        , m_screen(screen)
        , m_fade(new QVariantAnimation(this))
    {
        setCursor(Qt::PointingHandCursor);
        m_fade->setDuration(180);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_opacity = value.toDouble();
            update();
        });
    }

    // Mouse events pass through from the moment hiding begins, not when the fade ends, so a click
    // on a fading bar already reaches the grid beneath.
    void setShown(bool shown, bool animate)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
        m_fade->stop();
        if (!animate) {
            m_opacity = shown ? 1.0 : 0.0;
            update();
            return;
        }
        // Starts from the current opacity: a bar woken at 0.4 while fading out goes from 0.4 to 1
        // without a jump.
        m_fade->setStartValue(m_opacity);
        m_fade->setEndValue(shown ? 1.0 : 0.0);
        m_fade->start();
    }

    // The order here is the order on screen. The undated pill comes and goes with the plan, so
    // relayout() has to run after each new plan; rebuild() sees to that through place().
    [[nodiscard]] QList<Pill> pills() const
    {
        QList<Pill> list{Pill::previous, Pill::next, Pill::day, Pill::week, Pill::zoomOut, Pill::zoomIn, Pill::now};
        if (!m_screen->m_plan.undated.isEmpty())
            list.append(Pill::undated);
        list.append(Pill::leave);
        return list;
    }

    // Text of a pill; one without text is drawn as an icon. relayout() takes its width,
    // paintEvent() its drawing and labels() its name from that distinction, so a new pill needs
    // either a case here or one in both icon() and tooltip().
    [[nodiscard]] QString label(Pill pill) const
    {
        switch (pill) {
        case Pill::day: return QStringLiteral("Day");
        case Pill::week: return QStringLiteral("Week");
        case Pill::now: return QStringLiteral("Now");
        case Pill::undated:
            return QStringLiteral("Undated ") + QString::number(m_screen->m_plan.undated.size());
        case Pill::leave: return QStringLiteral("Leave");
        default: return {};
        }
    }

    [[nodiscard]] static QString icon(Pill pill)
    {
        switch (pill) {
        case Pill::previous: return QStringLiteral("chevron_left");
        case Pill::next: return QStringLiteral("chevron_right");
        case Pill::zoomOut: return QStringLiteral("remove");
        case Pill::zoomIn: return QStringLiteral("add");
        default: return {};
        }
    }

    [[nodiscard]] static QString tooltip(Pill pill)
    {
        switch (pill) {
        case Pill::previous: return QStringLiteral("Previous");
        case Pill::next: return QStringLiteral("Next");
        case Pill::zoomOut: return QStringLiteral("Shorter hours");
        case Pill::zoomIn: return QStringLiteral("Taller hours");
        default: return {};
        }
    }

    // Exactly one of day and week is lit, as both read m_dayMode. The now pill is lit
    // independently of them while the grid follows the now line.
    [[nodiscard]] bool selected(Pill pill) const
    {
        return (pill == Pill::day && m_screen->m_dayMode) || (pill == Pill::week && !m_screen->m_dayMode) ||
               (pill == Pill::now && m_screen->m_following);
    }

    // Lays the pills out within maxWidth and sizes the bar to fit them.
    void relayout(int maxWidth)
    {
        m_rects.clear();
        const QFontMetricsF metrics(pillFont());
        double x = kBarPadding;
        double y = kBarPadding;
        double widest = 0;
        for (Pill pill : pills()) {
            const QString text = label(pill);
            const double w = text.isEmpty() ? 18 + 14 : metrics.horizontalAdvance(text) + 22;
            // The first pill of a row stays there even when it is wider than maxWidth; wrapping it
            // would only leave an empty row.
            if (x > kBarPadding && x + w + kBarPadding > maxWidth) {
                x = kBarPadding;
                y += kPillHeight + kPillGap;
            }
            m_rects.append({pill, QRectF(x, y, w, kPillHeight)});
            x += w + kPillGap;
            // x already stands past the gap after this pill, so the gap comes off and the right
            // padding goes on.
            widest = std::max(widest, x - kPillGap + kBarPadding);
        }
        resize(static_cast<int>(std::ceil(widest)), static_cast<int>(y + kPillHeight + kBarPadding));
        update();
    }

    // Icon pills are listed by their tooltip, as they have no text of their own.
    [[nodiscard]] QStringList labels() const
    {
        QStringList out;
        for (Pill pill : pills())
            out << (label(pill).isEmpty() ? tooltip(pill) : label(pill));
        return out;
    }

    // The place given by the last relayout(), in the bar's coordinates; nothing for a pill not
    // shown then, such as the undated one when no task lacks a date.
    [[nodiscard]] std::optional<QRectF> rectOf(Pill pill) const
    {
        for (const auto& [p, r] : m_rects)
            if (p == pill)
                return r;
        return std::nullopt;
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        if (m_opacity <= 0.0)
            return;
        QPainter p(this);
        p.setOpacity(m_opacity);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // fromRgba() keeps the alpha byte, so the grid shows faintly through the bar.
        p.setBrush(QColor::fromRgba(0xEB0F1222));
        // One row is 42 px high and gets fully round ends of 21 px. With two rows, 76 px high, the
        // radius stays 21 and does not grow to 38.
        const double radius = std::min(height() / 2.0, kPillHeight / 2.0 + kBarPadding);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
        p.setFont(pillFont());
        for (const auto& [pill, r] : m_rects) {
            const bool on = selected(pill);
            QColor fill = withAlpha(Qt::white, 0.09);
            if (on)
                fill = QColor::fromRgba(tone::teal);
            else if (pill == Pill::leave)
                fill = withAlpha(QColor::fromRgba(tone::rose), 0.24);
            p.setBrush(fill);
            p.setPen(QPen(withAlpha(Qt::white, 0.16), 1));
            // The half-pixel inset puts the 1 px outline on whole pixels and keeps it inside the
            // pill.
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kPillHeight / 2.0, kPillHeight / 2.0);
            const QColor ink = on ? QColor::fromRgba(tone::inkOnTeal) : QColor(Qt::white);
            const QString text = label(pill);
            if (text.isEmpty()) {
                paintIcon(p, QRectF(r.center().x() - 9, r.center().y() - 9, 18, 18), icon(pill), ink);
            } else {
                p.setPen(ink);
                p.drawText(r, Qt::AlignCenter, text);
            }
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        for (const auto& [pill, r] : m_rects) {
            if (r.contains(event->position())) {
                // The loop must end right after this call: an action can lead to relayout(), which
                // clears m_rects while the loop still refers into it.
                trigger(pill);
                return;
            }
        }
    }

    bool event(QEvent* event) override
    {
        // The text is set before the base class handles the event, because that is what shows the
        // tooltip.
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            for (const auto& [pill, r] : m_rects)
                if (r.contains(help->pos()))
                    setToolTip(plainToolTip(tooltip(pill)));
        }
        return QWidget::event(event);
    }

private:
    void trigger(Pill pill)
    {
        ImmersiveScreen* s = m_screen;
        // The zoom pills have no pointer position over the hours to zoom around, so they keep the
        // hour at the middle of the grid in place.
        const double middle = s->m_grid ? s->gridArea()->height() / 2.0 : 0;
        switch (pill) {
        case Pill::previous: s->_step(-1); break;
        case Pill::next: s->_step(1); break;
        case Pill::day: s->_setSpan(true); break;
        case Pill::week: s->_setSpan(false); break;
        // Dividing and multiplying by the same step means one press of each returns to the earlier
        // height, unless a limit was hit between.
        case Pill::zoomOut: s->_zoom(s->m_hourHeight / zoomStep, middle); break;
        case Pill::zoomIn: s->_zoom(s->m_hourHeight * zoomStep, middle); break;
        case Pill::now: s->followNow(); break;
        case Pill::undated: s->openUndated(); break;
        case Pill::leave: s->leave(); break;
        }
    }

    ImmersiveScreen* m_screen;
    QVariantAnimation* m_fade;
    double m_opacity = 1.0;
    QList<std::pair<Pill, QRectF>> m_rects;
};

// ---------------------------------------------------------------------------------------------
// The time grid between the bounds, scrolled by the offset, with the controls floating over it.

class ImmersiveScreen::Grid : public QWidget {
public:
    explicit Grid(ImmersiveScreen* screen)
        : QWidget(screen)
        , m_screen(screen)
    {
        // Qt then does not clear the widget before painting, so paintEvent() must cover the whole
        // exposed area itself; its first fill does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_AcceptTouchEvents, false);
    }

    [[nodiscard]] double columnWidth() const
    {
        const qsizetype n = std::max<qsizetype>(1, m_screen->m_plan.days.size());
        // At least 1 px, so that block placement still gets a positive width when the window is
        // narrower than the ruler.
        return std::max(1.0, (width() - m_screen->rulerWidth()) / static_cast<double>(n));
    }

    // Block rects of the shown items, in widget coordinates.
    [[nodiscard]] QList<std::pair<const PlacedTask*, BlockPlacement>> blocks() const
    {
        QList<std::pair<const PlacedTask*, BlockPlacement>> out;
        const ImmersiveScreen& s = *m_screen;
        const double w = columnWidth();
        // The pixels above the visible top, counted in the coordinates of blockGeometry(). With
        // the grid starting at 8, 60 px hours and an offset of 90 this is 480 + 90 = 570, so a
        // block with a top of 600 is drawn at y 30.
        const double shift = s.m_bounds.startHour * s.m_hourHeight + s.m_offset;
        for (int i = 0; i < s.m_plan.days.size(); ++i) {
            const DayPlan& day = s.m_plan.days[i];
            const double left = s.rulerWidth() + i * w;
            for (const PlacedTask& item : day.timed) {
                BlockGeometry g = blockGeometry(day, item, s.m_hourHeight);
                g.top -= shift;
                BlockPlacement pl = blockPlacement(item.lane, item.lanes, w, g);
                // The placement is relative to its day's column until the column's own left edge
                // is added here.
                pl.left += left;
                out.append({&item, pl});
            }
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const AppPalette palette = PaletteContext::current();
        const ImmersiveScreen& s = *m_screen;
        QPainter p(this);
        const QRectF exposed = event->rect();
        p.fillRect(exposed, palette.background);
        TimelinePainter& tp = TimelinePainter::shared();
        const int ruler = s.rulerWidth();
        const int hours = s.m_bounds.endHour - s.m_bounds.startHour;
        // Where the first hour lies in the widget: zero when unscrolled, negative once the grid is
        // scrolled down.
        const double top = -s.m_offset;
        tp.paintHourRuler(p, top, s.m_hourHeight, ruler, s.m_bounds.startHour, s.m_bounds.endHour, exposed, palette);
        const double w = columnWidth();
        const double bottom = top + hours * s.m_hourHeight;
        for (int i = 0; i < s.m_plan.days.size(); ++i) {
            const double left = ruler + i * w;
            // The divider covers just the part of the grid below the widget's top edge: with top
            // at -90 and 600 px of hours it runs from 0 to 510.
            p.fillRect(QRectF(left, std::max(0.0, top), 1, std::max(0.0, bottom - std::max(0.0, top))), palette.border);
            tp.paintHourLines(p, left + 1, left + w, top, s.m_hourHeight, hours, exposed, palette);
        }
        const QList<std::pair<const PlacedTask*, BlockPlacement>> all = blocks();
        for (qsizetype k = 0; k < all.size(); ++k) {
            const auto& [item, pl] = all[k];
            const QRectF r(pl.left, pl.top, pl.width, pl.height);
            // Blocks outside the exposed area are skipped, but k still advances and so keeps in
            // step with m_blockStates.
            if (!r.intersects(exposed))
                continue;
            BlockLook look;
            // Worked out with the plan: they change only with now.
            if (k < s.m_blockStates.size()) {
                look.runsNow = s.m_blockStates[k].runsNow;
                look.late = s.m_blockStates[k].late;
            } else {
                look.runsNow = item->window.contains(s.m_now);
            }
            look.showTimes = pl.showTimes;
            look.titleLines = pl.titleLines;
            p.setOpacity(fadedBySearch(s.m_matches, *item) ? searchFadeOpacity : 1.0);
            tp.paintBlock(p, r, *item, look, s.m_now, palette);
        }
        // Reset before the now line, which would otherwise take on the faded opacity of the last
        // block. The line comes last so that it lies over the blocks.
        p.setOpacity(1.0);
        if (const auto y = s._nowY())
            tp.paintNowLine(p, ruler, width(), *y - s.m_offset - 1);
    }

    // A new height changes both the valid range of the offset and the spot for the controls, and
    // place() settles both.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_screen->place();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The offset at the press is remembered as well: the drag is measured from this start
        // rather than summed up from single moves.
        m_pressY = event->position().y();
        m_startOffset = m_screen->m_offset;
        m_pressed = true;
        m_moved = false;
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressed)
            return;
        const double dy = event->position().y() - m_pressY;
        // Until the threshold is passed nothing scrolls, so a slightly shaky click still opens its
        // block on release. Afterwards m_moved keeps the drag going even if the pointer returns to
        // its start.
        if (!m_moved && std::abs(dy) < kDragThreshold)
            return;
        if (!m_moved) {
            m_moved = true;
            m_screen->_wake();
            setCursor(Qt::ClosedHandCursor);
        }
        // Without this the next place() would pull the grid back to the now line.
        m_screen->m_following = false;
        // Dragging down shows earlier hours: from an offset of 200, a drag of 50 px gives 150. The
        // clamp holds the result within the grid.
        m_screen->m_offset = clampOffset(m_startOffset - dy, height(), m_screen->gridHeight());
        // The now pill loses its highlight as soon as following stops.
        m_screen->m_controls->update();
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !m_pressed)
            return;
        m_pressed = false;
        unsetCursor();
        // The release that ends a drag must not open the block that happens to lie under the
        // pointer.
        if (m_moved)
            return;
        if (const PlacedTask* item = blockAt(event->position()); item && item->todo) {
            m_screen->open(*item->todo);
            return;
        }
        m_screen->_wake();
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        const PlacedTask* item = blockAt(event->pos());
        if (m_moved || !item || !item->todo) {
            event->ignore();
            return;
        }
        m_screen->showMenu(*item->todo, event->globalPos());
        event->accept();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        m_screen->_wake();
        const int delta = event->angleDelta().y();
        // Over the hour ruler, or with Ctrl held, the wheel changes the hour height around the
        // pointer. Elsewhere it scrolls.
        if (event->position().x() < m_screen->rulerWidth() || (event->modifiers() & Qt::ControlModifier)) {
            if (delta != 0)
                m_screen->_zoom(m_screen->m_hourHeight * (delta > 0 ? wheelZoomStep : 1.0 / wheelZoomStep),
                                event->position().y());
        } else {
            // Devices that report pixels are followed exactly. Otherwise a wheel notch, 120 units
            // in Qt, scrolls 60 px, so a delta of 240 scrolls 120 px.
            const double pixels = !event->pixelDelta().isNull() ? event->pixelDelta().y() : delta / 120.0 * 60.0;
            m_screen->m_following = false;
            m_screen->m_offset = clampOffset(m_screen->m_offset - pixels, height(), m_screen->gridHeight());
            m_screen->m_controls->update();
            update();
        }
        event->accept();
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::NativeGesture) {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::BeginNativeGesture)
                m_screen->_wake();
            // A pinch reports a relative change: a value of 0.1 makes the hours 10 percent taller.
            // Following is cleared first so that the hour under the fingers, not the now line,
            // stays in place.
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                m_screen->m_following = false;
                m_screen->_zoom(m_screen->m_hourHeight * (1.0 + gesture->value()), gesture->position().y());
            }
            return true;
        }
        return QWidget::event(event);
    }

private:
    // The block drawn at pos, the topmost where lanes overlap.
    [[nodiscard]] const PlacedTask* blockAt(const QPointF& pos) const
    {
        const auto all = blocks();
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            const BlockPlacement& pl = all[i].second;
            if (QRectF(pl.left, pl.top, pl.width, pl.height).contains(pos))
                return all[i].first;
        }
        return nullptr;
    }

    ImmersiveScreen* m_screen;
    double m_pressY = 0;
    double m_startOffset = 0;
    bool m_pressed = false;
    bool m_moved = false;
};

// ---------------------------------------------------------------------------------------------

ImmersiveScreen::ImmersiveScreen(AppContext app, bool dayMode, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_dayMode(dayMode)
    , m_clockTimer(new QTimer(this))
    , m_hideTimer(new QTimer(this))
    , m_banner(new Banner(this))
    , m_heads(new Heads(this))
    , m_allDay(new AllDay(this))
    , m_grid(new Grid(this))
    , m_controls(new Controls(this, m_grid))
{
    // The shortcuts in keyPressEvent() need the keyboard focus, which showEvent() requests.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(0);
    column->addWidget(m_banner);
    column->addWidget(m_heads);
    column->addWidget(m_allDay);
    // The grid alone stretches, so it takes whatever height the banner, heads and all-day row
    // leave over.
    column->addWidget(m_grid, 1);

    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kHideMs);
    connect(m_hideTimer, &QTimer::timeout, this, [this] { setControlsVisible(false); });
    m_clockTimer->setInterval(kClockMs);
    // Ticks while hidden are skipped; showEvent() rebuilds when the screen comes back, so nothing
    // stale is shown.
    connect(m_clockTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            rebuild();
    });
    // Task changes, loads and filter changes in the store reach the screen through this one
    // signal.
    if (m_app.todos)
        connect(m_app.todos, &TodoProvider::changed, this, &ImmersiveScreen::rebuild);
    // The weekend setting is read from the account on each rebuild(), so a change there has to
    // trigger one.
    if (m_app.auth)
        connect(m_app.auth, &AuthProvider::changed, this, &ImmersiveScreen::rebuild);
    // The banner and the control bar paint with fixed tones and are not asked to repaint.
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, [this] {
        update();
        m_heads->update();
        m_allDay->update();
        m_grid->update();
    });

    // The anchor is derived from m_now and the plan from the anchor, so these lines must keep
    // their order.
    m_now = now();
    m_anchor = _startFor(m_now);
    m_clockTimer->start();
    rebuild();
    _wake();
}

ImmersiveScreen::~ImmersiveScreen()
{
    // Leaving gives the window back as it was.
    if (m_madeFullScreen && window() && window()->isFullScreen())
        window()->showNormal();
}

// Moves the screen to the day or week of the new clock's present, dropping any period stepped to
// before.
void ImmersiveScreen::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_now = now();
    m_anchor = _startFor(m_now);
    rebuild();
}

// Asks the clock afresh. Painting uses m_now instead, the moment stored by the last rebuild(), so
// that the widgets agree with each other and with the plan.
QDateTime ImmersiveScreen::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

int ImmersiveScreen::weekStartsOn() const
{
    return weekStartsOnOf(m_app.auth);
}

QDateTime ImmersiveScreen::_startFor(const QDateTime& date) const
{
    return planStartFor(date, m_dayMode, weekStartsOn());
}

// Decided by the width of the whole window, not of this page, and shared by the heads, the all-day
// row and the grid so that their columns line up.
int ImmersiveScreen::rulerWidth() const
{
    const QWidget* top = window();
    return rulerWidthFor(top ? top->width() : width());
}

// Height of all hours, seen or not: 8 to 18 at 60 px is 600. It depends on m_bounds and
// m_hourHeight, so read it again after changing either.
double ImmersiveScreen::gridHeight() const
{
    return (m_bounds.endHour - m_bounds.startHour) * m_hourHeight;
}

// Measured from the top of the grid's content, before scrolling; painting subtracts m_offset.
// Callers must cope with no value, in which case no line is drawn and place() does not follow.
std::optional<double> ImmersiveScreen::_nowY() const
{
    return immersiveNowY(m_anchor, m_dayMode ? 1 : 7, m_now, m_bounds, m_hourHeight);
}

QWidget* ImmersiveScreen::gridArea() const
{
    return m_grid;
}

QWidget* ImmersiveScreen::controlBar() const
{
    return m_controls;
}

// In the grid's coordinates, and possibly outside its visible part when scrolled away. All-day and
// undated tasks have no block and give an empty rectangle.
QRectF ImmersiveScreen::blockRectOf(std::int64_t taskId) const
{
    for (const auto& [item, pl] : m_grid->blocks())
        if (item->todo && item->todo->id == taskId)
            return {pl.left, pl.top, pl.width, pl.height};
    return {};
}

QStringList ImmersiveScreen::pillLabels() const
{
    return m_controls->labels();
}

// Recomputes what the widgets show from the store, the account's settings and the clock. The steps
// build on each other: the plan needs m_now, the bounds need the plan, and place() needs the
// bounds. It is run on each clock tick while visible, so it must leave the scroll position alone
// unless the grid follows the now line.
void ImmersiveScreen::rebuild()
{
    m_now = now();
    const bool showWeekend = showWeekendOf(m_app.auth);
    QList<Todo> todos;
    QList<CalendarEvent> events;
    // Without a store the plan is built from empty lists and the screen still works.
    if (m_app.todos) {
        todos = m_app.todos->visibleTodos();
        events = m_app.todos->events();
    }
    m_plan = buildWeek(todos, m_anchor, events, m_now, m_dayMode ? 1 : 7, showWeekend);
    m_bounds = gridBounds(m_plan);
    // Filled in the order in which Grid::blocks() walks the plan. An item without a task cannot be
    // late, and the check for one guards the dereference.
    m_blockStates.clear();
    for (const DayPlan& day : m_plan.days)
        for (const PlacedTask& item : day.timed)
            m_blockStates.append({item.window.contains(m_now), item.todo && isLate(*item.todo, m_now)});
    m_banner->setVisible(m_plan.now.has_value());
    m_allDay->refresh();
    // Also repaints the grid, which is why just the banner and the heads are updated after it.
    place();
    m_banner->update();
    m_heads->update();
}

// Runs after a change of size, plan or hour height. It follows the now line if asked to and if
// there is one; otherwise it keeps the offset and clamps it, as the grid may have become shorter
// than the old position.
void ImmersiveScreen::place()
{
    const double area = m_grid->height();
    const auto y = _nowY();
    if (m_following && y)
        m_offset = followOffset(*y, area, gridHeight());
    else
        m_offset = clampOffset(m_offset, area, gridHeight());
    // Leaves 10 px on either side, but lays out for at least 120 px however narrow the grid is.
    m_controls->relayout(std::max(120, m_grid->width() - 20));
    // Needs the size that relayout() has just set. A 400 by 42 bar on an 800 by 600 grid goes to x
    // 200, y 548, which is 10 px above the bottom.
    m_controls->move((m_grid->width() - m_controls->width()) / 2, m_grid->height() - 10 - m_controls->height());
    m_controls->raise();
    m_grid->update();
}

// Restarts the three seconds before the controls hide. Controls already shown are left as they
// are, so repeated input does not restart their fade.
void ImmersiveScreen::_wake()
{
    m_hideTimer->stop();
    if (!m_controlsVisible)
        setControlsVisible(true);
    m_hideTimer->start();
}

void ImmersiveScreen::setControlsVisible(bool visible, bool animate)
{
    m_controlsVisible = visible;
    // Before the screen is visible the bar takes its final opacity at once, as there is nobody to
    // see a fade.
    m_controls->setShown(visible, animate && isVisible());
}

void ImmersiveScreen::_step(int delta)
{
    m_anchor = stepStart(m_anchor, delta, m_dayMode);
    // Cleared so that place() leaves the new period at the top of its hours, where the next line
    // puts it, and does not jump to the now line.
    m_following = false;
    m_offset = 0;
    _wake();
    rebuild();
}

void ImmersiveScreen::_setSpan(bool dayMode)
{
    const QDateTime current = now();
    // The new span is passed in explicitly, since m_dayMode still holds the old one here. It has
    // to be set before rebuild(), which reads it to plan 1 or 7 days.
    m_anchor = switchSpanAnchor(m_anchor, dayMode, current, weekStartsOn());
    m_dayMode = dayMode;
    m_following = true;
    _wake();
    rebuild();
}

// Keeps the hour at focusY where it is while the scale changes. With an offset of 120, a focus of
// 180 and 60 px hours, the focus lies 5 hours down; at 80 px the offset becomes 5 * 80 - 180 =
// 220.
void ImmersiveScreen::_zoom(double target, double focusY)
{
    target = clampHourHeight(target);
    // At the smallest or largest height a further zoom ends here and leaves the offset untouched.
    if (target == m_hourHeight)
        return;
    const double anchorHours = (m_offset + focusY) / m_hourHeight;
    // Set after the focus hour was worked out with the old height and before the clamp, because
    // gridHeight() reads the new one.
    m_hourHeight = target;
    m_offset = clampOffset(anchorHours * target - focusY, m_grid->height(), gridHeight());
    // Following keeps the now line in its place; otherwise the hour under the focus stays.
    place();
}

void ImmersiveScreen::followNow()
{
    m_following = true;
    _wake();
    rebuild();
}

void ImmersiveScreen::openUndated()
{
    _wake();
    auto* sheet = new BottomSheet(this);
    sheet->setMaxHeightFraction(0.6);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 4, 12, 12);
    auto* title = new QLabel(QStringLiteral("UNDATED  ") + QString::number(m_plan.undated.size()));
    QFont font = appFont(11.5, 800);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    title->setFont(font);
    QPalette colours = title->palette();
    colours.setColor(QPalette::WindowText, PaletteContext::current().muted);
    title->setPalette(colours);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cards = new UndatedCards;
    cards->setMargin(0);
    cards->setSearchMatches(m_matches);
    TaskMenuActions actions;
    // Passed on only when the app supplies a handler: a lambda around a missing one would look
    // like a working action and fail when used.
    if (m_app.toggleTask)
        actions.toggle = [this](const Todo& task) { m_app.toggleTask(this, task); };
    if (m_app.deleteTask)
        actions.remove = [this](const Todo& task) { m_app.deleteTask(this, task); };
    // Taken when the sheet opens, like the list of tasks below; neither is updated here while the
    // sheet stays open.
    actions.changesOff = changesOff();
    cards->setMenuActions(actions);
    cards->setTodos(m_plan.undated);
    scroll->setWidget(cards);
    // Read after the tasks are set, as the height depends on them. Content of 200 px asks for 200,
    // content of 500 px for 360 and scrolls.
    scroll->setMinimumHeight(std::min(cards->contentHeight(), 360));
    column->addWidget(title);
    column->addSpacing(8);
    column->addWidget(scroll, 1);
    sheet->setContent(content);
    // The callback can outlive the sheet, so it checks this pointer before dismissing it. The
    // editor opens either way.
    QPointer<BottomSheet> guard(sheet);
    cards->setOnOpen([this, guard](const Todo& todo) {
        if (guard)
            guard->dismiss();
        open(todo);
    });
    sheet->open();
}

void ImmersiveScreen::leave()
{
    // Pops only when this screen is the top page; otherwise it would close whatever lies over it.
    if (PageStack* stack = PageStack::of(this); stack && stack->top() == this)
        stack->pop();
}

void ImmersiveScreen::open(const Todo& todo)
{
    if (m_app.editTask)
        m_app.editTask(this, todo);
}

void ImmersiveScreen::showMenu(const Todo& todo, const QPoint& globalPos)
{
    _wake();
    // Opening is the editor here, so the menu has no separate "Edit".
    TaskMenuActions actions;
    actions.open = [this](const Todo& task) { open(task); };
    if (m_app.toggleTask)
        actions.toggle = [this](const Todo& task) { m_app.toggleTask(this, task); };
    if (m_app.deleteTask)
        actions.remove = [this](const Todo& task) { m_app.deleteTask(this, task); };
    actions.changesOff = changesOff();
    popupTaskMenu(this, todo, globalPos, actions);
}

// The text says why changes are refused and is handed to the menus; it is empty when the store is
// reachable or there is none.
QString ImmersiveScreen::changesOff() const
{
    return m_app.todos && m_app.todos->offline() ? offlineChangesText : QString();
}

void ImmersiveScreen::setSearchMatches(std::optional<QSet<std::int64_t>> taskIds)
{
    // An unchanged set costs no repaint. Matches only affect how strongly items are drawn, so the
    // plan stays and just the two widgets that fade items are repainted.
    if (taskIds == m_matches)
        return;
    m_matches = std::move(taskIds);
    m_allDay->update();
    m_grid->update();
}

void ImmersiveScreen::keyPressEvent(QKeyEvent* event)
{
    // The last deletion or tick-off, while its notice shows, as on the task list.
    if (event->matches(QKeySequence::Undo)) {
        if (m_app.todos)
            UndoQueue::of(*m_app.todos).undo();
        return;
    }
    switch (event->key()) {
    case Qt::Key_F11:
        if (QWidget* top = window()) {
            // The flag records whether the full screen state is this screen's doing, and the
            // destructor restores the window only then.
            if (top->isFullScreen()) {
                top->showNormal();
                m_madeFullScreen = false;
            } else {
                top->showFullScreen();
                m_madeFullScreen = true;
            }
        }
        return;
    case Qt::Key_Escape:
        leave();
        return;
    case Qt::Key_Left:
        _step(-1);
        return;
    case Qt::Key_Right:
        _step(1);
        return;
    case Qt::Key_Plus:
    // On many layouts plus is the shifted equals key, so zooming in works without Shift too.
    case Qt::Key_Equal:
        _zoom(m_hourHeight * zoomStep, m_grid->height() / 2.0);
        return;
    case Qt::Key_Minus:
        _zoom(m_hourHeight / zoomStep, m_grid->height() / 2.0);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ImmersiveScreen::mousePressEvent(QMouseEvent* /*event*/)
{
    // A click that no block or pill took: the banner, the heads, the margins.
    _wake();
}

void ImmersiveScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    // Catches up with the clock ticks skipped while hidden, and _wake() then gives the controls
    // their full time on screen.
    rebuild();
    _wake();
}

void ImmersiveScreen::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    // Fills the margins around the column and the gap under the banner's card, which the child
    // widgets leave unpainted.
    p.fillRect(rect(), PaletteContext::current().background);
}

} // namespace orvel
