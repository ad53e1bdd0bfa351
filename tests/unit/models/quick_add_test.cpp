// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/iso_time.h"
#include "models/quick_add.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orvel;

namespace {

// Tuesday 3 March 2026, 10:00 in Berlin (the test program's zone).
QDateTime pinnedNow()
{
    // A fixed clock gives relative words one answer each: from this Tuesday "friday" is 6 March
    // and "in 2 weeks" is 17 March.
    return localDateTime(QDate(2026, 3, 3), QTime(10, 0));
}

// Ids 4 to 7 are what the group column of the table expects. Changing an id or a name here changes
// the meaning of the rows that use a # mark.
QList<Category> editableGroups()
{
    Category work;
    work.id = 4;
    work.name = QStringLiteral("Work");
    Category home;
    home.id = 5;
    home.name = QStringLiteral("Home");
    Category garden;
    garden.id = 6;
    garden.name = QStringLiteral("Garden");
    // Garden sits under Home, so "#garden" and "#Home/Garden" must both lead to 6, while the plain
    // name of the parent belongs to 5.
    garden.parent = 5;
    garden.parentName = QStringLiteral("Home");
    Category deep;
    deep.id = 7;
    // A name with a space: "#deep work" has to be read past the first word to find 7.
    deep.name = QStringLiteral("Deep Work");
    return {work, home, garden, deep};
}

// Fixes the clock and the groups, so a test states just the text and, where it matters, the spans
// to be left as plain words.
QuickAdd parse(const QString& text, const QList<QuickAddSpan>& literal = {})
{
    return parseQuickAdd(text, pinnedNow(), editableGroups(), literal);
}

QDateTime at(int month, int day, int hour, int minute)
{
    return localDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// One row of the table: the typed text, the title that should remain, and what should be read out
// of it. The defaults stand for "nothing read", so a row leaves off the trailing fields it does
// not use.
struct Case {
    const char* typed;
    const char* title;
    std::optional<QDate> due = std::nullopt;
    // Null means that no time is expected; otherwise it is the 24-hour text, such as "09:00".
    const char* time = nullptr;
    std::optional<int> estimate = std::nullopt;
    // Text without a priority mark reads as 2, the same value as "!med", so the row for "!med"
    // proves its reading by the shortened title.
    int priority = 2;
    std::optional<std::int64_t> group = std::nullopt;
    QList<QDateTime> reminders = {};
};

// Text that is no valid date, time or mark stays in the title, as "Feb 30" and "13pm" do. A
// weekday may be today, so "tuesday" is 3 March, and "next friday" is a week after the coming one.
// A month and day already past move to the next year that has them: Mar 1 goes to 2027, Feb 29 to
// 2028. With a due day but no time, a reminder counts back from midnight: one hour before Mar 5 is
// Mar 4, 23:00.
const Case cases[] = {
    {"Buy milk", "Buy milk"},
    {"Buy milk today", "Buy milk", QDate(2026, 3, 3)},
    {"TOMORROW call Anna", "call Anna", QDate(2026, 3, 4)},
    {"Pay rent tonight", "Pay rent", QDate(2026, 3, 3), "20:00"},
    {"Pay rent tonight 9pm", "Pay rent", QDate(2026, 3, 3), "21:00"},
    {"Gym friday", "Gym", QDate(2026, 3, 6)},
    {"Gym on Friday", "Gym", QDate(2026, 3, 6)},
    {"Standup tuesday", "Standup", QDate(2026, 3, 3)},
    {"Gym next friday", "Gym", QDate(2026, 3, 13)},
    {"Renew passport in 3 days", "Renew passport", QDate(2026, 3, 6)},
    {"Renew passport in 2 weeks", "Renew passport", QDate(2026, 3, 17)},
    {"Renew passport in a week", "Renew passport", QDate(2026, 3, 10)},
    {"Dentist Mar 5", "Dentist", QDate(2026, 3, 5)},
    {"Dentist 5 March", "Dentist", QDate(2026, 3, 5)},
    {"Dentist march 5th", "Dentist", QDate(2026, 3, 5)},
    {"Dentist Mar 1", "Dentist", QDate(2027, 3, 1)},
    {"Leap Feb 29", "Leap", QDate(2028, 2, 29)},
    {"Dentist Feb 30", "Dentist Feb 30"},
    {"Taxes 2025-03-05", "Taxes", QDate(2025, 3, 5)},
    {"Taxes 2025-02-30", "Taxes 2025-02-30"},
    {"Call 9:30 tomorrow", "Call", QDate(2026, 3, 4), "09:30"},
    {"Call tomorrow 9am", "Call", QDate(2026, 3, 4), "09:00"},
    {"Call tomorrow 9 PM", "Call", QDate(2026, 3, 4), "21:00"},
    {"Call tomorrow 5.30pm", "Call", QDate(2026, 3, 4), "17:30"},
    {"Call tomorrow 12am", "Call", QDate(2026, 3, 4), "00:00"},
    {"Call tomorrow 12pm", "Call", QDate(2026, 3, 4), "12:00"},
    {"Call tomorrow 17h", "Call", QDate(2026, 3, 4), "17:00"},
    {"Call tomorrow 17h30", "Call", QDate(2026, 3, 4), "17:30"},
    {"Call tomorrow at 17:45", "Call", QDate(2026, 3, 4), "17:45"},
    {"Call 25:00", "Call 25:00"},
    {"Call 13pm", "Call 13pm"},
    // A time alone is today while it is ahead, else tomorrow.
    {"Call 11:00", "Call", QDate(2026, 3, 3), "11:00"},
    {"Call 9:00", "Call", QDate(2026, 3, 4), "09:00"},
    // A bare number is a time only after "at"; 1 to 7 mean the afternoon.
    {"Meet Tom at 5", "Meet Tom", QDate(2026, 3, 3), "17:00"},
    {"Meet Tom at 5am", "Meet Tom", QDate(2026, 3, 4), "05:00"},
    {"Meet Tom at 5:00", "Meet Tom", QDate(2026, 3, 4), "05:00"},
    {"Meet Tom at 11", "Meet Tom", QDate(2026, 3, 3), "11:00"},
    {"Meet Tom at 19", "Meet Tom", QDate(2026, 3, 3), "19:00"},
    {"Buy 5 apples", "Buy 5 apples"},
    {"Look at the garden", "Look at the garden"},
    {"Write report for 1h30", "Write report", std::nullopt, nullptr, 90},
    {"Write report for 1h 30m", "Write report", std::nullopt, nullptr, 90},
    {"Write report ~45m", "Write report", std::nullopt, nullptr, 45},
    {"Write report ~90", "Write report", std::nullopt, nullptr, 90},
    {"Write report ~ 2 hours", "Write report", std::nullopt, nullptr, 120},
    {"Shop for 3 kids", "Shop for 3 kids"},
    {"Write report for 9 days", "Write report for 9 days"},
    {"Fix bug !high", "Fix bug", std::nullopt, nullptr, std::nullopt, 3},
    {"Fix bug !Low", "Fix bug", std::nullopt, nullptr, std::nullopt, 1},
    {"Fix bug !med", "Fix bug", std::nullopt, nullptr, std::nullopt, 2},
    {"Fix bug !3", "Fix bug", std::nullopt, nullptr, std::nullopt, 3},
    {"Fix bug !1", "Fix bug", std::nullopt, nullptr, std::nullopt, 1},
    {"Fix bug !4 now!", "Fix bug !4 now!"},
    {"Report #work", "Report", std::nullopt, nullptr, std::nullopt, 2, 4},
    {"Weed #Home/Garden beds", "Weed beds", std::nullopt, nullptr, std::nullopt, 2, 6},
    {"Weed #home / garden", "Weed", std::nullopt, nullptr, std::nullopt, 2, 6},
    {"Weed #garden", "Weed", std::nullopt, nullptr, std::nullopt, 2, 6},
    {"Focus #deep work", "Focus", std::nullopt, nullptr, std::nullopt, 2, 7},
    {"Focus #Gym", "Focus #Gym"},
    {"Tag # alone", "Tag # alone"},
    // Each kind once, from the left: the rest stays in the title.
    {"Move today to friday", "Move to friday", QDate(2026, 3, 3)},
    {"Fix !high !low", "Fix !low", std::nullopt, nullptr, std::nullopt, 3},
    {"Report #Gym #work", "Report #Gym", std::nullopt, nullptr, std::nullopt, 2, 4},
    {"Call Mar 5 at 9:00 remind 30m before", "Call", QDate(2026, 3, 5), "09:00", std::nullopt, 2,
     std::nullopt, {at(3, 5, 8, 30)}},
    {"Call Mar 5 remind me 1h before", "Call", QDate(2026, 3, 5), nullptr, std::nullopt, 2,
     std::nullopt, {at(3, 4, 23, 0)}},
    {"Call Mar 5 remind at 8:00 remind 2 hours before", "Call", QDate(2026, 3, 5), nullptr,
     std::nullopt, 2, std::nullopt, {at(3, 5, 8, 0), at(3, 4, 22, 0)}},
    {"Call remind at 8:00", "Call", std::nullopt, nullptr, std::nullopt, 2, std::nullopt,
     {at(3, 4, 8, 0)}},
    {"Call remind at 8pm", "Call", std::nullopt, nullptr, std::nullopt, 2, std::nullopt,
     {at(3, 3, 20, 0)}},
    {"Call remind 30m before", "Call remind 30m before"},
    {"Call remind me soon", "Call remind me soon"},
    {"Plan trip, tomorrow; #work", "Plan trip", QDate(2026, 3, 4), nullptr, std::nullopt, 2, 4},
    {"  tomorrow  ", "", QDate(2026, 3, 4)},
    {"", ""},
    {"Ölwechsel Mär 5 übermorgen", "Ölwechsel Mär 5 übermorgen"},
};

} // namespace

// Every field is compared in each row, so a row also proves that nothing was read beyond what it
// names.
TEST(QuickAdd, ReadsTheTable)
{
    for (const Case& c : cases) {
        // Adds the typed text to any failure in this pass, as the rows have no names of their own.
        SCOPED_TRACE(c.typed);
        // The rows are UTF-8, which matters for those with umlauts.
        const QuickAdd read = parse(QString::fromUtf8(c.typed));
        EXPECT_EQ(read.title, QString::fromUtf8(c.title));
        EXPECT_EQ(read.dueDate, c.due);
        // A null time has to become an empty optional, since an optional holding an empty string
        // would not equal "no time".
        EXPECT_EQ(read.dueTime, c.time ? std::optional(QString::fromLatin1(c.time)) : std::nullopt);
        EXPECT_EQ(read.estimatedMinutes, c.estimate);
        EXPECT_EQ(read.priority, c.priority);
        EXPECT_EQ(read.categoryId, c.group);
        // The list is compared in order, and reminders come in the order typed: "remind at 8:00
        // remind 2 hours before" gives 5 March 8:00 first, then 4 March 22:00.
        EXPECT_EQ(read.reminderTimes, c.reminders);
    }
}

// Takes one text with six kinds of piece and checks them from both sides: the span each was read
// from and the label it is shown with.
TEST(QuickAdd, EachPieceCarriesTheTextItWasReadFrom)
{
    const QString typed = QStringLiteral("Call Tom tomorrow at 5 for 1h #Home/Garden !high remind 30m before");
    const QuickAdd read = parse(typed);
    QStringList texts;
    // A span counts from the start of the typed text, not of the shortened title, so cutting it
    // out of the typed text must give back the exact words.
    for (const QuickAddPiece& piece : read.pieces)
        texts << typed.mid(piece.span.start, piece.span.length);
    // The leading word belongs to the piece: "at", "for" and "remind" are inside the spans, while
    // the spaces between pieces are not.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("tomorrow"), QStringLiteral("at 5"),
                                  QStringLiteral("for 1h"), QStringLiteral("#Home/Garden"),
                                  QStringLiteral("!high"), QStringLiteral("remind 30m before")}));
    QStringList labels;
    for (const QuickAddPiece& piece : read.pieces)
        labels << piece.label;
    // Labels show the value that was understood, not the words typed: "at 5" becomes 17:00, and
    // the group is written as its path with spaces around the slash.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Tomorrow"), QStringLiteral("17:00"),
                                   QStringLiteral("Estimate 1h"), QStringLiteral("Home / Garden"),
                                   QStringLiteral("High priority"), QStringLiteral("Reminder 30m before")}));
    EXPECT_EQ(read.title, QStringLiteral("Call Tom"));
}

