// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include <ctime>

namespace orvel::servertest {
namespace {

using boost::json::object;

// Days from Monday of this week back to today.
int daysSinceMonday()
{
    // Uses local time, so the week turns at local midnight.
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_wday counts from Sunday as 0. Adding 6 modulo 7 makes Monday 0: Wednesday (3) gives 2 and
    // Sunday (0) gives 6.
    return (tm.tm_wday + 6) % 7;
}

// Reads the generated password from the startup output, signs in with it and counts what the
// seeding made. The server is then restarted on the same database to show that seeding again adds
// nothing.
TEST(DemoData, SeedingPrintsTheAccountsAndFillsTwoWeeksRelativeToToday)
{
    ServerProcess server({"--seed-demo"});
    const auto &lines = server.startupLines();
    ASSERT_EQ(lines.size(), 2U);
    const std::string prefix = "demo account: demo@example.com / ";
    // rfind with position 0 can match only at the start of the line. Fatal, as the password is
    // whatever follows the prefix.
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0U) << lines[0];
    const std::string password = lines[0].substr(prefix.size());
    EXPECT_GE(password.size(), 10U);

    TestClient api(server.host(), server.port());
    auto login = api.post("/api/auth/token/", object{{"email", "demo@example.com"}, {"password", password}});
    ASSERT_EQ(login.status, 200) << describe(login);
    api.token = text(login.object(), "access");

    const std::string monday = dayFromToday(-daysSinceMonday());
    // Thirteen days after Monday is the Sunday of next week. On a Wednesday the range runs from 2
    // days ago to 11 days ahead.
    const std::string lastSunday = dayFromToday(-daysSinceMonday() + 13);
    auto tasks = api.get("/api/todos/").array();
    int dated = 0;
    int undated = 0;
    int withReminders = 0;
    int withTimes = 0;
    int withEstimates = 0;
    for (const auto &t : tasks) {
        const auto &task = t.as_object();
        // Leaves out tasks that others share with the demo account; the counts below are for its
        // own.
        if (text(task, "access") != "owner") {
            continue;
        }
        // Must come before the date is read as text, since an undated task holds null there.
        if (task.at("due_date").is_null()) {
            ++undated;
            continue;
        }
        const std::string due = text(task, "due_date");
        // Plain text comparison puts dates in order because the year comes first and each part has
        // a fixed width.
        EXPECT_GE(due, monday);
        EXPECT_LE(due, lastSunday);
        ++dated;
        withTimes += task.at("due_time").is_string() ? 1 : 0;
        withEstimates += task.at("estimated_minutes").is_int64() ? 1 : 0;
        withReminders += task.at("reminders").as_array().empty() ? 0 : 1;
    }
    EXPECT_EQ(dated, 30);
    EXPECT_GE(undated, 3);
    // Equal to the number of dated tasks, so each of them has a time; the next check does the same
    // for estimates.
    EXPECT_EQ(withTimes, 30);
    EXPECT_EQ(withEstimates, 30);
    EXPECT_GE(withReminders, 10);

    auto groups = api.get("/api/categories/").array();
    int nested = 0;
    int sharedWithMe = 0;
    // Filled in by name below, because ids are given out by the server and the public link query
    // needs one.
    std::int64_t learning = 0;
    for (const auto &g : groups) {
        const auto &group = g.as_object();
        nested += group.at("parent").is_int64() ? 1 : 0;
        sharedWithMe += text(group, "access") != "owner" ? 1 : 0;
        if (text(group, "name") == "Learning") {
            learning = group.at("id").as_int64();
        }
    }
    EXPECT_GE(nested, 2);
    EXPECT_EQ(sharedWithMe, 1);
    EXPECT_EQ(api.get("/api/invitations/").array().size(), 1U);
    EXPECT_EQ(api.get("/api/public-links/?category=" + std::to_string(learning)).array().size(), 1U);
    // Ends 14 days from today, which reaches past next week's Sunday whatever today is.
    auto events = api.get("/api/calendar-events/?from=" + monday + "&to=" + dayFromToday(14)).object();
    EXPECT_GE(events.at("events").as_array().size(), 10U);

    // A second start with the same database keeps the data and says so.
    server.restart();
    // One line instead of two: the password is not printed a second time.
    ASSERT_EQ(server.startupLines().size(), 1U);
    EXPECT_NE(server.startupLines()[0].find("already set up"), std::string::npos);
    TestClient again(server.host(), server.port());
    // Signs in with the username in the email field, and with the password from the first start,
    // which must still hold.
    auto relogin = again.post("/api/auth/token/", object{{"email", "demo"}, {"password", password}});
    ASSERT_EQ(relogin.status, 200);
    again.token = text(relogin.object(), "access");
    // Compares the full list, shared tasks included, so a second round of seeding would show up as
    // a larger count.
    EXPECT_EQ(again.get("/api/todos/").array().size(), tasks.size());
}

TEST(DemoData, TheDemoPasswordCanBeChosen)
{
    ServerProcess server({"--seed-demo", "--demo-password", "chosen-demo-pw"});
    // Fatal, because the next line reads the first element.
    ASSERT_FALSE(server.startupLines().empty());
    EXPECT_EQ(server.startupLines()[0], "demo account: demo@example.com / chosen-demo-pw");
    TestClient api(server.host(), server.port());
    // The printed line alone would not prove that the account was stored with this password, so it
    // is used to sign in.
    auto login = api.post("/api/auth/token/", object{{"email", "demo@example.com"}, {"password", "chosen-demo-pw"}});
    EXPECT_EQ(login.status, 200);
}

} // namespace
} // namespace orvel::servertest
