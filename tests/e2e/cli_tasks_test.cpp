// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "e2e/cli_fixture.h"

#include "services/todo_service.h"

#include <algorithm>

namespace orvel::test {
namespace {

// Runs the task commands for one account and reads the result back with a separate list command,
// so a check rests on what the server stored and not on what the changing command printed.
class CliTasks : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        // Without this check a skipped or failed base SetUp would go on to use cli.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(cli->registerAccount(kim).code, 0);
    }

    // Creates a group for Kim through the service classes and returns its id. With a parent the
    // group becomes a child of it, as garden is of Home below.
    std::int64_t makeGroup(const char* name, std::optional<std::int64_t> parent = std::nullopt)
    {
        // The lambda object holds the captured references that the coroutine reads while it runs,
        // so it is kept in a variable until as() returns.
        auto call = [&](ApiClient& api) -> QCoro::Task<Category> {
            TodoService todos(api);
            co_return co_await todos.createCategory(QStringLiteral("#10b981"), QString::fromUtf8(name), parent);
        };
        return as(kim, call).id;
    }

    // Fetches the list afresh on each call. Results held from before a change are stale, which is
    // why the tests call it again after each step.
    [[nodiscard]] boost::json::value list(const QStringList& extra = {}) const
    {
        return cli->json(kim, QStringList{QStringLiteral("list")} + extra);
    }

    const QString kim = QStringLiteral("kim");
};

// Gives each option a value unlike its default, so an option lost on the way shows up in the check
// of its field. The second half adds a task with a title alone to pin those defaults.
TEST_F(CliTasks, AddSendsEveryOption)
{
    const std::int64_t work = makeGroup("Work");
    const std::int64_t id = cli->add(
        kim, {QStringLiteral("Write report"), QStringLiteral("--notes"), QStringLiteral("first draft"),
              QStringLiteral("--group"), QString::number(work), QStringLiteral("--priority"), QStringLiteral("3"),
              QStringLiteral("--due"), QStringLiteral("2025-06-04"), QStringLiteral("--time"), QStringLiteral("9:05"),
              QStringLiteral("--estimate"), QStringLiteral("1h30"), QStringLiteral("--remind"),
              QStringLiteral("2025-06-04T08:30"), QStringLiteral("--remind"), QStringLiteral("2025-06-03T18:00"),
              QStringLiteral("--auto-complete")});
    ASSERT_NE(id, 0);

    const auto task = taskIn(list(), id);
    ASSERT_TRUE(task.is_object());
    EXPECT_EQ(task.at("title"), "Write report");
    EXPECT_EQ(task.at("notes"), "first draft");
    EXPECT_EQ(task.at("group"), work);
    EXPECT_EQ(task.at("group_name"), "Work");
    EXPECT_EQ(task.at("priority"), 3);
    EXPECT_EQ(task.at("due_date"), "2025-06-04");
    // Typed as 9:05 and stored with two digits for the hour.
    EXPECT_EQ(task.at("due_time"), "09:05");
    // 1h30 is 60 + 30 minutes.
    EXPECT_EQ(task.at("estimated_minutes"), 90);
    EXPECT_EQ(task.at("auto_complete"), true);
    // The reminders were given with the later one first and come back in order of time. Array
    // comparison depends on that order.
    const boost::json::array reminders{"2025-06-03T18:00:00+02:00", "2025-06-04T08:30:00+02:00"};
    EXPECT_EQ(task.at("reminders"), reminders);

    // A plain add sends the editor's defaults.
    const std::int64_t plain = cli->add(kim, {QStringLiteral("Plain")});
    const auto defaults = taskIn(list(), plain);
    // Priority has a real default of 2, while group, due date and estimate stay null and the
    // reminders are an empty array, not null.
    EXPECT_EQ(defaults.at("priority"), 2);
    EXPECT_TRUE(defaults.at("group").is_null());
    EXPECT_TRUE(defaults.at("due_date").is_null());
    EXPECT_TRUE(defaults.at("estimated_minutes").is_null());
    EXPECT_EQ(defaults.at("reminders").as_array().size(), 0u);
}