TEST(QuickAdd, DateLabelsNameTheDayAndAForeignYear)
{
    // value(0) gives a default piece when the list is empty, so text that was not read shows up as
    // a wrong label instead of an index out of range.
    EXPECT_EQ(parse(QStringLiteral("x friday")).pieces.value(0).label, QStringLiteral("Fri, Mar 6"));
    // 1 March is already past on the pinned day, so the date falls in 2027 and the label has to
    // say so; the Friday above is in the current year and goes without.
    EXPECT_EQ(parse(QStringLiteral("x Mar 1")).pieces.value(0).label, QStringLiteral("Mon, Mar 1, 2027"));
    EXPECT_EQ(parse(QStringLiteral("x tonight")).pieces.value(0).label, QStringLiteral("Tonight"));
}

// A piece can be recognised and still not be used. Such a piece has taken set to false, carries
// the reason as its label and leaves its words in the title.
TEST(QuickAdd, UnknownGroupAndLoneReminderAreReportedButLeftInTheTitle)
{
    const QuickAdd read = parse(QStringLiteral("Report #Gym remind 1h before"));
    // Stops the test before the indexing below if a piece is missing.
    ASSERT_EQ(read.pieces.size(), 2);
    EXPECT_FALSE(read.pieces[0].taken);
    EXPECT_EQ(read.pieces[0].label, QStringLiteral("No group \"Gym\""));
    EXPECT_FALSE(read.pieces[1].taken);
    // "1h before" has nothing to count from here. A reminder with its own clock time, such as
    // "remind at 8:00" in the table, does without a due date.
    EXPECT_EQ(read.pieces[1].label, QStringLiteral("Reminder needs a due date"));
    EXPECT_EQ(read.title, QStringLiteral("Report #Gym remind 1h before"));
    EXPECT_FALSE(read.categoryId);
}

