// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "cli/cli_output.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Builds small tasks, groups, events and invitations in memory and checks how they are rendered as
// terminal text and as JSON. Text is compared whole, so column widths, blank lines and the final
// newline all count; JSON is mostly parsed back and checked key by key. The dates made by the
// helpers lie in June 2025 in local time, and the expected "+02:00" offsets hold only in a zone
// two hours ahead of UTC then. Week tests share a fixture whose plan is built on demand from its
// current members.
QDateTime at(int d, int h, int m = 0)
{
    return QDateTime(QDate(2025, 6, d), QTime(h, m));
}

Todo task(std::int64_t id, const char* title)
{
    Todo todo;
    todo.id = id;
    todo.title = QString::fromUtf8(title);
    return todo;
}

// The due time is the end of the work, not its start: due 10:00 with 60 minutes is planned as
// 09:00-10:00. Without minutes the estimate stays unset.
Todo timed(std::int64_t id, const char* title, int day, const char* time, std::optional<int> minutes)
{
    Todo todo = task(id, title);
    todo.dueDate = QDate(2025, 6, day);
    todo.dueTime = QString::fromUtf8(time);
    todo.estimatedMinutes = minutes;
    return todo;
}

// No parent makes a root. The count covers the group's own tasks only, without those of its
// children. Access "read" moves a group to the shared section.
Category group(std::int64_t id, const char* name, std::optional<std::int64_t> parent, int count,
               const char* access = "owner")
{
    Category category;
    category.id = id;
    category.name = QString::fromUtf8(name);
    category.parent = parent;
    category.todoCount = count;
    category.access = QString::fromUtf8(access);
    return category;
}

// Compared as standard strings so that a failure prints the two texts line by line.
void expectText(const QString& actual, const QString& expected)
{
    // A mismatch is reported at this line, not at the caller's, so the printed texts have to show
    // which call failed.
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
}

boost::json::value parsedJson(const QString& text)
{
    // JSON output must end with a newline like the text output. The parser accepts that trailing
    // whitespace, but throws on malformed text, which fails the test.
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    return boost::json::parse(text.toStdString());
}

TEST(CliOutput, GroupTreeNestsSortsAndCountsDescendants)
{
    const QList<Category> groups{
        group(1, "work", std::nullopt, 2),  group(2, "Reports", 1, 1),
        group(3, "archive", 1, 4),          group(4, "Home", std::nullopt, 0),
        group(5, "Orphan", 99, 1),          // parent not in the list: a root
        group(6, "Loop A", 7, 1),           group(7, "Loop B", 6, 1), // never reached
        group(8, "Team", std::nullopt, 3, "read"),
    };
    // Siblings sort without regard to case: "archive" comes before "Reports", though capitals have
    // lower character codes. The TASKS column shows totals, so work has 2 + 1 + 4 = 7. The two
    // loop groups name each other as parent, so neither is a root and both are left out.
    const CliGroupTree tree = buildCliGroupTree(groups);
    expectText(formatGroups(tree), QStringLiteral("ID  GROUP      TASKS\n"
                                                  " 4  Home           0\n"
                                                  " 5  Orphan         1\n"
                                                  " 1  work           7\n"
                                                  " 3    archive      4\n"
                                                  " 2    Reports      1\n"
                                                  "\n"
                                                  "Shared with me\n"
                                                  " 8  Team           3  view only\n"));

    const boost::json::value json = parsedJson(jsonText(groupsJson(tree)));
    // Index 2 because the roots are sorted: Home, Orphan, work.
    const auto& work = json.at("groups").at(2);
    EXPECT_EQ(work.at("name"), "work");
    // JSON gives both numbers, the group's own 2 and the 7 that includes its children; the text
    // shows just the 7.
    EXPECT_EQ(work.at("count"), 2);
    EXPECT_EQ(work.at("total"), 7);
    EXPECT_EQ(work.at("children").at(0).at("parent"), 1);
    EXPECT_EQ(json.at("shared_with_me").at(0).at("access"), "read");
}

TEST(CliOutput, TodoListAlignsColumnsAndMarksLateAndViewOnly)
{
    Todo report = timed(12, "Write report", 2, "09:00:00", 90);
    report.categoryName = QStringLiteral("Work");
    report.priorityLabel = QStringLiteral("High");
    Todo shared = task(7, "Look only");
    shared.access = QStringLiteral("read");
    shared.ownerName = QStringLiteral("Ann");
    shared.completed = true;
    shared.dueDate = QDate(2025, 6, 3);

    // With the clock at 10:00 on June 2, the report due at 09:00 that day is late. The shared task
    // is completed and due a day later, so it carries no mark, and having no due time it shows the
    // date alone.
    expectText(formatTodoList({report, shared}, at(2, 10)),
              QStringLiteral("ID       PRIORITY  DUE                    EST     GROUP  TITLE\n"
                             "12  [ ]  High      2025-06-02 09:00 late  1h 30m  Work   Write report\n"
                             " 7  [x]  Medium    2025-06-03             -       -      "
                             "Look only  (from Ann)  [view only]\n"));
    // An empty list prints a sentence instead of a bare header row.
    expectText(formatTodoList({}, at(2, 10)), QStringLiteral("No tasks.\n"));
}

