// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "e2e/cli_fixture.h"

namespace orvel::test {
namespace {

// Wednesday 4 June 2025 at 08:00: three overlapping tasks in the morning, a task due on
// Thursday without a time (it stays in the all-day strip) and one undated task.
class CliSchedule : public CliTest {
protected:
    // The tasks get the same wall-clock plan in each test: a time is the deadline and the estimate
    // counts back from it. Standup is due at 10:00 and takes 60 minutes, so it fills 09:00-10:00;
    // Review fills 09:30-10:30 and Lunch prep 10:00-11:00.
    void SetUp() override
    {
        CliTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked here before cli is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(cli->registerAccount(kim).code, 0);
        standup = cli->add(kim, args({"Standup", "--due", "2025-06-04", "--time", "10:00", "--estimate", "60"}));
        review = cli->add(kim, args({"Review", "--due", "2025-06-04", "--time", "10:30", "--estimate", "60"}));
        lunch = cli->add(kim, args({"Lunch prep", "--due", "2025-06-04", "--time", "11:00", "--estimate", "1h"}));
        rent = cli->add(kim, args({"Pay rent", "--due", "2025-06-05"}));
        book = cli->add(kim, args({"Read book"}));
        // An id of 0 stands for an add that failed. Stopping here keeps the tests from searching
        // for a task that was never stored.
        ASSERT_TRUE(standup && review && lunch && rent && book);
    }

    // Finds a task among the timed entries of one day, where day counts from the first day of the
    // week: 0 is Monday 2 June, 2 is Wednesday. It returns a copy, or null when the task is not
    // there; calling at("start") on that null throws and fails the test.
    [[nodiscard]] boost::json::value timedOn(const boost::json::value& week, int day, std::int64_t id) const
    {
        for (const auto& item : week.at("days").at(day).at("timed").as_array()) {
            if (item.at("task_id").to_number<std::int64_t>() == id)
                return item;
        }
        return nullptr;
    }