TEST(QuickAdd, LiteralSpansStayInTheTitle)
{
    const QString typed = QStringLiteral("Read Friday Night Lights friday");
    const QuickAdd plain = parse(typed);
    // Each kind is read once from the left, so the first "Friday" is taken as the date although it
    // belongs to the name, and the last one remains.
    EXPECT_EQ(plain.title, QStringLiteral("Read Night Lights friday"));

    // Start 5, length 6 covers the first "Friday". With that word kept as text, the last "friday"
    // becomes the date and leaves the title.
    const QuickAdd kept = parse(typed, {{5, 6}});
    EXPECT_EQ(kept.title, QStringLiteral("Read Friday Night Lights"));
    EXPECT_EQ(kept.dueDate, QDate(2026, 3, 6));
}

// The same text gives group 4 in the table, where Work is on offer. With an empty list there is
// nothing to match, so the mark stays in the title.
TEST(QuickAdd, GroupsAreOnlyThoseGiven)
{
    const QuickAdd read = parseQuickAdd(QStringLiteral("Report #work"), pinnedNow(), {});
    EXPECT_EQ(read.title, QStringLiteral("Report #work"));
    EXPECT_FALSE(read.categoryId);
}

// A span kept as plain text has to stay on its word while the user types on. followEdit gets the
// text before and after an edit and returns the spans that still hold.
TEST(QuickAdd, LiteralSpansFollowEdits)
{
    const QString before = QStringLiteral("Read Friday now");
    const QList<QuickAddSpan> spans{{5, 6}};
    // Three characters are added ahead of the word, so its start moves from 5 to 8 and its length
    // stays 6.
    EXPECT_EQ(followEdit(spans, before, QStringLiteral("Re-read Friday now")), (QList<QuickAddSpan>{{8, 6}}));
    EXPECT_EQ(followEdit(spans, before, QStringLiteral("Read Friday now!")), spans);
    // The edit removes a letter inside the span. The word is no longer the one that was kept, so
    // the span is dropped rather than shortened.
    EXPECT_EQ(followEdit(spans, before, QStringLiteral("Read Fiday now")), QList<QuickAddSpan>{});
    // A space typed directly behind the word touches the end of the span but not its content, so
    // the span neither grows nor goes.
    EXPECT_EQ(followEdit(spans, before, QStringLiteral("Read Friday  now")), spans);
}
