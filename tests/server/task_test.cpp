// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include <httplib.h>

#include <ctime>

namespace orvel::servertest {
namespace {

using boost::json::array;
using boost::json::object;
using boost::json::value;

// Drives the task and group endpoints of a running service over HTTP and compares status codes and
// JSON answers. The tests share one server, but each gets its own people from newPerson, and the
// exact list sizes expected here rely on a new account starting without tasks or groups.
// newTaskBody supplies a valid request in which a test replaces the fields it cares about;
// makeTask posts it and returns the id, and findTask reads the stored state back. The tests for
// bad input also list what is stored afterwards, so a refused request that still left a row behind
// would show.
object newTaskBody(const std::string &title)
{
    // Unset fields go out as an explicit null and the reminders as an empty list. A test can
    // overwrite one key by assignment and the rest remains a request the service accepts.
    return object{{"title", title},       {"notes", ""},         {"category", nullptr},
                  {"priority", 2},        {"due_date", nullptr}, {"due_time", nullptr},
                  {"estimated_minutes", nullptr}, {"auto_complete", false}, {"reminder_times", array{}}};
}

std::int64_t makeTask(TestClient &api, object body)
{
    return createdId(api.post("/api/todos/", body));
}

// Keeps the order of the answer, so a caller that compares several titles has to sort them first.
std::vector<std::string> titles(const array &tasks)
{
    std::vector<std::string> out;
    for (const auto &t : tasks) {
        out.push_back(text(t.as_object(), "title"));
    }
    return out;
}

object findTask(TestClient &api, std::int64_t id)
{
    auto reply = api.get("/api/todos/" + std::to_string(id) + "/");
    // EXPECT and not ASSERT: the fatal macros of GoogleTest return without a value and so cannot
    // be used in a function that returns an object.
    EXPECT_EQ(reply.status, 200) << describe(reply);
    return reply.object();
}

TEST(Tasks, ACreatedTaskComesBackInTheFullAnswerForm)
{
    auto person = newPerson(sharedServer(), "creator");
    auto &api = person.api();
    // An upper-case colour comes back in lower case.
    const auto group = makeGroup(api, "Errands", nullptr, "#FF8800");
    // The spaces around the title are trimmed by the service, while the ones inside it stay.
    object body = newTaskBody("  Buy milk  ");
    body["notes"] = "2 litres";
    body["category"] = group;
    body["priority"] = 3;
    body["due_date"] = "2025-01-05";
    body["due_time"] = "09:30";
    body["estimated_minutes"] = 45;
    body["auto_complete"] = true;
    // One time carries an offset, the other milliseconds. Both come back in UTC with whole
    // seconds: 09:00 at +02:00 becomes 07:00:00Z, and 07:30:00.000Z becomes 07:30:00Z.
    body["reminder_times"] = array{"2025-01-05T09:00:00+02:00", "2025-01-05T07:30:00.000Z"};
    auto reply = api.post("/api/todos/", body);
    ASSERT_EQ(reply.status, 201) << describe(reply);
    auto task = reply.object();

    EXPECT_EQ(text(task, "title"), "Buy milk");
    EXPECT_EQ(text(task, "notes"), "2 litres");
    EXPECT_EQ(task.at("category"), group);
    EXPECT_EQ(text(task, "category_name"), "Errands");
    EXPECT_EQ(text(task, "category_color"), "#ff8800");
    EXPECT_EQ(task.at("priority"), 3);
    EXPECT_EQ(text(task, "priority_label"), "High");
    EXPECT_EQ(text(task, "due_date"), "2025-01-05");
    // Sent as hours and minutes, answered with seconds.
    EXPECT_EQ(text(task, "due_time"), "09:30:00");
    EXPECT_EQ(task.at("estimated_minutes"), 45);
    EXPECT_EQ(task.at("auto_complete"), true);
    // The caller owns this task and has shared it with nobody, which is the case where owner_name
    // is null.
    EXPECT_EQ(text(task, "access"), "owner");
    EXPECT_EQ(task.at("is_shared"), false);
    EXPECT_TRUE(task.at("owner_name").is_null());
    EXPECT_EQ(task.at("attachments"), array{});
    const auto &reminders = task.at("reminders").as_array();
    // Fatal on a wrong size, because the next lines read both elements by index.
    ASSERT_EQ(reminders.size(), 2U);
    EXPECT_EQ(text(reminders[0].as_object(), "remind_at"), "2025-01-05T07:00:00Z");
    EXPECT_EQ(text(reminders[1].as_object(), "remind_at"), "2025-01-05T07:30:00Z");
    EXPECT_TRUE(reminders[0].as_object().at("id").is_int64());
}

TEST(Tasks, PriorityLabelsFollowThePriority)
{
    auto person = newPerson(sharedServer(), "labels");
    // These three are the whole accepted range; 0 and 4 are refused in the test for bad fields
    // below.
    const std::pair<int, const char *> cases[] = {{1, "Low"}, {2, "Medium"}, {3, "High"}};
    for (const auto &[priority, label] : cases) {
        object body = newTaskBody("p");
        body["priority"] = priority;
        auto reply = person.api().post("/api/todos/", body);
        EXPECT_EQ(text(reply.object(), "priority_label"), label);
    }
}

TEST(Tasks, AGroupFilterListsTheGroupAndEverythingBelowIt)
{
    auto person = newPerson(sharedServer(), "filter");
    auto &api = person.api();
    const auto work = makeGroup(api, "Work");
    const auto atlas = makeGroup(api, "Atlas", work);
    const auto home = makeGroup(api, "Home");
    auto put = [&](const std::string &title, std::int64_t group) {
        object body = newTaskBody(title);
        body["category"] = group;
        makeTask(api, body);
    };
    put("report", work);
    put("deploy", atlas);
    put("dishes", home);
    // A task without a group counts in the unfiltered list, which makes 4, and must not turn up
    // under any of the filters.
    makeTask(api, newTaskBody("loose"));

    auto all = api.get("/api/todos/");
    ASSERT_EQ(all.status, 200);
    EXPECT_EQ(all.array().size(), 4U);
    auto inWork = api.get("/api/todos/?category=" + std::to_string(work));
    ASSERT_EQ(inWork.status, 200);
    auto names = titles(inWork.array());
    // Sorting takes the order of the answer out of the comparison.
    std::sort(names.begin(), names.end());
    // "deploy" sits in Atlas, a child of Work, and is still found through Work; "dishes" in Home
    // is not.
    EXPECT_EQ(names, (std::vector<std::string>{"deploy", "report"}));
    EXPECT_EQ(titles(api.get("/api/todos/?category=" + std::to_string(atlas)).array()),
              std::vector<std::string>{"deploy"});

    // An unknown id and a text that is no number are both answered with 404, not with an empty
    // list.
    EXPECT_EQ(api.get("/api/todos/?category=99999999").status, 404);
    EXPECT_EQ(api.get("/api/todos/?category=abc").status, 404);
}

TEST(Tasks, APartialEditChangesOnlyTheKeysItSendsAndNullClears)
{
    auto person = newPerson(sharedServer(), "editor");
    auto &api = person.api();
    const auto group = makeGroup(api, "G");
    object body = newTaskBody("Plan");
    body["category"] = group;
    body["due_date"] = "2031-03-04";
    body["due_time"] = "08:15";
    body["estimated_minutes"] = 30;
    body["reminder_times"] = array{"2031-03-04T07:00:00.000Z"};
    const auto id = makeTask(api, body);
    const std::string path = "/api/todos/" + std::to_string(id) + "/";

    // Only one key is sent, so the title, the time and the reminder checked below must survive
    // from the creation.
    auto tick = api.patch(path, object{{"completed", true}});
    ASSERT_EQ(tick.status, 200) << describe(tick);
    auto ticked = tick.object();
    EXPECT_EQ(ticked.at("completed"), true);
    EXPECT_EQ(text(ticked, "title"), "Plan");
    EXPECT_EQ(text(ticked, "due_time"), "08:15:00");
    EXPECT_EQ(ticked.at("reminders").as_array().size(), 1U);

    // A null here means "clear", unlike a key that is left out. Reminders are cleared with an
    // empty list instead.
    auto cleared = api.patch(path, object{{"category", nullptr}, {"due_date", nullptr}, {"due_time", nullptr},
                                          {"estimated_minutes", nullptr}, {"reminder_times", array{}}});
    ASSERT_EQ(cleared.status, 200) << describe(cleared);
    auto task = cleared.object();
    EXPECT_TRUE(task.at("category").is_null());
    // The name belongs to the group, so it has to go together with the group id.
    EXPECT_TRUE(task.at("category_name").is_null());
    EXPECT_TRUE(task.at("due_date").is_null());
    EXPECT_TRUE(task.at("due_time").is_null());
    EXPECT_TRUE(task.at("estimated_minutes").is_null());
    EXPECT_EQ(task.at("reminders"), array{});
    // Ticked by the earlier edit and not named in this one, so it stays true.
    EXPECT_EQ(task.at("completed"), true);
}

TEST(Tasks, BadFieldsAreRefusedWithTheFieldNamed)
{
    auto person = newPerson(sharedServer(), "badfields");
    auto &api = person.api();
    struct Case {
        const char *key;
        value bad;
    };
    // Each row spoils one key of an otherwise valid body, so a 400 can be pinned on that key. The
    // rows cover wrong types, values just outside a range (priority 0 and 4), a day the calendar
    // does not have (30 February) and an hour without its leading zero.
    const Case cases[] = {
        {"title", ""},
        {"title", "   "},
        {"title", 5},
        {"notes", array{}},
        {"category", 99999999},
        {"category", "1"},
        {"priority", 0},
        {"priority", 4},
        {"priority", "high"},
        {"priority", 2.5},
        {"due_date", "2025-02-30"},
        {"due_date", "05/01/2025"},
        {"due_date", 20250105},
        {"due_time", "25:00"},
        {"due_time", "9:30"},
        {"estimated_minutes", -1},
        {"estimated_minutes", "30"},
        {"auto_complete", "yes"},
        {"reminder_times", "2025-01-05T07:30:00Z"},
        {"reminder_times", array{"tomorrow"}},
        {"reminder_times", array{5}},
    };
    // The edits need a task to aim at. It is also the one task that may exist at the end.
    const auto existing = makeTask(api, newTaskBody("existing"));
    for (const auto &c : cases) {
        object body = newTaskBody("t");
        body[c.key] = c.bad;
        auto created = api.post("/api/todos/", body);
        // Stops at the first wrong status, since the next line expects an error object with the
        // field as a key.
        ASSERT_EQ(created.status, 400) << c.key << " = " << boost::json::serialize(c.bad) << ": " << describe(created);
        EXPECT_TRUE(created.object().contains(c.key)) << describe(created);

        // The same value must be refused in an edit, where it is the only key sent.
        auto edited = api.patch("/api/todos/" + std::to_string(existing) + "/", object{{c.key, c.bad}});
        EXPECT_EQ(edited.status, 400) << c.key << " = " << boost::json::serialize(c.bad);
    }
    // Exactly 1 is left, the existing task: no refused POST stored anything.
    EXPECT_EQ(api.get("/api/todos/").array().size(), 1U);
}

TEST(Tasks, DeletingATaskRemovesIt)
{
    auto person = newPerson(sharedServer(), "deleter");
    auto &api = person.api();
    const auto id = makeTask(api, newTaskBody("gone soon"));
    const std::string path = "/api/todos/" + std::to_string(id) + "/";
    auto reply = api.del(path);
    EXPECT_EQ(reply.status, 204);
    EXPECT_EQ(api.get(path).status, 404);
    // Deleting a second time is a 404 too, so the call does not report success for a task that is
    // gone.
    EXPECT_EQ(api.del(path).status, 404);
    EXPECT_TRUE(api.get("/api/todos/").array().empty());
}

TEST(Tasks, AutoCompleteFinishesTasksOnceTheirDeadlinePasses)
{
    auto person = newPerson(sharedServer(), "auto");
    auto &api = person.api();
    auto make = [&](const std::string &title, const std::string &date, const char *time, bool autoComplete) {
        object body = newTaskBody(title);
        body["due_date"] = date;
        // A null pointer stands for a task with a date but no time.
        body["due_time"] = time ? value(time) : value(nullptr);
        body["auto_complete"] = autoComplete;
        return makeTask(api, body);
    };
    const auto dayPassed = make("yesterday, no time", dayFromToday(-1), nullptr, true);
    // Midnight at the start of today has passed at whatever hour the test runs.
    const auto timePassed = make("today at midnight", dayFromToday(0), "00:00", true);
    // Without a time the deadline is the end of the day: a task due today is still running, one
    // due yesterday is over.
    const auto dayRunning = make("today, no time", dayFromToday(0), nullptr, true);
    const auto future = make("tomorrow", dayFromToday(1), "12:00", true);
    // As late as the first task but without auto_complete, so it has to stay open.
    const auto manual = make("yesterday, by hand", dayFromToday(-1), nullptr, false);

    EXPECT_EQ(findTask(api, dayPassed).at("completed"), true);
    EXPECT_EQ(findTask(api, timePassed).at("completed"), true);
    EXPECT_EQ(findTask(api, dayRunning).at("completed"), false);
    EXPECT_EQ(findTask(api, future).at("completed"), false);
    EXPECT_EQ(findTask(api, manual).at("completed"), false);

    // Reopened by the user, the task stays open until its deadline moves.
    const std::string path = "/api/todos/" + std::to_string(dayPassed) + "/";
    ASSERT_EQ(api.patch(path, object{{"completed", false}}).status, 200);
    EXPECT_EQ(findTask(api, dayPassed).at("completed"), false);
    // The new date lies in the past as well. Moving the deadline is what lets the task be
    // completed again, so two days ago finishes it although yesterday no longer did.
    ASSERT_EQ(api.patch(path, object{{"due_date", dayFromToday(-2)}}).status, 200);
    EXPECT_EQ(findTask(api, dayPassed).at("completed"), true);
}

// Creates the same due date and time for two accounts and expects opposite results, so the zone is
// the only thing that can decide. Example: at 15:00 UTC the task is due at 13:00; in Pago Pago it
// is 04:00, nine hours before the deadline, while on the service's clock it passed two hours ago.
TEST(Tasks, AutoCompleteJudgesTheDeadlineInTheZoneTheAccountsClientNamed)
{
    auto &server = sharedServer();
    // Two hours ago on the service's clock (UTC) is still ahead of the wall clock in Pago Pago
    // (UTC-11, no daylight saving).
    const std::time_t twoHoursAgo = std::time(nullptr) - 2 * 3600;
    // Date and time come from the same instant. Shortly after midnight UTC the date is therefore
    // yesterday's, and the pair still means two hours ago.
    std::tm utc{};
    gmtime_r(&twoHoursAgo, &utc);
    char date[16];
    char time[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
    std::strftime(time, sizeof time, "%H:%M", &utc);
    auto dueTask = [&](TestClient &api) {
        object body = newTaskBody("due two hours ago in UTC");
        body["due_date"] = date;
        body["due_time"] = time;
        body["auto_complete"] = true;
        return makeTask(api, body);
    };

    auto far = newPerson(server, "pagopago");
    // A plain client, so that the test can set the Time-Zone header itself.
    httplib::Client raw(server.host(), server.port());
    // The order matters: the valid zone has to be stored before the unknown one tries to replace
    // it.
    for (const char *zone : {"Pacific/Pago_Pago", "Mars/Olympus_Mons"}) {
        // The unknown name that follows is ignored: the last good zone stays.
        auto me = raw.Get("/api/auth/me/", {{"Authorization", "Bearer " + far.account.access}, {"Time-Zone", zone}});
        // The result is empty when no answer came, and must be checked before it is dereferenced.
        ASSERT_TRUE(me);
        ASSERT_EQ(me->status, 200) << zone;
    }
    const auto farTask = dueTask(far.api());
    EXPECT_EQ(findTask(far.api(), farTask).at("completed"), false);

    // An account whose client never named a zone keeps the service's.
    auto near = newPerson(server, "servicezone");
    const auto nearTask = dueTask(near.api());
    EXPECT_EQ(findTask(near.api(), nearTask).at("completed"), true);
}

TEST(Groups, AGroupAnswersWithItsParentAndItsOpenTaskCount)
{
    auto person = newPerson(sharedServer(), "groups");
    auto &api = person.api();
    const auto parent = makeGroup(api, "Home");
    // The colour is null, so the answer shows the default that the service fills in, #14b8a6.
    auto reply = api.post("/api/categories/", object{{"name", "Garden"}, {"color", nullptr}, {"parent", parent}});
    ASSERT_EQ(reply.status, 201) << describe(reply);
    const auto child = idOf(reply);
    for (bool done : {false, false, true}) {
        object body = newTaskBody("weed");
        body["category"] = child;
        const auto id = makeTask(api, body);
        // A task body has no completed key here, so the task is created open and ticked with an
        // edit.
        if (done) {
            api.patch("/api/todos/" + std::to_string(id) + "/", object{{"completed", true}});
        }
    }
    auto groups = api.get("/api/categories/").array();
    ASSERT_EQ(groups.size(), 2U);
    const object garden = byId(groups, child);
    EXPECT_EQ(text(garden, "name"), "Garden");
    EXPECT_EQ(text(garden, "color"), "#14b8a6");
    EXPECT_EQ(garden.at("todo_count"), 2);
    EXPECT_EQ(garden.at("parent"), parent);
    EXPECT_EQ(text(garden, "parent_name"), "Home");
    EXPECT_EQ(text(garden, "access"), "owner");
    EXPECT_EQ(garden.at("is_shared"), false);
    EXPECT_EQ(garden.at("share_count"), 0);
    EXPECT_TRUE(garden.at("owner_name").is_null());
}

TEST(Groups, BadGroupsAreRefusedWithTheFieldNamed)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "gowner");
    auto other = newPerson(server, "gother");
    // This group exists, but for someone else. As a parent it is refused just like the id 99999999
    // that nobody has.
    const auto foreign = makeGroup(other.api(), "Not yours");
    struct Case {
        object body;
        const char *field;
    };
    // Each row has one bad value and names the key that the error object must contain. A colour
    // with eight hex digits is refused as well as a colour name.
    const Case cases[] = {
        {{{"name", ""}, {"color", "#14b8a6"}, {"parent", nullptr}}, "name"},
        {{{"name", 3}, {"color", "#14b8a6"}, {"parent", nullptr}}, "name"},
        {{{"name", "x"}, {"color", "teal"}, {"parent", nullptr}}, "color"},
        {{{"name", "x"}, {"color", "#14b8a6ff"}, {"parent", nullptr}}, "color"},
        {{{"name", "x"}, {"color", "#14b8a6"}, {"parent", 99999999}}, "parent"},
        {{{"name", "x"}, {"color", "#14b8a6"}, {"parent", foreign}}, "parent"},
        {{{"name", "x"}, {"color", "#14b8a6"}, {"parent", "1"}}, "parent"},
    };
    for (const auto &c : cases) {
        auto reply = owner.api().post("/api/categories/", c.body);
        ASSERT_EQ(reply.status, 400) << c.field << ": " << describe(reply);
        EXPECT_TRUE(reply.object().contains(c.field)) << describe(reply);
    }
    // The other person's group must not appear here, nor anything from the refused requests.
    EXPECT_TRUE(owner.api().get("/api/categories/").array().empty());
}

} // namespace
} // namespace orvel::servertest