// A bad estimate is found while the command line is read, so the exit status is 2 and no task is
// created. The empty list at the end proves the second part.
TEST_F(CliTasks, BadEstimateSendsNothing)
{
    // 8d is a readable length but exceeds the limit of a week; the message for it is compared in
    // full below.
    for (const char* estimate : {"8d", "soon", "0.4"}) {
        const auto result = cli->run(kim, args({"add", "Too long", "--estimate", estimate}));
        EXPECT_EQ(result.code, 2) << estimate;
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("orvel-cli: --estimate: "))) << result.err.toStdString();
    }
    // Usage errors carry a second line that points to --help. Failures reported with status 1 in
    // the other tests do not have it.
    EXPECT_EQ(cli->run(kim, args({"add", "x", "--estimate", "8d"})).err,
              QStringLiteral("orvel-cli: --estimate: That is longer than a week. Split it into smaller tasks.\n"
                             "Run 'orvel-cli --help' for usage.\n"));
    EXPECT_EQ(list().at("tasks").as_array().size(), 0u);
}

// The four tasks differ in date and state so that each filter picks a different set. Passing --now
// makes today independent of the clock of the machine.
TEST_F(CliTasks, ListFiltersUseThePinnedNow)
{
    const std::int64_t today = cli->add(kim, args({"Due today", "--due", "2025-06-04", "--time", "08:00"}));
    const std::int64_t tomorrow = cli->add(kim, args({"Due tomorrow", "--due", "2025-06-05"}));
    const std::int64_t finished = cli->add(kim, args({"Done today", "--due", "2025-06-04"}));
    const std::int64_t undated = cli->add(kim, args({"Some day"}));
    // Ticked before any list is read: this task is due on 4 June as well, and must be missing from
    // today because it is completed.
    ASSERT_EQ(cli->run(kim, {QStringLiteral("done"), QString::number(finished)}).code, 0);

    const auto ids = [&](const QStringList& extra) {
        QList<std::int64_t> found;
        // The answer needs a name of its own. Looping straight over list(extra).at("tasks") would
        // leave the loop with a reference into a temporary that is already gone.
        const auto answer = list(extra);
        for (const auto& task : answer.at("tasks").as_array())
            found.append(task.at("id").to_number<std::int64_t>());
        return found;
    };
    // The service chooses the order; the filters keep it.
    QList<std::int64_t> all = ids({});
    // Sorting by id gives the order in which the tasks were added, as ids grow with each add, and
    // so the result can be compared with a fixed list.
    std::sort(all.begin(), all.end());
    // The extra parentheses stop the macro from splitting the list at its commas.
    EXPECT_EQ(all, (QList<std::int64_t>{today, tomorrow, finished, undated}));
    // At noon the 08:00 task has passed its time but still counts as due today.
    EXPECT_EQ(ids(args({"--filter", "today", "--now", "2025-06-04T12:00"})), QList<std::int64_t>{today});
    // With now moved to 5 June the unfinished task of 4 June drops out, so today means that one
    // date and does not include overdue tasks.
    EXPECT_EQ(ids(args({"--filter", "today", "--now", "2025-06-05T07:00"})), QList<std::int64_t>{tomorrow});
    QList<std::int64_t> active = ids(args({"--filter", "active"}));
    std::sort(active.begin(), active.end());
    EXPECT_EQ(active, (QList<std::int64_t>{today, tomorrow, undated}));
    EXPECT_EQ(ids(args({"--filter", "completed"})), QList<std::int64_t>{finished});

    // People get a table; the task due at 08:00 is late at the pinned noon.
    const auto text = cli->run(kim, args({"list", "--now", "2025-06-04T12:00"}));
    EXPECT_EQ(text.code, 0);
    EXPECT_TRUE(text.out.startsWith(QStringLiteral("ID  "))) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("2025-06-04 08:00 late"))) << text.out.toStdString();
}

