// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "e2e/cli_fixture.h"

namespace orvel::test {
namespace {

// Wednesday 4 June 2025: three overlapping tasks in the morning, one all-day task on
// Thursday, one on Saturday (hidden: the weekend is not shown by default) and one undated.
class CliPlan : public CliTest {
protected:
    // A skip or fatal failure in the base SetUp returns only from that function. Without the check
    // this one would go on and use `cli`, which is still null then.
    void SetUp() override
    {
        CliTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(cli->registerAccount(kim).code, 0);
        // The due time is where a task's block ends and the estimate reaches back from it: due
        // 10:00 with 60 minutes runs from 09:00 to 10:00. Review so takes 09:30 to 10:30 and Lunch
        // prep 10:00 to 11:00, its "1h" meaning the same 60 minutes.
        standup = cli->add(kim, args({"Standup", "--due", "2025-06-04", "--time", "10:00", "--estimate", "60"}));
        review = cli->add(kim, args({"Review", "--due", "2025-06-04", "--time", "10:30", "--estimate", "60"}));
        lunch = cli->add(kim, args({"Lunch prep", "--due", "2025-06-04", "--time", "11:00", "--estimate", "1h"}));
        rent = cli->add(kim, args({"Pay rent", "--due", "2025-06-05"}));
        saturday = cli->add(kim, args({"Market", "--due", "2025-06-07", "--time", "09:00"}));
        book = cli->add(kim, args({"Read book"}));
        // An id of 0 means that the task was not added, and the expectations below would then
        // compare against nothing real.
        ASSERT_TRUE(standup && review && lunch && rent && saturday && book);
    }

