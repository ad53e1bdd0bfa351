// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/category.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

namespace orvel {

// The one-line "Add a task…" grammar: English words, case-insensitive, whatever the locale.
//
//   dates      today, tonight (today at 20:00), tomorrow, monday … sunday, next <weekday>,
//              in N days / in N weeks (also "in a week"), Mar 5, March 5th, 5 Mar, 2025-03-05;
//              "on" before a date is part of it.
//   times      9:30, 17:45, 9am, 9 pm, 5.30pm, 17h, 17h30; "at" before a time is part of it.
//   estimates  for 1h30, for 45 min, ~45m, ~90 (the editor's duration grammar).
//   priority   !high, !medium, !med, !low, !1 … !3 (the service's numbers: 1 low, 3 high).
//   group      #Work, #Home/Garden, #Deep Work (the longest run of words naming a group).
//   reminders  remind 30m before, remind me 1h before, remind at 8:00.
//
// Decisions on ambiguous text:
// - A bare number is a time only after "at": "Meet Tom at 5" is 17:00, because 1 to 7
//   without am/pm almost always means the afternoon; 8 to 12 stay as written and 13 to 23
//   are the 24-hour clock. "Buy 5 apples" keeps its 5. A clock with a colon ("at 5:30") is
//   always the 24-hour clock.
// - "for 3 kids" is not an estimate: after "for" the length needs a unit or a colon.
//   After "~" a bare number is minutes.
// - A weekday is the next such day counting today ("friday" typed on a Friday is today);
//   "next friday" is a week after that.
// - "Mar 5" is the next Mar 5 counting today; Feb 29 waits for the next leap year.
// - A time without a date is today, or tomorrow when that time has passed.
// - "tonight" with a time of its own ("tonight 9pm") takes that time.
// - Each kind is read once, from the left; a second date, time, estimate, priority or group
//   stays in the title. Reminders may repeat.
// - "remind 30m before" counts back from the due moment (midnight of a due day without a
//   time); "remind at 8:00" is on the due day, or the next 8:00 to come without one.
//   A lead-time reminder without a due date, and a group the user cannot file into, are
//   reported but not taken: their text stays in the title.
// - Any token inside a literal span (a chip the user turned back into text) is title.

enum class QuickAddKind { Date, Time, Estimate, Priority, Group, Reminder };

// A range of the typed text.
struct QuickAddSpan {
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const QuickAddSpan&) const = default;
};

// One recognised piece of the typed text.
struct QuickAddPiece {
    QuickAddKind kind = QuickAddKind::Date;
    QuickAddSpan span;          // the typed text it was read from, connecting words included
    bool taken = true;          // false: reported only, its text stays in the title
    std::optional<QDate> date;  // Date
    std::optional<QTime> time;  // Time, and Date for "tonight"
    std::optional<int> minutes; // Estimate; the lead time of a Reminder "before"
    int priority = 0;           // Priority
    std::optional<std::int64_t> groupId; // Group, when known
    QString groupName;          // Group: the group's path, or the name as typed when unknown
    std::optional<QTime> remindTime;     // Reminder "at"
    std::optional<QDateTime> remindAt;   // Reminder, once resolved against the due moment
    QString label;              // the chip's text

    bool operator==(const QuickAddPiece&) const = default;
};

// What a line of quick-add text stands for.
struct QuickAdd {
    QString title; // the text left over, blanks collapsed
    std::optional<QDate> dueDate;
    std::optional<QString> dueTime; // HH:MM
    std::optional<int> estimatedMinutes;
    int priority = 2;
    std::optional<std::int64_t> categoryId;
    QList<QDateTime> reminderTimes;
    QList<QuickAddPiece> pieces; // in the order they appear in the text

    bool operator==(const QuickAdd&) const = default;
};

// Reads text typed at `now` (local time) against the groups the user may file tasks into.
[[nodiscard]] QuickAdd parseQuickAdd(const QString& text, const QDateTime& now,
                                     const QList<Category>& groups,
                                     const QList<QuickAddSpan>& literal = {});

// Moves literal spans along an edit from `before` to `after`: spans clear of the changed
// stretch keep their text (shifted), spans the edit touched are dropped.
[[nodiscard]] QList<QuickAddSpan> followEdit(const QList<QuickAddSpan>& spans,
                                             const QString& before, const QString& after);

} // namespace orvel
