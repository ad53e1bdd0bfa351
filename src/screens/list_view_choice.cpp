// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/list_view_choice.h"

#include "models/schedule/now_slice.h"
#include "models/schedule/week_plan.h"

namespace orvel {

// Maps a view choice to a concrete view, and a view to its key; the current time comes in as an
// argument and is not read from the clock here.
QString keyOf(ListView view)
{
    switch (view) {
    case ListView::week:
        return QStringLiteral("week");
    case ListView::day:
        return QStringLiteral("day");
    case ListView::list:
        break;
    }
    return QStringLiteral("list");
}

ListView resolveView(ViewChoice choice, const QList<Todo>& visible, const QDateTime& now, int weekStartsOn)
{
    switch (choice) {
    case ViewChoice::list:
        return ListView::list;
    case ViewChoice::week:
        return ListView::week;
    case ViewChoice::day:
        return ListView::day;
    case ViewChoice::automatic:
        break;
    }
    const QDateTime midnight(now.date(), QTime(0, 0));
    // Today is tested first and wins when both limits are met: four deadlines today and nine this
    // week give the day, three today and seven this week the week.
    if (countDeadlines(visible, midnight, 1) >= 4)
        return ListView::day;
    if (countDeadlines(visible, weekStartFor(now, weekStartsOn), 7) >= 7)
        return ListView::week;
    return ListView::list;
}

} // namespace orvel