    const QString kim = QStringLiteral("kim");
    // The ids come from the server, so expected texts and JSON are built from these fields and not
    // from fixed numbers.
    std::int64_t standup = 0, review = 0, lunch = 0, rent = 0, book = 0;
};

// Review can start half an hour earlier, at 09:00, and then takes the one working hour before
// Standup's 10:00 deadline, which leaves Standup unplaced. Lunch prep already sits at 10:00-11:00
// and is not listed. Read book has no estimate and gets 30 minutes from 11:00.
TEST_F(CliSchedule, ProposesWithoutChangingAndApplyMovesWhatWeekThenShows)
{
    const auto proposal = cli->json(kim, args({"plan", "--now", "2025-06-04T08:00"}));
    ASSERT_TRUE(proposal.is_object());
    // Comparing parsed values makes the order of keys irrelevant, but the order of moves still
    // counts: Review comes before Read book. The three arg calls fill %1, %2 and %3 in turn, so
    // they must follow the order review, book, standup.
    const auto expected = boost::json::parse(
        QStringLiteral(
            R"({"first":"2025-06-02","end":"2025-06-06","hours":{"start":"09:00","end":"17:00"},"gap":0,)"
            R"("moves":[{"task_id":%1,"title":"Review","kind":"earlier",)"
            R"("from_start":"2025-06-04T09:30:00+02:00","from_end":"2025-06-04T10:30:00+02:00",)"
            R"("start":"2025-06-04T09:00:00+02:00","end":"2025-06-04T10:00:00+02:00"},)"
            R"({"task_id":%2,"title":"Read book","kind":"scheduled","from_start":null,"from_end":null,)"
            R"("start":"2025-06-04T11:00:00+02:00","end":"2025-06-04T11:30:00+02:00"}],)"
            R"("unplaced":[{"task_id":%3,"title":"Standup","reason":"no free time before its deadline"}]})")
            .arg(review)
            .arg(book)
            .arg(standup)
            .toStdString());
    EXPECT_EQ(proposal, expected) << boost::json::serialize(proposal);

    // Without --apply nothing changed.
    const auto before = cli->json(kim, args({"week", "--now", "2025-06-04T08:00"}));
    EXPECT_EQ(timedOn(before, 2, review).at("start"), "2025-06-04T09:30:00+02:00");
    EXPECT_EQ(before.at("undated").as_array().size(), 1u);

    const auto applied = cli->json(kim, args({"plan", "--apply", "--now", "2025-06-04T08:00"}));
    // Applying reports the same moves as the preview, because the preview left the stored tasks
    // alone and the pinned time is the same.
    EXPECT_EQ(applied, expected) << boost::json::serialize(applied);

    const auto after = cli->json(kim, args({"week", "--now", "2025-06-04T08:00"}));
    EXPECT_EQ(timedOn(after, 2, review).at("start"), "2025-06-04T09:00:00+02:00");
    EXPECT_EQ(timedOn(after, 2, review).at("end"), "2025-06-04T10:00:00+02:00");
    EXPECT_EQ(timedOn(after, 2, book).at("start"), "2025-06-04T11:00:00+02:00");
    EXPECT_EQ(timedOn(after, 2, book).at("end"), "2025-06-04T11:30:00+02:00");
    // An unplaced task keeps its old slot even when that now overlaps: Standup and Review both
    // show 09:00-10:00.
    EXPECT_EQ(timedOn(after, 2, standup).at("start"), "2025-06-04T09:00:00+02:00"); // it stayed
    EXPECT_TRUE(after.at("undated").as_array().empty());
    // Index 3 is Thursday. Pay rent has a date but no time, so the plan leaves it in the all-day
    // strip.
    EXPECT_EQ(after.at("days").at(3).at("all_day").at(0).at("task_id"), rent);

    // The planned week plans to nothing more.
    const auto again = cli->json(kim, args({"plan", "--now", "2025-06-04T08:00"}));
    EXPECT_TRUE(again.at("moves").as_array().empty()) << boost::json::serialize(again);
}

// Neither plan here uses --apply, so the second one starts from the same tasks as the first.
TEST_F(CliSchedule, TextNamesEachMoveAndHoursAndGapAreHonoured)
{
    const auto text = cli->run(kim, args({"plan", "--now", "2025-06-04T08:00"}));
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    // The summary is compared as a prefix since the task lines follow it. They are checked one by
    // one below, with the ids filled in.
    EXPECT_TRUE(text.out.startsWith(QStringLiteral(
        "Mon, Jun 2 to Fri, Jun 6 2025 · working hours 09:00 to 17:00\n"
        "Moves 1 task earlier · schedules 1 undated task · 1 cannot fit before its deadline.\n")))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Wed 09:00-10:00  from Wed 09:30-10:30  #%1  Review\n").arg(review)))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(
        QStringLiteral("#%1  Standup  no free time before its deadline\n").arg(standup)));

    // From 10:00 with a quarter of an hour between tasks, on the day alone: the lunch prep
    // keeps its place, the stand-up and the review find no room before their deadlines and
    // stay, and the book goes after the lunch prep with the gap.
    const auto day = cli->json(kim, args({"plan", "--day", "--hours", "10:00-12:00", "--gap", "15", "--now",
                                          "2025-06-04T08:00"}));
    EXPECT_EQ(day.at("first"), "2025-06-04");
    EXPECT_EQ(day.at("end"), "2025-06-04");
    EXPECT_EQ(day.at("hours").at("start"), "10:00");
    EXPECT_EQ(day.at("gap"), 15);
    ASSERT_EQ(day.at("moves").as_array().size(), 1u) << boost::json::serialize(day);
    EXPECT_EQ(day.at("moves").at(0).at("task_id"), book);
    EXPECT_EQ(day.at("moves").at(0).at("start"), "2025-06-04T11:15:00+02:00");
    // Standup's deadline is the very start of the 10:00 window. Review has 30 minutes until 10:30
    // but needs 60.
    ASSERT_EQ(day.at("unplaced").as_array().size(), 2u);
    EXPECT_EQ(day.at("unplaced").at(0).at("task_id"), standup);
    EXPECT_EQ(day.at("unplaced").at(1).at("task_id"), review);

    // The end lies before the start, which is an error in the command line itself and gives status
    // 2, not the 1 of a refused or failed request.
    const auto bad = cli->run(kim, args({"plan", "--hours", "17:00-09:00"}));
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--hours must be"))) << bad.err.toStdString();
}

} // namespace
} // namespace orvel::test
