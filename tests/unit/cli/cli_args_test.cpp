// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "cli/cli_args.h"
#include "support/lists.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::words;

// Feeds word lists to parseCliArgs and checks the two things it can return: a filled CliArgs or a
// CliUsageError with a message. Tests of accepted input go through parsed(), which unwraps the
// arguments and records a failure if they were refused; the table of refused input calls the
// parser directly and compares the full message. Expected local times are built with local(), so
// they follow the process time zone, and the cases about clock changes hold only when that zone is
// Berlin's.
CliArgs parsed(std::initializer_list<const char*> list)
{
    const auto result = parseCliArgs(words(list));
    // A fatal assertion cannot be used in a function that returns a value. The failure is recorded
    // with the parser's message and default arguments are returned, so the calling test goes on
    // and may report further mismatches that follow from this one.
    if (const auto* error = std::get_if<CliUsageError>(&result)) {
        ADD_FAILURE() << "refused: " << error->message.toStdString();
        return {};
    }
    return std::get<CliArgs>(result);
}

// No zone is passed, so the result is in local time, like the times typed on the command line.
QDateTime local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

TEST(CliArgs, ANowInTheRepeatedHourIsItsFirstOccurrence)
{
    // The tests run in Berlin, where 02:30 happens twice on 2025-10-26.
    const CliArgs args = parsed({"--now", "2025-10-26T02:30", "now", "--json"});
    // Fatal, because the next line dereferences the value.
    ASSERT_TRUE(args.now);
    // The first 02:30 is still summer time, two hours ahead of UTC, hence 00:30 UTC. The second
    // one would be 01:30 UTC. Comparing milliseconds since the epoch tells them apart, which the
    // clock reading alone cannot.
    EXPECT_EQ(args.now->toMSecsSinceEpoch(),
              QDateTime(QDate(2025, 10, 26), QTime(0, 30), Qt::UTC).toMSecsSinceEpoch());
}

TEST(CliArgs, AddReadsEveryTaskOption)
{
    // The input mixes both spellings of a value, "--group=7" and "--priority 3", and pads title
    // and notes with blanks that must be trimmed. "9:05" has to come out as "09:05", and "1h 30m"
    // as 60 + 30 = 90 minutes.
    const CliArgs args = parsed({"add", "  Write report ", "--notes", " draft ", "--group=7",
                                 "--priority", "3", "--due", "2025-06-02", "--time", "9:05",
                                 "--estimate", "1h 30m", "--remind", "2025-06-02T08:00",
                                 "--remind", "2025-06-01T20:00", "--remind=2025-06-02T08:00",
                                 "--auto-complete"});
    EXPECT_EQ(args.command, CliCommand::Add);
    const CliTaskOptions& task = args.task;
    EXPECT_EQ(task.title, QStringLiteral("Write report"));
    EXPECT_EQ(task.notes, QStringLiteral("draft"));
    EXPECT_EQ(task.group, 7);
    EXPECT_EQ(task.priority, 3);
    EXPECT_EQ(task.due, QDate(2025, 6, 2));
    EXPECT_EQ(task.time, QStringLiteral("09:05"));
    EXPECT_EQ(task.estimate, 90);
    EXPECT_TRUE(task.estimateGiven);
    // Sorted, and the same moment given twice is kept once.
    const QList<QDateTime> reminders{local(2025, 6, 1, 20, 0), local(2025, 6, 2, 8, 0)};
    EXPECT_EQ(task.reminders, reminders);
    EXPECT_EQ(task.autoComplete, true);
}

TEST(CliArgs, GlobalOptionsStandBeforeOrAfterTheCommand)
{
    const CliArgs before = parsed({"--api", "http://127.0.0.1:9000", "--now", "2025-06-04T10:30",
                                   "week", "--day"});
    const CliArgs after = parsed({"week", "--day", "--now=2025-06-04T10:30",
                                  "--api=http://127.0.0.1:9000"});
    // Compares the whole result, so a field that depends on option order fails here. The checks
    // after it are needed as well, since two equally wrong results would also be equal.
    EXPECT_EQ(before, after);
    EXPECT_EQ(before.api, QStringLiteral("http://127.0.0.1:9000"));
    EXPECT_EQ(before.now, local(2025, 6, 4, 10, 30));
    EXPECT_TRUE(before.day);
}

TEST(CliArgs, EditMapsTheClearFlags)
{
    const CliArgs args = parsed({"edit", "12", "--title", "New", "--no-group", "--no-due",
                                 "--no-time", "--no-estimate", "--no-auto-complete"});
    EXPECT_EQ(args.id, 12);
    EXPECT_EQ(args.task.title, QStringLiteral("New"));
    EXPECT_TRUE(args.task.noGroup);
    EXPECT_TRUE(args.task.noDue);
    EXPECT_TRUE(args.task.noTime);
    EXPECT_TRUE(args.task.noEstimate);
    // Unlike the other clear flags, this one has no field of its own: it writes false to the field
    // that --auto-complete sets to true.
    EXPECT_EQ(args.task.autoComplete, false);
}

TEST(CliArgs, BlankEstimateMeansNoEstimate)
{
    const CliArgs args = parsed({"edit", "3", "--estimate", "   "});
    // The flag records that the option was present even though no value came out of it. That keeps
    // "clear the estimate" distinct from "leave it alone", and a blank estimate counts as a change
    // for edit.
    EXPECT_TRUE(args.task.estimateGiven);
    EXPECT_FALSE(args.task.estimate.has_value());
}

