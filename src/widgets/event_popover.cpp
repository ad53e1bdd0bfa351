// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/event_popover.h"

#include "platform/date_format.h"
#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "theme/typography.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Words a calendar event as lines of text and shows them as a tooltip or a pop-up. Both go through
// eventDetails, which puts the title first and asks this function for the time, told in local
// time. The tooltip joins the lines into one escaped paragraph, while the pop-up makes a label of
// each and styles the first as its heading. Opening the pop-up builds it, sizes it, places it and
// shows it in that order, because keeping it on the screen needs its final size.
QString when(const CalendarEvent& event)
{
    const QDateTime start = event.startsAt.toLocalTime();
    const QDateTime end = event.endsAt.toLocalTime();
    if (event.allDay) {
        // The end day is not included: a one-day event ends at the next midnight.
        const QDate first = start.date();
        // An event from 3 Jun to midnight of 4 Jun gives 3 Jun as its last day. If start and end
        // fall on the same date, the subtraction would land a day before the start, so the start
        // day is the least.
        const QDate last = std::max(first, end.date().addDays(-1));
        if (last == first)
            return QStringLiteral("All day, ") + formatDate(first, u"EEE d MMM");
        return QStringLiteral("All day, ") + formatDate(first, u"EEE d MMM") + QStringLiteral(" \u2013 ") +
               formatDate(last, u"EEE d MMM");
    }
    // Here the end date counts as it is: 22:00 to midnight runs into the next date, so both dates
    // are written out.
    if (end.date() == start.date())
        return formatDate(start, u"EEE d MMM, HH:mm") + QStringLiteral(" \u2013 ") + formatDate(end, u"HH:mm");
    return formatDate(start, u"EEE d MMM, HH:mm") + QStringLiteral(" \u2013 ") + formatDate(end, u"EEE d MMM, HH:mm");
}

} // namespace

QStringList eventDetails(const CalendarEvent& event)
{
    // The title goes in even when it is empty, so that index 0 is the title for the pop-up's
    // heading and accessible name.
    QStringList lines{event.summary};
    if (!event.feedName.trimmed().isEmpty())
        lines.append(event.feedName.trimmed());
    if (event.startsAt.isValid() && event.endsAt.isValid())
        lines.append(when(event));
    if (!event.location.trimmed().isEmpty())
        lines.append(event.location.trimmed());
    return lines;
}

// Rich text would fold the line breaks into spaces; white-space:pre keeps one line for each
// detail.
QString eventTooltip(const CalendarEvent& event)
{
    // A tooltip takes text that looks like markup as rich text: the values are escaped.
    return QStringLiteral("<p style='white-space:pre'>") + eventDetails(event).join(QLatin1Char('\n')).toHtmlEscaped() +
           QStringLiteral("</p>");
}

EventPopover::EventPopover(QWidget* parent, const CalendarEvent& event)
    : QFrame(parent, Qt::Popup)
    , m_lines(eventDetails(event))
{
    // The pointer that open returns is no longer valid once the pop-up has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // Leaves the corners outside the painted rounded rectangle see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(m_lines.value(0));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(4);
    for (int i = 0; i < m_lines.size(); ++i) {
        auto* label = new TextLabel(m_lines[i], i == 0 ? TextStyle::bodyStrong : TextStyle::caption,
                                    i == 0 ? Tint(PaletteRole::text) : Tint(PaletteRole::muted), this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setMaximumWidth(320);
        column->addWidget(label);
    }
}

EventPopover* EventPopover::open(QWidget* parent, const CalendarEvent& event, const QPoint& globalPos)
{
    auto* popover = new EventPopover(parent, event);
    popover->adjustSize();
    QPoint at = globalPos + QPoint(8, 8);
    // No screen is found for a point outside all of them; the pop-up then stays at its plain
    // offset.
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect room = screen->availableGeometry();
        // With a screen from 0 to 1919 and a width of 300, a pointer at 1800 asks for 1808 and
        // gets 1619. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp requires; a pop-up wider than the screen starts at its left edge.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popover->width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - popover->height())));
    }
    popover->move(at);
    popover->show();
    return popover;
}

void EventPopover::paintEvent(QPaintEvent* /*event*/)
{
    const AppPalette palette = PaletteContext::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette.border, 1));
    p.setBrush(palette.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace orvel