    const QString kim = QStringLiteral("kim");
    std::int64_t standup = 0, review = 0, lunch = 0, rent = 0, saturday = 0, book = 0;
};

// Review starts at 09:30 while Standup still runs, so it needs a second lane. Lunch prep starts at
// 10:00, just as Standup ends, and takes lane 0 again: touching blocks do not overlap. All three
// report two lanes because Review links them into one group.
TEST_F(CliPlan, WeekJsonPacksLanesAndNamesWhatRunsNow)
{
    // `--now` fixes the moment, so the answer does not depend on the day the test runs.
    const auto week = cli->json(kim, args({"week", "--now", "2025-06-04T09:40"}));
    ASSERT_TRUE(week.is_object());
    EXPECT_EQ(week.at("first"), "2025-06-02");
    // The end is the last day shown, Friday, and not the day after it.
    EXPECT_EQ(week.at("end"), "2025-06-06");
    EXPECT_EQ(week.at("due_count"), 5); // the hidden Saturday counts
    ASSERT_EQ(week.at("days").as_array().size(), 5u);

    // The days start on Monday, so index 2 is Wednesday and index 3, used below, Thursday.
    const auto& wednesday = week.at("days").at(2);
    EXPECT_EQ(wednesday.at("date"), "2025-06-04");
    const auto& timed = wednesday.at("timed").as_array();
    ASSERT_EQ(timed.size(), 3u);
    const std::int64_t order[] = {standup, review, lunch};
    const int lanes[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(timed.at(i).at("task_id"), order[i]);
        EXPECT_EQ(timed.at(i).at("lane"), lanes[i]);
        EXPECT_EQ(timed.at(i).at("lanes"), 2);
    }
    EXPECT_EQ(timed.at(1).at("start"), "2025-06-04T09:30:00+02:00");
    EXPECT_EQ(timed.at(1).at("end"), "2025-06-04T10:30:00+02:00");
    EXPECT_EQ(week.at("days").at(3).at("all_day").at(0).at("task_id"), rent);

    ASSERT_EQ(week.at("undated").as_array().size(), 1u);
    EXPECT_EQ(week.at("undated").at(0).at("id"), book);
    // At 09:40 both Standup and Review run. Standup, which started first and ends first, is the
    // one named, with 20 minutes left until 10:00; Review is the one counted in `also_now`.
    EXPECT_EQ(week.at("now").at("task_id"), standup);
    EXPECT_EQ(week.at("now_minutes_left"), 20);
    EXPECT_EQ(week.at("also_now"), 1);
}

TEST_F(CliPlan, WeekTextAndOneDay)
{
    const auto week = cli->run(kim, args({"week", "--now", "2025-06-04T09:40"}));
    ASSERT_EQ(week.code, 0) << week.err.toStdString();
    // The text counts lanes from 1, where the JSON counts them from 0: Review is lane 2/2 here and
    // lane 1 there.
    const QString wednesday = QStringLiteral("Wednesday, Jun 4\n"
                                             "  09:00-10:00  lane 1/2  [ ] #%1 Standup\n"
                                             "  09:30-10:30  lane 2/2  [ ] #%2 Review\n"
                                             "  10:00-11:00  lane 1/2  [ ] #%3 Lunch prep\n")
                                  .arg(standup)
                                  .arg(review)
                                  .arg(lunch);
    EXPECT_TRUE(week.out.contains(wednesday)) << week.out.toStdString();
    EXPECT_TRUE(week.out.startsWith(QStringLiteral("Mon, Jun 2 to Fri, Jun 6 2025 · 5 deadlines\n")));
    EXPECT_TRUE(week.out.contains(QStringLiteral("Undated\n  [ ] #%1 Read book\n").arg(book)));
    EXPECT_TRUE(week.out.endsWith(
        QStringLiteral("Now: #%1 Standup (09:00-10:00), 20 minutes left; 1 more running\n").arg(standup)))
        << week.out.toStdString();

    // One day, of another date than now: the Saturday is shown when asked for alone.
    const auto day = cli->json(kim, args({"week", "--day", "--date", "2025-06-07", "--now", "2025-06-04T09:40"}));
    ASSERT_EQ(day.at("days").as_array().size(), 1u);
    EXPECT_EQ(day.at("days").at(0).at("timed").at(0).at("task_id"), saturday);
    // Asked for one day, the count covers that day alone, unlike the week's 5.
    EXPECT_EQ(day.at("due_count"), 1);
    // What runs now is found even when it lies outside the day shown.
    EXPECT_EQ(day.at("now").at("task_id"), standup);
}

// The time ahead is cut wherever a task starts or ends, and each slice names one task and counts
// the others running beside it. Nothing runs between 08:00 and 09:00, and that gap gets no slice.
TEST_F(CliPlan, NowSlicesOverTheNextHours)
{
    const auto now = cli->json(kim, args({"now", "--now", "2025-06-04T08:00"}));
    ASSERT_TRUE(now.is_object());
    EXPECT_EQ(now.at("now"), "2025-06-04T08:00:00+02:00");
    struct Expected {
        const char* from;
        const char* until;
        std::int64_t task;
        int others;
    };
    // From 10:00 Review is named although Lunch prep has just begun: the task that started earlier
    // goes first, and Lunch prep is the one other. Once Review ends at 10:30, Lunch prep is left
    // alone.
    const Expected expected[] = {
        {"2025-06-04T09:00:00+02:00", "2025-06-04T09:30:00+02:00", standup, 0},
        {"2025-06-04T09:30:00+02:00", "2025-06-04T10:00:00+02:00", standup, 1},
        {"2025-06-04T10:00:00+02:00", "2025-06-04T10:30:00+02:00", review, 1},
        {"2025-06-04T10:30:00+02:00", "2025-06-04T11:00:00+02:00", lunch, 0},
    };
    const auto& slices = now.at("slices").as_array();
    // Stops the test here if there are too few slices, since the loop reads four of them by index.
    ASSERT_GE(slices.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(slices.at(i).at("from"), expected[i].from) << i;
        EXPECT_EQ(slices.at(i).at("until"), expected[i].until) << i;
        EXPECT_EQ(slices.at(i).at("task_id"), expected[i].task) << i;
        EXPECT_EQ(slices.at(i).at("others"), expected[i].others) << i;
    }
    // Then the rent's assumed window, 16:30 to 17:00 on Thursday, is beyond 18 hours.
    EXPECT_EQ(slices.size(), 4u);

    // The text form has to open with the same first slice, without a line for the idle hour before
    // it.
    const auto text = cli->run(kim, args({"now", "--now", "2025-06-04T08:00"}));
    EXPECT_TRUE(text.out.startsWith(QStringLiteral("Wed, Jun 4  09:00-09:30  #%1 Standup\n").arg(standup)))
        << text.out.toStdString();
}

} // namespace
} // namespace orvel::test