TEST(CliArgs, CommandsWithTheirValues)
{
    const CliArgs list = parsed({"list", "--group", "4", "--filter", "today", "--json"});
    EXPECT_EQ(list.group, 4);
    EXPECT_EQ(list.filter, CliFilter::Today);
    EXPECT_TRUE(list.json);
    // The --group of list is a filter and lands in the top-level field; the task's own group must
    // stay unset.
    EXPECT_FALSE(list.task.group.has_value());

    const CliArgs reg = parsed({"register", "kim@example.com", "kim", "Kim Doe"});
    EXPECT_EQ(reg.email, QStringLiteral("kim@example.com"));
    EXPECT_EQ(reg.username, QStringLiteral("kim"));
    EXPECT_EQ(reg.name, QStringLiteral("Kim Doe"));

    const CliArgs move = parsed({"reschedule", "5", "--to", "2025-06-03T14:00", "--minutes", "45"});
    EXPECT_EQ(move.id, 5);
    EXPECT_EQ(move.to, local(2025, 6, 3, 14, 0));
    EXPECT_EQ(move.minutes, 45);

    const CliArgs week = parsed({"week", "--date", "2025-06-04"});
    EXPECT_EQ(week.date, QDate(2025, 6, 4));
    EXPECT_FALSE(week.day);

    // "--" lets a title begin with a dash.
    EXPECT_EQ(parsed({"add", "--", "--weird title"}).task.title, QStringLiteral("--weird title"));
    // Written like an option, yet it yields a command, so it stands alone without "No command
    // given."
    EXPECT_EQ(parsed({"--help"}).command, CliCommand::Help);
    EXPECT_EQ(parsed({"decline", "8"}).command, CliCommand::Decline);
}

TEST(CliArgs, BadUsageNamesTheArgument)
{
    struct Case {
        std::initializer_list<const char*> args;
        const char* message;
    };
    // Some rows also fix which complaint comes first: "--due a --due b" is reported as given
    // twice, not as a bad date. In the edit row --time precedes --due, so the skipped hour can
    // only be found once both are known.
    const Case cases[] = {
        {{}, "No command given."},
        {{"frobnicate"}, "Unknown command \"frobnicate\"."},
        {{"list", "--colour"}, "Unknown option --colour."},
        {{"list", "--due", "2025-01-01"}, "--due is not an option of list."},
        {{"add", "x", "--notes"}, "--notes needs a value."},
        {{"list", "--json=yes"}, "--json takes no value."},
        {{"add", "x", "--due", "a", "--due", "b"}, "--due is given twice."},
        {{"login"}, "login needs IDENTIFIER."},
        {{"register", "a@b.c", "kim"}, "register needs NAME."},
        {{"done", "4", "5"}, "Unexpected argument \"5\" after done."},
        {{"done", "x4"}, "The task ID must be a positive whole number, not \"x4\"."},
        {{"accept", "0"}, "The invitation ID must be a positive whole number, not \"0\"."},
        {{"add", "   "}, "TITLE: Give your task a title."},
        {{"edit", "3", "--title", ""}, "--title: Give your task a title."},
        {{"add", "x", "--priority", "4"}, "--priority must be a whole number from 1 to 3, not \"4\"."},
        {{"add", "x", "--due", "2025-02-30"}, "--due must be a date as YYYY-MM-DD, not \"2025-02-30\"."},
        {{"add", "x", "--time", "24:00"}, "--time must be a time of day as HH:MM, not \"24:00\"."},
        {{"add", "x", "--remind", "2025-06-02 08:00"},
         "--remind must be a local time as YYYY-MM-DDTHH:MM, not \"2025-06-02 08:00\"."},
        {{"add", "x", "--estimate", "abc"}, "--estimate: Could not read \"abc\" as a length of time."},
        {{"add", "x", "--estimate", "0.4"}, "--estimate: A task takes more than no time at all."},
        {{"add", "x", "--estimate", "8d"},
         "--estimate: That is longer than a week. Split it into smaller tasks."},
        {{"list", "--filter", "late"}, "--filter must be all, today, active or completed, not \"late\"."},
        {{"edit", "3", "--due", "2025-06-02", "--no-due"}, "--due and --no-due cannot be used together."},
        {{"edit", "3"}, "edit needs at least one option to change."},
        {{"add", "x", "--no-due"}, "--no-due is not an option of add."},
        {{"reschedule", "3"}, "reschedule needs --to YYYY-MM-DDTHH:MM."},
        {{"reschedule", "3", "--to", "2025-06-02T10:00", "--minutes", "0"},
         "--minutes must be a whole number from 1 to 1000000, not \"0\"."},
        {{"whoami", "--api", "ftp://example.com"},
         "--api: The service address \"ftp://example.com\" must start with https:// (or http:// for "
         "this machine)."},
        {{"now", "--now", "tomorrow"}, "--now must be a local time as YYYY-MM-DDTHH:MM, not \"tomorrow\"."},
        // The tests run in Europe/Berlin, where 2025-03-30 02:30 does not exist.
        {{"add", "x", "--remind", "2025-03-30T02:30"},
         "--remind: 2025-03-30T02:30 does not exist in local time (the clocks skip it)."},
        {{"add", "x", "--due", "2025-03-30", "--time", "2:30"},
         "--time: 2025-03-30 02:30 does not exist in local time (the clocks skip it)."},
        {{"edit", "3", "--time", "02:15", "--due", "2025-03-30"},
         "--time: 2025-03-30 02:15 does not exist in local time (the clocks skip it)."},
    };
    for (const Case& c : cases) {
        const auto result = parseCliArgs(words(c.args));
        const auto* error = std::get_if<CliUsageError>(&result);
        // Fatal, because the pointer is dereferenced next; the expected message identifies the row
        // that was wrongly accepted. A wrong text below is not fatal, so one run lists all such
        // rows up to that point.
        ASSERT_NE(error, nullptr) << c.message;
        EXPECT_EQ(error->message, QString::fromUtf8(c.message));
    }
}

} // namespace
} // namespace orvel