// Home holds one task and its child garden two, so a group's own count and its total differ. The
// task without a group must not appear in either.
TEST_F(CliTasks, GroupsShowTheTreeWithCountsAndListFiltersByGroup)
{
    const std::int64_t home = makeGroup("Home");
    const std::int64_t garden = makeGroup("garden", home);
    cli->add(kim, {QStringLiteral("Fix door"), QStringLiteral("--group"), QString::number(home)});
    const std::int64_t mow = cli->add(kim, {QStringLiteral("Mow"), QStringLiteral("--group"), QString::number(garden)});
    const std::int64_t weed = cli->add(kim, {QStringLiteral("Weed"), QStringLiteral("--group"), QString::number(garden)});
    cli->add(kim, {QStringLiteral("No group")});

    const auto text = cli->run(kim, args({"groups"}));
    // The table shows totals: Home has 1 + 2 = 3, garden 2. A child is indented by two more
    // spaces, and ids are padded to the width of the ID heading, so 7 is printed with a space
    // before it.
    EXPECT_EQ(text.out, QStringLiteral("ID  GROUP     TASKS\n"
                                       "%1  Home          3\n"
                                       "%2    garden      2\n")
                            .arg(QString::number(home).rightJustified(2), QString::number(garden).rightJustified(2)));

    const auto json = cli->json(kim, args({"groups"}));
    // A reference into json, which therefore has to stay alive for the checks below.
    const auto& root = json.at("groups").at(0);
    // count covers the tasks directly in the group, total adds those of its children.
    EXPECT_EQ(root.at("count"), 1);
    EXPECT_EQ(root.at("total"), 3);
    EXPECT_EQ(root.at("children").at(0).at("id"), garden);

    const auto onlyGarden = list({QStringLiteral("--group"), QString::number(garden)});
    ASSERT_EQ(onlyGarden.at("tasks").as_array().size(), 2u);
    EXPECT_TRUE(taskIn(onlyGarden, mow).is_object());
    EXPECT_TRUE(taskIn(onlyGarden, weed).is_object());
}

// Starts from a task with nearly every field set, so that clearing has something to remove, then
// edits it in steps. Each edit must leave the fields it does not name as they were.
TEST_F(CliTasks, EditChangesAndClearsFields)
{
    const std::int64_t work = makeGroup("Work");
    // The first title, the 09:00 reminder and the default priority are the values the first edit
    // has to replace.
    const std::int64_t id = cli->add(
        kim, {QStringLiteral("Old"), QStringLiteral("--group"), QString::number(work), QStringLiteral("--due"),
              QStringLiteral("2030-06-04"), QStringLiteral("--time"), QStringLiteral("10:00"),
              QStringLiteral("--estimate"), QStringLiteral("45"), QStringLiteral("--remind"),
              QStringLiteral("2030-06-04T09:00"), QStringLiteral("--auto-complete")});
    ASSERT_NE(id, 0);

    const auto renamed = cli->run(kim, {QStringLiteral("edit"), QString::number(id), QStringLiteral("--title"),
                                        QStringLiteral("New"), QStringLiteral("--priority"), QStringLiteral("1"),
                                        QStringLiteral("--remind"), QStringLiteral("2030-06-04T07:00")});
    EXPECT_EQ(renamed.code, 0) << renamed.err.toStdString();
    EXPECT_EQ(renamed.out, QStringLiteral("Saved [ ] #%1 New\n").arg(id));
    auto task = taskIn(list(), id);
    EXPECT_EQ(task.at("priority"), 1);
    EXPECT_EQ(task.at("group"), work); // untouched fields stay
    // --remind replaces the whole list: the 09:00 reminder is gone and 07:00 stands alone.
    EXPECT_EQ(task.at("reminders"), (boost::json::array{"2030-06-04T07:00:00+02:00"}));

    // Date and time are cleared in the same command, so the task is left with neither.
    const auto cleared = cli->run(kim, {QStringLiteral("edit"), QString::number(id), QStringLiteral("--no-group"),
                                        QStringLiteral("--no-due"), QStringLiteral("--no-time"),
                                        QStringLiteral("--no-estimate"), QStringLiteral("--no-auto-complete")});
    EXPECT_EQ(cleared.code, 0) << cleared.err.toStdString();
    task = taskIn(list(), id);
    EXPECT_TRUE(task.at("group").is_null());
    EXPECT_TRUE(task.at("due_date").is_null());
    EXPECT_TRUE(task.at("due_time").is_null());
    EXPECT_TRUE(task.at("estimated_minutes").is_null());
    EXPECT_EQ(task.at("auto_complete"), false);
    // Clearing five fields at once did not disturb the title set by the edit before.
    EXPECT_EQ(task.at("title"), "New");

    // A blank estimate removes the estimate, as in the editor.
    cli->run(kim, {QStringLiteral("edit"), QString::number(id), QStringLiteral("--estimate"), QStringLiteral("2h")});
    EXPECT_EQ(taskIn(list(), id).at("estimated_minutes"), 120);
    cli->run(kim, {QStringLiteral("edit"), QString::number(id), QStringLiteral("--estimate"), QStringLiteral(" ")});
    EXPECT_TRUE(taskIn(list(), id).at("estimated_minutes").is_null());

    // An unknown id is a well-formed command that cannot be carried out, hence status 1 and not 2.
    const auto missing = cli->run(kim, args({"edit", "9999", "--title", "x"}));
    EXPECT_EQ(missing.code, 1);
    EXPECT_FALSE(missing.err.isEmpty());
}

