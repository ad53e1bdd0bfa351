// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/record_error.h"
#include "models/todo.h"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <string>

using namespace orvel;

namespace {

Todo readTodo(const std::string& text)
{
    return Todo::fromJson(boost::json::parse(text));
}

// Turns a failed read into its message so that it can be compared as text. RecordError is the one
// type caught, so a typing slip in a case's JSON escapes as a parse exception and fails the test
// under its own name.
std::string errorOf(const std::string& text)
{
    try {
        static_cast<void>(readTodo(text));
    } catch (const RecordError& error) {
        return error.what();
    }
    return "(read without error)";
}

// Sets the due fields directly and leaves the rest at their defaults. Skipping fromJson means the
// time text reaches dueAt(), dueTimeParts() and dueTimeLabel() exactly as a test wrote it.
Todo dueTodo(std::optional<QDate> date, std::optional<QString> time)
{
    Todo todo;
    todo.dueDate = date;
    todo.dueTime = std::move(time);
    return todo;
}

} // namespace

TEST(Todo, OnlyIdAndTitleGiveTheDefaults)
{
    const Todo todo = readTodo(R"({"id": 7, "title": "Buy milk"})");
    EXPECT_EQ(todo.id, 7);
    EXPECT_EQ(todo.title, QStringLiteral("Buy milk"));
    EXPECT_EQ(todo.notes, QString());
    EXPECT_EQ(todo.priority, 2);
    EXPECT_EQ(todo.priorityLabel, QStringLiteral("Medium"));
    EXPECT_FALSE(todo.completed);
    EXPECT_FALSE(todo.autoComplete);
    // The default access is what makes canEdit() and isMine() true below: a record that says
    // nothing about access counts as the user's own.
    EXPECT_EQ(todo.access, QStringLiteral("owner"));
    EXPECT_TRUE(todo.canEdit());
    EXPECT_TRUE(todo.isMine());
    EXPECT_FALSE(todo.category);
    EXPECT_FALSE(todo.categoryName);
    EXPECT_FALSE(todo.dueDate);
    EXPECT_FALSE(todo.dueTime);
    EXPECT_FALSE(todo.estimatedMinutes);
    EXPECT_FALSE(todo.isShared);
    EXPECT_FALSE(todo.ownerName);
    EXPECT_TRUE(todo.reminders.isEmpty());
    EXPECT_TRUE(todo.attachments.isEmpty());
}

TEST(Todo, NullOptionalKeysGiveTheDefaults)
{
    // An explicit null must read like an absent key. This holds for the optional keys; a null "id"
    // is an error, as the table of unreadable tasks shows.
    const Todo todo = readTodo(R"({"id": 1, "title": "t", "notes": null, "category": null,
        "category_name": null, "category_color": null, "priority": null, "priority_label": null,
        "due_date": null, "due_time": null, "completed": null, "auto_complete": null,
        "estimated_minutes": null, "access": null, "is_shared": null, "owner_name": null,
        "reminders": null, "attachments": null})");
    Todo expected;
    expected.id = 1;
    expected.title = QStringLiteral("t");
    EXPECT_EQ(todo, expected);
}