TEST(CliOutput, TodoJsonKeepsKeyOrderNullsAndLocalOffsets)
{
    Todo todo = timed(5, "Standup", 2, "09:05:00", std::nullopt);
    todo.reminders.append(Reminder{1, at(2, 8, 30)});
    const QString text = jsonText(todoListJson({todo}));
    // Compared as raw text because looking up keys in parsed JSON would not notice a changed
    // order. Unset values must appear as null rather than vanish, and the due time loses its
    // seconds: "09:05:00" becomes "09:05".
    expectText(text, QStringLiteral(
                        "{\"tasks\":[{\"id\":5,\"title\":\"Standup\",\"notes\":\"\",\"group\":null,"
                        "\"group_name\":null,\"priority\":2,\"priority_label\":\"Medium\","
                        "\"due_date\":\"2025-06-02\",\"due_time\":\"09:05\",\"estimated_minutes\":null,"
                        "\"completed\":false,\"auto_complete\":false,\"access\":\"owner\","
                        "\"is_shared\":false,\"owner_name\":null,"
                        "\"reminders\":[\"2025-06-02T08:30:00+02:00\"]}]}\n"));
}

class CliWeekOutput : public ::testing::Test {
protected:
    // Monday 2 June 2025: two overlapping tasks and a third that reuses lane 1, an all-day
    // task, an event, and an undated task; now is 09:40 on Monday.
    QList<Todo> todos{timed(1, "Standup", 2, "10:00", 60), timed(2, "Review", 2, "10:30", 60),
                      timed(3, "Lunch prep", 2, "11:00", 60), task(4, "Read book")};
    QList<CalendarEvent> events;
    QDateTime now = at(2, 9, 40);

    // Adds the items that need fields set one by one. The rent has a date but no time, which makes
    // it an all-day entry.
    void SetUp() override
    {
        Todo rent = task(5, "Pay rent");
        rent.dueDate = QDate(2025, 6, 3);
        todos.append(rent);
        CalendarEvent dentist;
        dentist.summary = QStringLiteral("Dentist");
        dentist.startsAt = at(4, 15);
        dentist.endsAt = at(4, 16);
        events.append(dentist);
    }

    // Reads the members at the moment of the call, so a test that changes them must do so first.
    // GoogleTest builds a new fixture for each test, so such a change does not leak into the next
    // one.
    [[nodiscard]] WeekPlan week() const { return buildWeek(todos, at(2, 0), events, now, 7, false); }
};

TEST_F(CliWeekOutput, TextListsDaysLanesUndatedAndNow)
{
    // Review (09:30-10:30) overlaps Standup, so it takes lane 2. Lunch prep starts at 10:00, just
    // as Standup ends, and may reuse lane 1. At 09:40 Standup has 20 minutes left, and Review is
    // the one more running. The four deadlines are the three timed tasks and the rent; the event
    // and the undated task do not count.
    expectText(formatWeek(week(), now),
              QStringLiteral("Mon, Jun 2 to Fri, Jun 6 2025 · 4 deadlines\n"
                             "\n"
                             "Monday, Jun 2\n"
                             "  09:00-10:00  lane 1/2  [ ] #1 Standup\n"
                             "  09:30-10:30  lane 2/2  [ ] #2 Review\n"
                             "  10:00-11:00  lane 1/2  [ ] #3 Lunch prep\n"
                             "\n"
                             "Tuesday, Jun 3\n"
                             "  all day  [ ] #5 Pay rent\n"
                             "\n"
                             "Wednesday, Jun 4\n"
                             "  15:00-16:00  lane 1/1  Dentist  (event)\n"
                             "\n"
                             "Thursday, Jun 5\n"
                             "  nothing planned\n"
                             "\n"
                             "Friday, Jun 6\n"
                             "  nothing planned\n"
                             "\n"
                             "Undated\n"
                             "  [ ] #4 Read book\n"
                             "\n"
                             "Now: #1 Standup (09:00-10:00), 20 minutes left; 1 more running\n"));
}