// Follows one task through its life. The steps build on each other: the task must be open again
// before it is moved, and the last check needs it deleted.
TEST_F(CliTasks, DoneReopenRescheduleAndDelete)
{
    const std::int64_t id = cli->add(kim, args({"Call Bo", "--due", "2025-06-04", "--time", "10:00"}));
    const QString sid = QString::number(id);

    EXPECT_EQ(cli->run(kim, {QStringLiteral("done"), sid}).out, QStringLiteral("[x] #%1 Call Bo\n").arg(id));
    EXPECT_EQ(taskIn(list(), id).at("completed"), true);
    // Repeating done is harmless: it succeeds, says so in other words and leaves the task
    // completed.
    const auto again = cli->run(kim, {QStringLiteral("done"), sid});
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out, QStringLiteral("[x] #%1 Call Bo is already done.\n").arg(id));
    EXPECT_EQ(taskIn(list(), id).at("completed"), true); // not ticked back on
    EXPECT_EQ(cli->run(kim, {QStringLiteral("reopen"), sid}).code, 0);
    EXPECT_EQ(taskIn(list(), id).at("completed"), false);

    // --to gives the due time itself and --minutes the estimate, so the task ends up due at 09:05
    // with 50 minutes, not due at 09:55.
    const auto moved = cli->run(kim, {QStringLiteral("reschedule"), sid, QStringLiteral("--to"),
                                      QStringLiteral("2025-06-05T09:05"), QStringLiteral("--minutes"),
                                      QStringLiteral("50")});
    EXPECT_EQ(moved.code, 0) << moved.err.toStdString();
    auto task = taskIn(list(), id);
    EXPECT_EQ(task.at("due_date"), "2025-06-05");
    EXPECT_EQ(task.at("due_time"), "09:05");
    EXPECT_EQ(task.at("estimated_minutes"), 50);
    // Without --minutes the estimate stays.
    cli->run(kim, {QStringLiteral("reschedule"), sid, QStringLiteral("--to"), QStringLiteral("2025-06-06T14:00")});
    task = taskIn(list(), id);
    EXPECT_EQ(task.at("due_time"), "14:00");
    EXPECT_EQ(task.at("estimated_minutes"), 50);

    EXPECT_EQ(cli->run(kim, {QStringLiteral("delete"), sid}).out, QStringLiteral("Deleted #%1.\n").arg(id));
    EXPECT_TRUE(taskIn(list(), id).is_null());
    // After the delete the id is unknown to the command line, which answers with its own text and
    // status 1.
    const auto gone = cli->run(kim, {QStringLiteral("done"), sid});
    EXPECT_EQ(gone.code, 1);
    EXPECT_EQ(gone.err, QStringLiteral("orvel-cli: There is no task #%1.\n").arg(id));
}

} // namespace
} // namespace orvel::test