TEST(Todo, EveryKeyIsRead)
{
    // The optional values differ from the defaults where a default could hide a skipped key:
    // priority 3 rather than 2, "High" rather than "Medium", both flags true, and access "write"
    // rather than "owner".
    const Todo todo = readTodo(R"({"id": 12, "title": "Report", "notes": "Q3 figures",
        "category": 4, "category_name": "Work", "category_color": "#0ea5e9", "priority": 3,
        "priority_label": "High", "due_date": "2025-06-02", "due_time": "14:45:00",
        "completed": true, "auto_complete": true, "estimated_minutes": 90, "access": "write",
        "is_shared": true, "owner_name": "Kim",
        "reminders": [{"id": 3, "remind_at": "2025-06-02T12:00:00Z"},
                      {"id": 4, "remind_at": "2025-06-02T14:00:00+02:00"}],
        "attachments": [{"id": 9, "name": "a.pdf", "size_bytes": 2048, "size_label": "2 KB",
                         "content_type": "application/pdf", "url": "https://x.test/a"}]})");
    EXPECT_EQ(todo.notes, QStringLiteral("Q3 figures"));
    EXPECT_EQ(todo.category, 4);
    EXPECT_EQ(todo.categoryName, QStringLiteral("Work"));
    // The six hex digits become the low three bytes and the alpha byte is set to FF, so #0ea5e9
    // gives the opaque 0xFF0EA5E9.
    EXPECT_EQ(todo.categoryColorValue(), 0xFF0EA5E9U);
    EXPECT_EQ(todo.priority, 3);
    EXPECT_EQ(todo.priorityLabel, QStringLiteral("High"));
    EXPECT_EQ(todo.dueDate, QDate(2025, 6, 2));
    EXPECT_EQ(todo.dueTime, QStringLiteral("14:45:00"));
    EXPECT_TRUE(todo.completed);
    EXPECT_TRUE(todo.autoComplete);
    EXPECT_EQ(todo.estimatedMinutes, 90);
    EXPECT_TRUE(todo.canEdit());
    EXPECT_FALSE(todo.isMine());
    EXPECT_TRUE(todo.isShared);
    EXPECT_EQ(todo.ownerName, QStringLiteral("Kim"));
    // An ASSERT, because the indexing below would be out of range on a shorter list.
    ASSERT_EQ(todo.reminders.size(), 2);
    EXPECT_EQ(todo.reminders[0].id, 3);
    EXPECT_EQ(todo.reminders[1].id, 4);
    // 14:00 at +02:00 is 12:00 UTC, the same instant as the first reminder. QDateTime compares
    // instants, so the two are equal only if the offset was honoured.
    EXPECT_EQ(todo.reminders[0].remindAt, todo.reminders[1].remindAt);
    ASSERT_EQ(todo.attachments.size(), 1);
    EXPECT_EQ(todo.attachments[0].name, QStringLiteral("a.pdf"));
    EXPECT_EQ(todo.attachments[0].sizeLabel, QStringLiteral("2 KB"));
    EXPECT_EQ(todo.attachments[0].contentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(todo.attachments[0].url, QStringLiteral("https://x.test/a"));
}

TEST(Todo, KeyOrderDoesNotMatter)
{
    // Besides ordinary fields this holds an unknown key, "extra", which must be ignored, and
    // nested objects whose "id" comes last.
    const boost::json::value forward = boost::json::parse(R"({"id": 3, "title": "t", "notes": "n",
        "category": 4, "priority": 1, "due_date": "2025-06-02", "due_time": "14:45", "completed": true,
        "access": "read", "extra": 1, "owner_name": null, "estimated_minutes": 20,
        "reminders": [{"remind_at": "2025-06-02T12:00:00Z", "id": 3}], "attachments": [{"name": "a", "id": 9}]})");
    // boost::json::object iterates in the order of insertion, so adding the fields back to front
    // yields the same task with its top-level keys reversed. Nested objects are copied as they
    // are.
    boost::json::object reversed;
    const boost::json::object& fields = forward.as_object();
    for (auto it = fields.end(); it != fields.begin();) {
        // The step back comes before the access because end() points past the last field. After
        // the first field is copied, the iterator equals begin() and the loop stops.
        --it;
        reversed.emplace(it->key(), it->value());
    }
    const Todo todo = Todo::fromJson(forward);
    EXPECT_EQ(Todo::fromJson(reversed), todo);
    // Equality alone would also hold if both reads skipped the same key, so a few values are
    // checked against the input.
    EXPECT_EQ(todo.notes, QStringLiteral("n"));
    EXPECT_EQ(todo.estimatedMinutes, 20);
    // value(0) gives a default-constructed attachment when the list is empty, so a lost list fails
    // the comparison instead of indexing out of range.
    EXPECT_EQ(todo.attachments.value(0).name, QStringLiteral("a"));
}