TEST_F(CliWeekOutput, JsonCarriesLanesEventsAndNow)
{
    const boost::json::value json = parsedJson(jsonText(weekJson(week(), now)));
    EXPECT_EQ(json.at("first"), "2025-06-02");
    // The end is the last day shown, not the day after it: June 2 to 6 gives the five days counted
    // below.
    EXPECT_EQ(json.at("end"), "2025-06-06");
    EXPECT_EQ(json.at("due_count"), 4);
    EXPECT_EQ(json.at("days").as_array().size(), 5u);
    const auto& monday = json.at("days").at(0).at("timed");
    EXPECT_EQ(monday.at(1).at("task_id"), 2);
    EXPECT_EQ(monday.at(1).at("start"), "2025-06-02T09:30:00+02:00");
    // Lanes count from 0 here but from 1 in the text, so this is the "lane 2/2" of Review.
    EXPECT_EQ(monday.at(1).at("lane"), 1);
    EXPECT_EQ(monday.at(2).at("lane"), 0);
    EXPECT_EQ(monday.at(2).at("lanes"), 2);
    const auto& rent = json.at("days").at(1).at("all_day").at(0);
    // The rent has neither a due time nor an estimate, and the plan has to say that it filled in
    // both.
    EXPECT_EQ(rent.at("time_assumed"), true);
    EXPECT_EQ(rent.at("estimate_assumed"), true);
    const auto& dentist = json.at("days").at(2).at("timed").at(0);
    EXPECT_EQ(dentist.at("kind"), "event");
    // The key must be present with a null value; looking up an absent key would throw.
    EXPECT_TRUE(dentist.at("task_id").is_null());
    EXPECT_EQ(dentist.at("title"), "Dentist");
    EXPECT_EQ(json.at("undated").at(0).at("id"), 4);
    EXPECT_EQ(json.at("now").at("task_id"), 1);
    EXPECT_EQ(json.at("now_minutes_left"), 20);
    EXPECT_EQ(json.at("now_left"), "20 minutes");
    EXPECT_EQ(json.at("also_now"), 1);
}

TEST_F(CliWeekOutput, NothingRunningIsSaid)
{
    // Two hours before the first task starts. It has to be set before week() is called, since the
    // plan is built from it.
    now = at(2, 7);
    const WeekPlan plan = week();
    EXPECT_TRUE(formatWeek(plan, now).endsWith(QStringLiteral("\nNothing runs now.\n")));
    const boost::json::value json = parsedJson(jsonText(weekJson(plan, now)));
    EXPECT_TRUE(json.at("now").is_null());
    EXPECT_TRUE(json.at("now_left").is_null());
    EXPECT_EQ(json.at("also_now"), 0);
}

TEST(CliOutput, NowSlicesInTextAndJson)
{
    const QList<Todo> todos{timed(1, "A", 2, "11:00", 60), timed(2, "B", 2, "12:00", 90)};
    const QDateTime now = at(2, 9);
    const QList<NowSlice> slices = nowSlices(todos, now);
    // A runs 10:00-11:00 and B, due 12:00 with 90 minutes, runs 10:30-12:00. The slices are cut at
    // 10:30 and 11:00, where the set of running tasks changes. In the shared half hour A is named
    // and B is only counted. The idle hour from 09:00 gets no slice.
    expectText(formatNow(slices), QStringLiteral("Mon, Jun 2  10:00-10:30  #1 A\n"
                                                "Mon, Jun 2  10:30-11:00  #1 A  (+1 other)\n"
                                                "Mon, Jun 2  11:00-12:00  #2 B\n"));
    const boost::json::value json = parsedJson(jsonText(nowJson(slices, now)));
    EXPECT_EQ(json.at("now"), "2025-06-02T09:00:00+02:00");
    const auto& second = json.at("slices").at(1);
    EXPECT_EQ(second.at("from"), "2025-06-02T10:30:00+02:00");
    EXPECT_EQ(second.at("until"), "2025-06-02T11:00:00+02:00");
    EXPECT_EQ(second.at("task_id"), 1);
    EXPECT_EQ(second.at("title"), "A");
    EXPECT_EQ(second.at("others"), 1);
    expectText(formatNow({}), QStringLiteral("Nothing planned for the next 18 hours.\n"));
}

TEST(CliOutput, InvitationsReadAsSentences)
{
    Invitation invitation;
    invitation.id = 3;
    invitation.targetName = QStringLiteral("Family");
    invitation.access = QStringLiteral("write");
    invitation.fromName = QStringLiteral("Ann");
    invitation.fromEmail = QStringLiteral("ann@example.com");
    // The access "write" is spelled out as what the reader may do, and the sender's address closes
    // the line.
    expectText(formatInvitations({invitation}),
              QStringLiteral("#3  Ann shared the list Family with you. You can add and tick off tasks. "
                             "<ann@example.com>\n"));
    expectText(formatInvitations({}), QStringLiteral("No invitations.\n"));
}

TEST(TerminalText, ReplacesControlCharactersButTabAndNewline)
{
    struct Case {
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("Plain title\twith tab\n"), QStringLiteral("Plain title\twith tab\n")},
        {QStringLiteral("\u001b[31mred\u001b[0m"), QStringLiteral("\uFFFD[31mred\uFFFD[0m")},
        {QStringLiteral("a\rb\u0007c\u0008d"), QStringLiteral("a\uFFFDb\uFFFDc\uFFFDd")},
        {QStringLiteral("csi\u009b2Jnel\u0085"), QStringLiteral("csi\uFFFD2Jnel\uFFFD")},
        {QStringLiteral("Übersicht – März €"), QStringLiteral("Übersicht – März €")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminalText(c.text), c.shown) << c.text.toStdString();
}

} // namespace
} // namespace orvel
