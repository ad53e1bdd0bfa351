// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/calendar_event.h"

#include <QFrame>
#include <QStringList>

namespace orvel {

// What the planner tells about a calendar event, line by line: its title, its feed, when it
// runs in words ("Tue 3 Jun, 22:00 – Wed 4 Jun, 01:30", "All day, Tue 3 Jun") and its place.
// Lines without content are left out.
[[nodiscard]] QStringList eventDetails(const CalendarEvent& event);
// The same as the text of a tooltip, every value escaped.
[[nodiscard]] QString eventTooltip(const CalendarEvent& event);

// A small pop-up with an event's details, in plain text; Esc or a click elsewhere closes it.
class EventPopover : public QFrame {
    Q_OBJECT
public:
    // Opens next to globalPos; the pop-up deletes itself when it closes.
    static EventPopover* open(QWidget* parent, const CalendarEvent& event, const QPoint& globalPos);

    [[nodiscard]] QStringList lines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EventPopover(QWidget* parent, const CalendarEvent& event);

    QStringList m_lines;
};

} // namespace orvel