TEST(Todo, UnreadableTaskNamesTheKeyAndTheFault)
{
    struct Case {
        const char* json;
        // The whole message, compared exactly. For a fault inside a list it chains the outer key,
        // the item's index counted from 0, and the inner record's own message.
        const char* error;
    };
    // The type is judged by how the JSON was parsed: 1.0 and 30.0 are whole but are stored as
    // doubles, so they are refused as decimal numbers. 18446744073709551615 is 2^64 - 1, which
    // parses as an unsigned integer and so is reported as out of range, not as a wrong type.
    // 3000000000 exceeds 2147483647, the top of a 32-bit int, and is out of range for "priority".
    const Case cases[] = {
        {R"([])", "Todo: expected an object, got list"},
        {R"("task")", "Todo: expected an object, got text"},
        {R"({"title": "t"})", R"(Todo: "id" is missing)"},
        {R"({"id": null, "title": "t"})", R"(Todo: "id" must be an integer, got null)"},
        {R"({"id": 1.0, "title": "t"})", R"(Todo: "id" must be an integer, got decimal number)"},
        {R"({"id": "1", "title": "t"})", R"(Todo: "id" must be an integer, got text)"},
        {R"({"id": 18446744073709551615, "title": "t"})",
         R"(Todo: "id" is out of range: 18446744073709551615)"},
        {R"({"id": 1})", R"(Todo: "title" is missing)"},
        {R"({"id": 1, "title": 5})", R"(Todo: "title" must be text, got number)"},
        {R"({"id": 1, "title": "t", "notes": false})", R"(Todo: "notes" must be text, got flag)"},
        {R"({"id": 1, "title": "t", "priority": 2.5})",
         R"(Todo: "priority" must be an integer, got decimal number)"},
        {R"({"id": 1, "title": "t", "priority": 3000000000})",
         R"(Todo: "priority" is out of range: 3000000000)"},
        {R"({"id": 1, "title": "t", "estimated_minutes": 30.0})",
         R"(Todo: "estimated_minutes" must be an integer, got decimal number)"},
        {R"({"id": 1, "title": "t", "category": "4"})", R"(Todo: "category" must be an integer, got text)"},
        {R"({"id": 1, "title": "t", "completed": "yes"})", R"(Todo: "completed" must be a flag, got text)"},
        {R"({"id": 1, "title": "t", "is_shared": 1})", R"(Todo: "is_shared" must be a flag, got number)"},
        {R"({"id": 1, "title": "t", "due_date": 20250602})", R"(Todo: "due_date" must be text, got number)"},
        {R"({"id": 1, "title": "t", "due_time": 930})", R"(Todo: "due_time" must be text, got number)"},
        {R"({"id": 1, "title": "t", "reminders": {}})", R"(Todo: "reminders" must be a list, got object)"},
        {R"({"id": 1, "title": "t", "reminders": [{"id": 1, "remind_at": "2025-01-01T10:00:00Z"}, 3]})",
         R"(Todo: "reminders" item 1: Reminder: expected an object, got number)"},
        {R"({"id": 1, "title": "t", "reminders": [{"id": 1, "remind_at": "soon"}]})",
         R"(Todo: "reminders" item 0: Reminder: "remind_at" must be an ISO-8601 date-time, got "soon")"},
        {R"({"id": 1, "title": "t", "attachments": [{"id": 2, "size_bytes": "2 KB"}]})",
         R"(Todo: "attachments" item 0: Attachment: "size_bytes" must be an integer, got text)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.json), c.error) << c.json;
}

TEST(Todo, DueDateIsReadLeniently)
{
    struct Case {
        const char* dueDate;
        std::optional<QDate> expected;
    };
    // Text that gives no date, such as February 30th, means no due date and no error, whereas a
    // non-text due_date throws. A date-time without an offset keeps its written date. One with an
    // offset is converted to local time first: 23:30 UTC is 01:30 on June 1st in Berlin, so the
    // last case depends on the local time zone of the test run.
    const Case cases[] = {
        {"2024-05-31", QDate(2024, 5, 31)},
        {"", std::nullopt},
        {"next friday", std::nullopt},
        {"2024-02-30", std::nullopt},
        {"2024-05-31T10:00:00", QDate(2024, 5, 31)},
        // An instant late in the evening in UTC is already the next day in Berlin.
        {"2024-05-31T23:30:00Z", QDate(2024, 6, 1)},
    };
    for (const Case& c : cases) {
        const Todo todo = readTodo(std::string(R"({"id": 1, "title": "t", "due_date": ")") + c.dueDate + "\"}");
        EXPECT_EQ(todo.dueDate, c.expected) << c.dueDate;
    }
}

TEST(Todo, EmptyDueTimeIsNoDueTime)
{
    // The date is present, so it is the empty time alone that leaves the moment, the parts and the
    // label without a value.
    const Todo todo = readTodo(R"({"id": 1, "title": "t", "due_date": "2024-05-31", "due_time": ""})");
    EXPECT_FALSE(todo.dueTime);
    EXPECT_FALSE(todo.dueAt());
    EXPECT_FALSE(todo.dueTimeParts());
    EXPECT_FALSE(todo.dueTimeLabel());
}

TEST(Todo, DueTimeGivesMomentPartsAndLabel)
{
    using Parts = std::optional<std::pair<int, int>>;
    struct Case {
        QDate date;
        const char* time;
        QDateTime dueAt; // local
        // Hour and minute as written, without carrying: "10:90" stays {10, 90}. Empty when the
        // hour is no number or does not fit an int, although dueAt() still gives a moment for such
        // text.
        Parts parts;
        // At most the first five characters of the text, unchecked: "09:30:00" gives "09:30" and
        // "99999999999:00" gives "99999".
        const char* label;
    };
    const QDate day(2024, 5, 31);
    // In dueAt() an hour or minute that cannot be read counts as 0 and a missing minute does too:
    // "xx:15" is 00:15, "12:ab:00" is 12:00 and "9" is 9:00. Readable numbers are added to the
    // day's start on the clock, so "10:90" is 11:30. The largest int is 2147483647 = 89478485 * 24
    // + 7, hence that many days later at 07:00.
    const Case cases[] = {
        {day, "09:30:00", QDateTime(day, QTime(9, 30)), Parts({9, 30}), "09:30"},
        {day, "17:05", QDateTime(day, QTime(17, 5)), Parts({17, 5}), "17:05"},
        {day, "9", QDateTime(day, QTime(9, 0)), Parts({9, 0}), "9"},
        {day, "xx:15", QDateTime(day, QTime(0, 15)), std::nullopt, "xx:15"},
        {day, "12:ab:00", QDateTime(day, QTime(12, 0)), Parts({12, 0}), "12:ab"},
        // Readings past the end of a day carry into the neighbouring days.
        {day, "25:00", QDateTime(day.addDays(1), QTime(1, 0)), Parts({25, 0}), "25:00"},
        {day, "-1:00", QDateTime(day.addDays(-1), QTime(23, 0)), Parts({-1, 0}), "-1:00"},
        {day, "10:90", QDateTime(day, QTime(11, 30)), Parts({10, 90}), "10:90"},
        {day, "99999999999:00", QDateTime(day, QTime(0, 0)), std::nullopt, "99999"},
        {day, "2147483647:00", QDateTime(QDate(2024, 5, 31).addDays(89478485), QTime(7, 0)),
         Parts({2147483647, 0}), "21474"},
        // 02:30 does not exist in Berlin on the day clocks go forward.
        {QDate(2025, 3, 30), "02:30", QDateTime(QDate(2025, 3, 30), QTime(3, 30)), Parts({2, 30}), "02:30"},
        // 02:30 happens twice when they go back: the task is due at the first, as the planner
        // ends its block there.
        {QDate(2027, 10, 31), "02:30", QDateTime(QDate(2027, 10, 31), QTime(0, 30), Qt::UTC).toLocalTime(),
         Parts({2, 30}), "02:30"},
    };
    for (const Case& c : cases) {
        const Todo todo = dueTodo(c.date, QString::fromLatin1(c.time));
        const std::optional<QDateTime> dueAt = todo.dueAt();
        // Stops here when there is no moment, since the lines below dereference it.
        ASSERT_TRUE(dueAt) << c.time;
        EXPECT_TRUE(dueAt->isValid()) << c.time;
        // Checked separately because QDateTime equality compares instants: a result held in UTC
        // would still pass the next line.
        EXPECT_EQ(dueAt->timeSpec(), Qt::LocalTime) << c.time;
        EXPECT_EQ(*dueAt, c.dueAt) << c.time << " gave " << dueAt->toString(Qt::ISODate).toStdString();
        EXPECT_EQ(todo.dueTimeParts(), c.parts) << c.time;
        EXPECT_EQ(todo.dueTimeLabel(), QString::fromLatin1(c.label)) << c.time;
    }
}

TEST(Todo, DueMomentNeedsBothDateAndTime)
{
    // The parts and the label come from the time text alone, so they exist without a date; only
    // the moment needs both.
    const Todo timeOnly = dueTodo(std::nullopt, QStringLiteral("08:15"));
    EXPECT_FALSE(timeOnly.dueAt());
    EXPECT_EQ(timeOnly.dueTimeParts(), std::make_pair(8, 15));
    EXPECT_EQ(timeOnly.dueTimeLabel(), QStringLiteral("08:15"));

    // A date without a time is not taken as midnight: there is no moment at all.
    const Todo dateOnly = dueTodo(QDate(2024, 5, 31), std::nullopt);
    EXPECT_FALSE(dateOnly.dueAt());
    EXPECT_FALSE(dateOnly.dueTimeParts());
    EXPECT_FALSE(dateOnly.dueTimeLabel());
}

TEST(Todo, AccessDecidesEditing)
{
    struct Case {
        const char* access;
        bool canEdit;
        bool isMine;
    };
    // Editing needs "owner" or "write", and ownership needs "owner". An unknown word such as
    // "admin" and the empty text grant neither.
    const Case cases[] = {
        {"owner", true, true}, {"write", true, false}, {"read", false, false}, {"admin", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        Todo todo;
        todo.access = QString::fromLatin1(c.access);
        EXPECT_EQ(todo.canEdit(), c.canEdit) << c.access;
        EXPECT_EQ(todo.isMine(), c.isMine) << c.access;
    }
}

TEST(Todo, GroupColourFallsBackToGrey)
{
    Todo todo;
    EXPECT_EQ(todo.categoryColorValue(), 0xFF94A3B8U);
    // Text that is no colour gives the same grey as a missing colour, not an error.
    todo.categoryColor = QStringLiteral("not a colour");
    EXPECT_EQ(todo.categoryColorValue(), 0xFF94A3B8U);
    todo.categoryColor = QStringLiteral("#f43f5e");
    EXPECT_EQ(todo.categoryColorValue(), 0xFFF43F5EU);
}

TEST(Todo, CopyWithChangesOnlyCompletedAndSharesTheLists)
{
    const Todo todo = readTodo(R"({"id": 5, "title": "Call", "priority": 1, "due_date": "2025-01-02",
        "reminders": [{"id": 1, "remind_at": "2025-01-02T08:00:00Z"}],
        "attachments": [{"id": 2}]})");
    const Todo done = todo.copyWith(true);
    EXPECT_TRUE(done.completed);
    EXPECT_FALSE(todo.completed);
    // Undoing the one intended change must give back the original, which shows that copyWith()
    // altered no other compared field.
    Todo back = done;
    back.completed = false;
    EXPECT_EQ(back, todo);
    // Equal addresses show that both records share one list buffer. constData() is used because it
    // does not detach, so the check itself cannot cause a copy.
    EXPECT_EQ(done.reminders.constData(), todo.reminders.constData());
    EXPECT_EQ(done.attachments.constData(), todo.attachments.constData());
}

TEST(Todo, ManyShortTextsInARowKeepTheirOwnValues)
{
    // Short texts are shared between records; distinct ones must never be mixed up.
    for (int i = 0; i < 500; ++i) {
        // The titles t0 to t249 come round twice, so the second half reads texts that were met
        // before. "read" and "rea" alternate because one is a prefix of the other, which a
        // comparison that ignored length would confuse.
        const std::string title = "t" + std::to_string(i % 250);
        const std::string access = i % 2 == 0 ? "read" : "rea";
        const Todo todo = readTodo(R"({"id": 1, "title": ")" + title + R"(", "access": ")" + access + "\"}");
        // ASSERT ends the test at the first mixed-up text instead of reporting up to 500 rounds.
        ASSERT_EQ(todo.title.toStdString(), title);
        ASSERT_EQ(todo.access.toStdString(), access);
    }
}
