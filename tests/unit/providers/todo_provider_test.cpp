// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/network_error.h"
#include "support/api_failure.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/lists.h"
#include "support/qt_printers.h"
#include "support/scripted_peer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// Noon matters: task 1, due at 08:00, is already past, and the reminder tests drop times before
// 12:00.
const QDateTime kNow(QDate(2025, 3, 4), QTime(12, 0));

// Today is 2025-03-04.
const QByteArray kTasks = R"([
  {"id":1,"title":"Due today, past","due_date":"2025-03-04","due_time":"08:00"},
  {"id":2,"title":"Done today","due_date":"2025-03-04","completed":true},
  {"id":3,"title":"Tomorrow","due_date":"2025-03-05","category":7,"category_name":"Home"},
  {"id":4,"title":"Undated"},
  {"id":5,"title":"Read only","access":"read","category":9}
])";
// Groups 7 and 9 are the ones tasks 3 and 5 refer to. Tests use 12 as a group that is not in this
// list.
const QByteArray kGroups = R"([{"id":7,"name":"Home"},{"id":9,"name":"Shared"}])";
const QByteArray kInvitations = R"([{"id":30,"target_name":"Book club"},{"id":31,"target_name":"Garden"}])";

struct Fixture {
    // The tokens are put in storage first and then read into the API client, so the requests of a
    // test start from a client that has them.
    Fixture() { app.storeTokens(QStringLiteral("acc"), QStringLiteral("ref")); awaitTask(app.api.loadTokens()); }

    // Queues one answer for each of the three lists a load reads. An answer is used up by one
    // request, so this has to be called again before each further load, including the loads that
    // other operations start themselves.
    void answerLoad(const QByteArray& tasks = kTasks)
    {
        peer.enqueue("/api/todos/", CannedResponse::json(200, tasks));
        peer.enqueue("/api/categories/", CannedResponse::json(200, kGroups));
        peer.enqueue("/api/invitations/", CannedResponse::json(200, kInvitations));
    }
    void load(const QByteArray& tasks = kTasks)
    {
        answerLoad(tasks);
        awaitTask(app.todos.load());
    }
    // The reference points into the provider's own list. Take a copy when the task must outlive a
    // change of that list, as the rollback test does. An unknown id throws, so a missing task ends
    // the test instead of yielding an empty one.
    const Todo& held(std::int64_t id) const
    {
        for (const Todo& todo : app.todos.todos()) {
            if (todo.id == id) {
                return todo;
            }
        }
        throw std::out_of_range("no such task");
    }

    // The peer comes first because the app needs its address, and the spy comes last because it
    // connects to the app's provider.
    ScriptedPeer peer;
    AppState app{peer.baseUrl(), kNow};
    QSignalSpy changed{&app.todos, &TodoProvider::changed};
};

} // namespace

TEST(TodoStore, FiltersCountsAndActiveGroup)
{
    Fixture f;
    f.load();
    // The "today" view wants tasks that are both due today and open: task 2 is due today but done,
    // so only task 1 remains. Task 1 stays in although its time, 08:00, has passed.
    struct Case {
        TodoFilter filter;
        QList<std::int64_t> visible;
    };
    const Case cases[] = {
        {TodoFilter::all, {1, 2, 3, 4, 5}},
        {TodoFilter::today, {1}},
        {TodoFilter::active, {1, 3, 4, 5}},
        {TodoFilter::completed, {2}},
    };
    for (const auto& c : cases) {
        f.app.todos.setFilter(c.filter);
        EXPECT_EQ(ids(f.app.todos.visibleTodos()), c.visible) << int(c.filter);
    }
    // The filter still stands at "completed" after the loop, yet four open tasks are counted: the
    // counts come from the whole list, not from the visible part.
    EXPECT_EQ(f.app.todos.openCount(), 4);
    EXPECT_EQ(f.app.todos.doneCount(), 1);
    EXPECT_FALSE(f.app.todos.activeCategory().has_value());

    // Choosing a group starts a load of its own, so its three answers must be waiting beforehand.
    f.answerLoad();
    awaitTask(f.app.todos.setCategoryFilter(9));
    EXPECT_EQ(f.app.todos.activeCategory()->name, QStringLiteral("Shared"));
    f.answerLoad();
    // A filter is set, but no loaded group has the id 12, so there is no active group to return.
    awaitTask(f.app.todos.setCategoryFilter(12));
    EXPECT_FALSE(f.app.todos.activeCategory().has_value());
}

TEST(TodoStore, LoadReplacesListsAndHandsTheTasksOnWithoutFailingOnInvitations)
{
    Fixture f;
    f.peer.enqueue("/api/todos/", CannedResponse::json(200, kTasks));
    f.peer.enqueue("/api/categories/", CannedResponse::json(200, kGroups));
    // Only the invitations fail. The load still counts as successful, and the invitations simply
    // end up empty.
    f.peer.enqueue("/api/invitations/", CannedResponse::json(500, R"({"detail":"broken"})"));
    QList<bool> loadingAtNotice;
    QObject::connect(&f.app.todos, &TodoProvider::changed, &f.app.todos,
                     [&] { loadingAtNotice.append(f.app.todos.loading()); });

    awaitTask(f.app.todos.load());

    // A load signals twice: once when it starts, with the loading flag set, and once when
    // everything is in place and the flag is cleared.
    EXPECT_EQ(loadingAtNotice, (QList<bool>{true, false}));
    EXPECT_FALSE(f.app.todos.error().has_value());
    EXPECT_EQ(f.app.todos.todos().size(), 5);
    EXPECT_EQ(f.app.todos.categories().size(), 2);
    EXPECT_TRUE(f.app.todos.invitations().isEmpty());
    // Handed to the widget feed and the reminder scheduler.
    EXPECT_EQ(f.app.store.readInteger(QStringLiteral("open_count")), qint64(4));
    EXPECT_EQ(f.app.widget.lastList(), f.app.todos.todos());
    // The call shows that the scheduler was consulted. The check is a lower bound because the
    // exact number of calls isn't part of the rule.
    EXPECT_GE(f.app.scheduler.callCount(MemoryNotificationScheduler::Call::pendingRequests), 1);
}

TEST(TodoStore, FailedLoadKeepsTheListsAndTheNextLoadClearsTheError)
{
    // A refusal shows the service's own detail text. A dropped connection and a 200 whose body is
    // not a list both end in the same general message.
    struct Case {
        CannedResponse groups;
        QString error;
    };
    const Case cases[] = {
        {CannedResponse::json(403, R"({"detail":"Not yours."})"), QStringLiteral("Not yours.")},
        {CannedResponse::closeConnection(), QStringLiteral("Could not reach the server. Check your connection.")},
        {CannedResponse::json(200, R"({"not":"a list"})"), QStringLiteral("Could not reach the server. Check your connection.")},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.load();
        // Taken after the good load, so that any write during the failing one shows up as a
        // difference.
        const int widgetWrites = int(f.app.store.writtenKeys().size());
        // The tasks arrive well formed and empty while the groups fail. If lists were taken over
        // one by one, the five tasks would be lost here; they may be replaced only once the load
        // as a whole has succeeded.
        f.peer.enqueue("/api/todos/", CannedResponse::json(200, "[]"));
        // The handler answers requests for which nothing is queued, here the groups and the
        // invitations. The answer is captured by value because the handler stays installed for the
        // rest of this round.
        f.peer.setHandler([groups = c.groups](const RecordedRequest&) { return groups; });

        awaitTask(f.app.todos.load());

        EXPECT_EQ(f.app.todos.error(), c.error);
        EXPECT_EQ(f.app.todos.todos().size(), 5);
        EXPECT_EQ(f.app.todos.categories().size(), 2);
        EXPECT_EQ(f.app.todos.invitations().size(), 2);
        EXPECT_FALSE(f.app.todos.loading());
        // The old tasks are not handed to the widget again after a failure.
        EXPECT_EQ(f.app.store.writtenKeys().size(), widgetWrites);

        // The placeholder makes the test fail if no notice arrives while loading. An empty value
        // afterwards means the old error was already gone when the new load announced itself, not
        // just when it ended.
        std::optional<QString> errorAtStart = QStringLiteral("<not notified>");
        QObject::connect(&f.app.todos, &TodoProvider::changed, &f.app.todos, [&] {
            if (f.app.todos.loading()) {
                errorAtStart = f.app.todos.error();
            }
        });
        // The failing handler is still set, but queued answers go before it, so this load
        // succeeds.
        f.load();
        EXPECT_FALSE(errorAtStart.has_value());
        EXPECT_FALSE(f.app.todos.error().has_value());
    }
}

TEST(TodoStore, SelectingAGroupLoadsOnlyItsTasks)
{
    Fixture f;
    f.answerLoad();
    // The answer queued under the plain path also serves the request with the query, since answers
    // are matched by path alone. The target is checked separately to see the query.
    awaitTask(f.app.todos.setCategoryFilter(12));
    EXPECT_EQ(f.peer.requestsTo("/api/todos/").last().target, "/api/todos/?category=12");
    f.answerLoad();
    awaitTask(f.app.todos.setCategoryFilter(std::nullopt));
    EXPECT_EQ(f.peer.requestsTo("/api/todos/").last().target, "/api/todos/");
}

TEST(TodoStore, TickShowsAtOnceAndTakesTheServicesAnswer)
{
    Fixture f;
    f.load();
    // Drops the signals of the load, so that a count of 1 below means the first signal of the
    // tick.
    f.changed.clear();
    f.peer.enqueue("/api/todos/4/", CannedResponse::json(200, R"({"id":4,"title":"Undated, done","completed":true})"));
    bool tickedAtFirstNotice = false;
    QObject::connect(&f.app.todos, &TodoProvider::changed, &f.app.todos, [&] {
        // Slots run in the order they were connected, and the spy was connected in the fixture, so
        // it has already counted the current signal when this runs.
        if (f.changed.count() == 1) {
            tickedAtFirstNotice = f.held(4).completed;
        }
    });

    awaitTask(f.app.todos.toggle(f.held(4)));

    EXPECT_TRUE(tickedAtFirstNotice);
    // One signal for the tick shown before the answer, one for the task the service sent back.
    EXPECT_EQ(f.changed.count(), 2);
    EXPECT_EQ(f.peer.requests().last().method, "PATCH");
    EXPECT_EQ(f.peer.requests().last().body, R"({"completed":true})");
    // The title was not part of the request, so it proves that the whole task is taken from the
    // answer and not just the tick.
    EXPECT_EQ(f.held(4).title, QStringLiteral("Undated, done"));
    // The answered task takes the place of the old one; it isn't moved to the end.
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 3, 4, 5}));
    // Task 4 was one of the four open tasks, so the widget feed now holds 3.
    EXPECT_EQ(f.app.store.readInteger(QStringLiteral("open_count")), qint64(3));
}

TEST(TodoStore, RefusedTickIsRolledBackSilently)
{
    // A refusal by the service and a lost connection must end the same way.
    for (const auto& answer : {CannedResponse::json(403, R"({"detail":"Read only."})"), CannedResponse::closeConnection()}) {
        Fixture f;
        f.load();
        // A copy, because the tick changes the task in the list and the comparison needs the state
        // from before.
        const Todo before = f.held(1);
        f.peer.setHandler([answer](const RecordedRequest&) { return answer; });

        awaitTask(f.app.todos.toggle(before));

        EXPECT_EQ(f.held(1), before);
        // The task jumping back is the only sign of the failure; the error field belongs to loads.
        EXPECT_FALSE(f.app.todos.error().has_value());
    }
}

TEST(TodoStore, TickOfATaskTheUserMayNotChangeOrThatIsGoneDoesNothing)
{
    Fixture f;
    f.load();
    f.peer.clearRequests();
    f.changed.clear();
    Todo gone = f.held(1);
    // A copy of an open, changeable task under an id the list does not have, so being absent from
    // the list is the only reason to ignore it.
    gone.id = 99;

    // Task 5 has read access only, so the tick is dropped before anything is sent or shown.
    awaitTask(f.app.todos.toggle(f.held(5)));
    awaitTask(f.app.todos.toggle(gone));

    EXPECT_TRUE(f.peer.requests().isEmpty());
    EXPECT_EQ(f.changed.count(), 0);
    EXPECT_FALSE(f.held(5).completed);
}

TEST(TodoStore, DeletionRemovesAtOnceAndAFailureIsRaisedWithTheTaskStillGone)
{
    Fixture f;
    f.load();
    // No list answers are queued, because a deletion takes the task out locally and does not load
    // afterwards.
    f.peer.enqueue("/api/todos/3/", CannedResponse::empty(204));
    awaitTask(f.app.todos.deleteTodo(3));
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 4, 5}));
    EXPECT_EQ(f.peer.requests().last().method, "DELETE");
    EXPECT_EQ(f.app.store.readInteger(QStringLiteral("open_count")), qint64(3));

    f.peer.enqueue("/api/todos/4/", CannedResponse::json(404, R"({"detail":"Not found."})"));
    // Unlike a refused tick, a refused deletion reaches the caller as an exception and is not
    // rolled back.
    EXPECT_EQ(apiExceptionMessage(f.app.todos.deleteTodo(4)), QStringLiteral("Not found."));
    // Of the tasks left, 1 and 5 are open, so the list is already one ahead of the count of 3 that
    // the feed keeps.
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 5}));
    // The widget still shows what the last confirmed change left.
    EXPECT_EQ(f.app.store.readInteger(QStringLiteral("open_count")), qint64(3));
}

TEST(TodoStore, RescheduleSendsZeroPaddedTimeThenLoads)
{
    // Without minutes the estimate is left out of the body altogether instead of being sent as
    // null, so the request doesn't touch it.
    struct Case {
        std::optional<int> minutes;
        QByteArray body;
    };
    const Case cases[] = {
        {std::nullopt, R"({"due_date":"2025-03-06","due_time":"09:05"})"},
        {45, R"({"due_date":"2025-03-06","due_time":"09:05","estimated_minutes":45})"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.load();
        f.peer.clearRequests();
        f.peer.enqueue("/api/todos/1/", CannedResponse::json(200, R"({"id":1,"title":"moved"})"));
        f.answerLoad();

        awaitTask(f.app.todos.reschedule(f.held(1), QDateTime(QDate(2025, 3, 6), QTime(9, 5)), c.minutes));

        // One request for the change and three for the lists. This is an assertion that stops the
        // test, because the next line indexes into the requests.
        ASSERT_EQ(f.peer.requests().size(), 4);
        EXPECT_EQ(f.peer.requests()[0].body, c.body);
        EXPECT_EQ(f.peer.requestsTo("/api/todos/").size(), 1);
    }

    Fixture f;
    f.load();
    f.peer.clearRequests();
    // Read-only tasks are ignored here just as they are for ticks.
    awaitTask(f.app.todos.reschedule(f.held(5), kNow, 30));
    EXPECT_TRUE(f.peer.requests().isEmpty());

    f.peer.enqueue("/api/todos/1/", CannedResponse::json(400, R"({"due_time":["Enter a valid time."]})"));
    EXPECT_EQ(apiExceptionMessage(f.app.todos.reschedule(f.held(1), kNow, std::nullopt)),
              QStringLiteral("Enter a valid time."));
    // A refused change throws before the load starts, so the lists are not requested.
    EXPECT_EQ(f.peer.requests().size(), 1);
}

// A task due at 15:00 today with reminders at 11:50 (already past), 14:50 and 14:00 tomorrow,
// local times in Berlin (UTC+1), where the tests run.
const QByteArray kRemindedTask = R"([
  {"id":1,"title":"Write report","due_date":"2025-03-04","due_time":"15:00","estimated_minutes":60,
   "reminders":[{"id":11,"remind_at":"2025-03-04T11:50:00"},{"id":12,"remind_at":"2025-03-04T14:50:00"},
                {"id":13,"remind_at":"2025-03-05T14:00:00"}]}
])";

// The shift is the new deadline minus the old one, added to every reminder; only then are times
// before now dropped. Moving 15:00 to 17:00 adds two hours, so 11:50 becomes 13:50 in Berlin and
// is sent as 12:50 UTC. Moving to 12:30 takes off two and a half hours: 11:50 becomes 09:20 and is
// dropped, while 14:50 becomes 12:20, sent as 11:20. Without a shift the reminders are left out of
// the body, even one already past.
TEST(TodoStore, ReschedulingKeepsEachReminderAsFarBeforeTheDeadlineAndDropsThoseInThePast)
{
    const struct {
        // Serves only as a label in failure messages.
        const char* gesture;
        QDateTime due;
        std::optional<int> minutes;
        QByteArray body;
    } cases[] = {
        // A block dragged two hours later: every reminder follows, the past one too.
        {"drag later", QDateTime(QDate(2025, 3, 4), QTime(17, 0)), std::nullopt,
         R"({"due_date":"2025-03-04","due_time":"17:00","reminder_times":["2025-03-04T12:50:00.000Z","2025-03-04T15:50:00.000Z","2025-03-05T15:00:00.000Z"]})"},
        // Dragged earlier, to 12:30: 11:50 would fall before now (12:00) and goes.
        {"drag earlier", QDateTime(QDate(2025, 3, 4), QTime(12, 30)), std::nullopt,
         R"({"due_date":"2025-03-04","due_time":"12:30","reminder_times":["2025-03-04T11:20:00.000Z","2025-03-05T10:30:00.000Z"]})"},
        // Stretched: the end moves half an hour and the estimate grows.
        {"stretch", QDateTime(QDate(2025, 3, 4), QTime(15, 30)), 90,
         R"({"due_date":"2025-03-04","due_time":"15:30","estimated_minutes":90,"reminder_times":["2025-03-04T11:20:00.000Z","2025-03-04T14:20:00.000Z","2025-03-05T13:30:00.000Z"]})"},
        // A chip dropped on the next day at the same time.
        {"chip drop", QDateTime(QDate(2025, 3, 5), QTime(15, 0)), 60,
         R"({"due_date":"2025-03-05","due_time":"15:00","estimated_minutes":60,"reminder_times":["2025-03-05T10:50:00.000Z","2025-03-05T13:50:00.000Z","2025-03-06T13:00:00.000Z"]})"},
        // Only the estimate changes: the reminders are left as they are.
        {"stretch the start", QDateTime(QDate(2025, 3, 4), QTime(15, 0)), 120,
         R"({"due_date":"2025-03-04","due_time":"15:00","estimated_minutes":120})"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.load(kRemindedTask);
        // Guards the setup: had the reminders not been read, the bodies below would fail for a
        // misleading reason.
        ASSERT_EQ(f.held(1).reminders.size(), 3);
        f.peer.clearRequests();
        f.peer.enqueue("/api/todos/1/", CannedResponse::json(200, R"({"id":1,"title":"Write report"})"));
        f.answerLoad(kRemindedTask);

        awaitTask(f.app.todos.reschedule(f.held(1), c.due, c.minutes));

        ASSERT_FALSE(f.peer.requests().isEmpty()) << c.gesture;
        EXPECT_EQ(f.peer.requests()[0].body, c.body) << c.gesture;
    }

    // A task without a deadline before (an undated chip) keeps its reminders untouched.
    Fixture f;
    // With no old deadline there is no distance to preserve, so the request leaves the reminders
    // out and the service keeps its own.
    f.load(R"([{"id":4,"title":"Undated","reminders":[{"id":41,"remind_at":"2025-03-06T09:00:00"}]}])");
    f.peer.clearRequests();
    f.peer.enqueue("/api/todos/4/", CannedResponse::json(200, R"({"id":4,"title":"Undated"})"));
    f.answerLoad();
    awaitTask(f.app.todos.reschedule(f.held(4), QDateTime(QDate(2025, 3, 5), QTime(10, 0)), 30));
    EXPECT_EQ(f.peer.requests()[0].body, R"({"due_date":"2025-03-05","due_time":"10:00","estimated_minutes":30})");
}

TEST(TodoStore, ChangesAreSentFirstThenLoadedAndEditsNeverTick)
{
    Fixture f;
    // Creating and listing share one path. The queue is answered in order, so this 201 must be
    // queued before the list answers or the creation would receive the list.
    f.peer.enqueue("/api/todos/", CannedResponse::json(201, R"({"id":6,"title":"New"})"));
    f.answerLoad();
    NewTodo fresh;
    fresh.title = QStringLiteral("New");
    const Todo created = awaitTask(f.app.todos.addTodo(fresh));
    // The returned task is the service's answer to the creation and carries the id it assigned.
    EXPECT_EQ(created.id, 6);
    EXPECT_EQ(f.peer.requests()[0].method, "POST");
    // The loaded list has no task 6, and the count stays 5: a new task reaches the list through
    // the load and is not added locally.
    EXPECT_EQ(f.app.todos.todos().size(), 5);

    f.peer.clearRequests();
    f.peer.enqueue("/api/todos/3/", CannedResponse::json(200, R"({"id":3,"title":"Renamed"})"));
    f.answerLoad();
    TodoChanges changes;
    changes.title = QStringLiteral("Renamed");
    // Set so that the body below can show it being left out: an edit does not send completion,
    // which goes through the tick instead.
    changes.completed = true;
    awaitTask(f.app.todos.editTodo(3, changes));
    EXPECT_EQ(f.peer.requests()[0].body, R"({"title":"Renamed"})");
    EXPECT_EQ(f.peer.requests().size(), 4);

    f.peer.clearRequests();
    f.peer.enqueue("/api/categories/", CannedResponse::json(400, R"({"name":["This field may not be blank."]})"));
    EXPECT_EQ(apiExceptionMessage(f.app.todos.addCategory(QString(), QStringLiteral("#14b8a6"), std::nullopt)),
              QStringLiteral("This field may not be blank."));
    // The failed creation is the only request; no load follows an error.
    EXPECT_EQ(f.peer.requests().size(), 1);
}

TEST(TodoStore, InvitationsLeaveTheListAtOnceAndOnlyAcceptingReloads)
{
    Fixture f;
    f.load();
    // Copies, since the provider drops each invitation from its list and both are still needed
    // afterwards.
    const Invitation first = f.app.todos.invitations()[0];
    const Invitation second = f.app.todos.invitations()[1];

    f.peer.clearRequests();
    f.peer.enqueue("/api/invitations/31/decline/", CannedResponse::empty(204));
    awaitTask(f.app.todos.declineInvitation(second));
    EXPECT_EQ(f.app.todos.invitations(), QList<Invitation>{first});
    // Declining changes no tasks or groups, so one request is enough.
    EXPECT_EQ(f.peer.requests().size(), 1);

    f.peer.clearRequests();
    f.peer.enqueue("/api/invitations/30/accept/", CannedResponse::json(404, R"({"detail":"Gone."})"));
    EXPECT_EQ(apiExceptionMessage(f.app.todos.acceptInvitation(first)), QStringLiteral("Gone."));
    // The invitation is gone although accepting failed; like a deletion, this is not put back.
    EXPECT_TRUE(f.app.todos.invitations().isEmpty());
    EXPECT_EQ(f.peer.requests().size(), 1);

    f.peer.clearRequests();
    f.peer.enqueue("/api/invitations/30/accept/", CannedResponse::empty(204));
    f.answerLoad();
    // The invitation is no longer in the list, but accepting needs only the object passed in, so
    // the request still goes out.
    awaitTask(f.app.todos.acceptInvitation(first));
    EXPECT_EQ(f.peer.requests()[0].target, "/api/invitations/30/accept/");
    // One request to accept, then the three of a load, since joining a group can bring new tasks.
    EXPECT_EQ(f.peer.requests().size(), 4);
}

TEST(TodoStore, EventsAreReplacedAndAFailureLeavesNone)
{
    Fixture f;
    f.peer.enqueue("/api/calendar-events/", CannedResponse::json(200, R"({"events":[
        {"id":1,"summary":"Dentist","starts_at":"2025-03-05T09:00:00+01:00","ends_at":"2025-03-05T10:00:00+01:00"}]})"));
    awaitTask(f.app.todos.loadEvents(QDate(2025, 2, 11), QDate(2025, 4, 18)));
    EXPECT_EQ(f.peer.requests().last().target, "/api/calendar-events/?from=2025-02-11&to=2025-04-18");
    ASSERT_EQ(f.app.todos.events().size(), 1);
    EXPECT_EQ(f.app.todos.events()[0].summary, QStringLiteral("Dentist"));

    // Nothing is queued any more, so every further request loses its connection.
    f.peer.setHandler([](const RecordedRequest&) { return CannedResponse::closeConnection(); });
    awaitTask(f.app.todos.loadEvents(QDate(2025, 2, 11), QDate(2025, 4, 18)));
    // Events differ from the task lists here: a failed load() keeps the old tasks, while failed
    // events are emptied.
    EXPECT_TRUE(f.app.todos.events().isEmpty());
    // One signal for each call, the failed one included. This fixture has not loaded the lists, so
    // no other signals are counted.
    EXPECT_EQ(f.changed.count(), 2);
}

TEST(TodoStore, FoldingAGroupTwiceUnfoldsItAndStoresBothTimes)
{
    Fixture f;
    // Empty and non-numeric parts are skipped instead of spoiling the rest, and the order is kept:
    // only 3 and 12 remain.
    f.app.store.write(QStringLiteral("collapsed_groups"), QStringLiteral("3,,x,12"));
    awaitTask(f.app.todos.loadCollapsedGroups());
    EXPECT_EQ(f.app.todos.collapsedGroups(), (QList<std::int64_t>{3, 12}));
    f.app.store.clearLog();

    f.app.todos.toggleGroupExpanded(7);
    // A newly folded group goes to the end; folding it again takes it out and leaves the others in
    // their order.
    EXPECT_EQ(f.app.todos.collapsedGroups(), (QList<std::int64_t>{3, 12, 7}));
    // The call isn't awaited, so the new value must already be in the store when it returns.
    EXPECT_EQ(f.app.store.readText(QStringLiteral("collapsed_groups")), QStringLiteral("3,12,7"));
    f.app.todos.toggleGroupExpanded(7);
    EXPECT_EQ(f.app.todos.collapsedGroups(), (QList<std::int64_t>{3, 12}));
    EXPECT_EQ(f.app.store.readText(QStringLiteral("collapsed_groups")), QStringLiteral("3,12"));
    EXPECT_EQ(f.app.store.writtenKeys().size(), 2);
    // One signal from reading the stored groups and one for each of the two toggles.
    EXPECT_EQ(f.changed.count(), 3);
}

namespace {

// A service that tags its lists the way orvel-server does: each path answers its current body
// with a tag named after that body, and 304 without a body when asked with the current tag.
struct TaggingService {
    // Tests edit these bodies to play a change at the service. The tag is computed from the body,
    // so it changes along with it.
    QHash<QByteArray, QByteArray> bodies{{"/api/todos/", kTasks},
                                         {"/api/categories/", kGroups},
                                         {"/api/invitations/", kInvitations},
                                         {"/api/calendar-events/", R"({"events":[]})"}};
    // When false, no tag is sent and none is honoured, so every request gets the full body.
    bool tags = true;

    // Equal bodies give equal tags. The quotation marks are part of the value, as HTTP requires
    // for an entity tag.
    static QByteArray tagOf(const QByteArray& body) { return '"' + QByteArray::number(qHash(body), 16) + '"'; }

    CannedResponse operator()(const RecordedRequest& request) const
    {
        // A path that isn't in the table yields an empty body and is answered with 500, so an
        // unexpected request does not pass as an empty list.
        const QByteArray body = bodies.value(request.path());
        if (body.isEmpty())
            return CannedResponse::json(500, R"({"detail":"Unexpected."})");
        CannedResponse answer = CannedResponse::json(200, body);
        // Only a tag matching the current body earns a 304; an outdated one falls through to the
        // full 200.
        if (tags && request.header("If-None-Match") == tagOf(body))
            answer = CannedResponse::empty(304);
        // The tag goes on the 304 as well as on the 200.
        if (tags)
            answer.headers.append({QByteArrayLiteral("ETag"), tagOf(body)});
        return answer;
    }
};

} // namespace

TEST(TodoStore, APollThatFindsNothingChangedKeepsTheListsAndSendsNoSignal)
{
    Fixture f;
    TaggingService service;
    // Captured by reference, so that later edits of the bodies reach the handler; a copy would go
    // on serving the first lists.
    f.peer.setHandler([&service](const RecordedRequest& request) { return service(request); });
    awaitTask(f.app.todos.load());
    ASSERT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 3, 4, 5}));
    // Keeps the address of the first task. Equal content would not show whether the list was
    // rebuilt, but an unchanged address does.
    const Todo* first = &f.app.todos.todos().front();
    f.changed.clear();
    f.peer.clearRequests();
    f.app.store.clearLog();
    // The load has already consulted the scheduler, so only an increase over this number would
    // count against the poll.
    const int syncs = f.app.scheduler.callCount(MemoryNotificationScheduler::Call::pendingRequests);

    awaitTask(f.app.todos.poll());

    EXPECT_EQ(f.changed.count(), 0);
    // The very same list: neither decoded again nor replaced.
    EXPECT_EQ(&f.app.todos.todos().front(), first);
    EXPECT_EQ(f.app.todos.categories().size(), 2);
    EXPECT_EQ(f.app.todos.invitations().size(), 2);
    // A poll still asks for all three lists; what it saves is the bodies and the work after them.
    ASSERT_EQ(f.peer.requests().size(), 3);
    for (const RecordedRequest& request : f.peer.requests())
        EXPECT_EQ(request.header("If-None-Match"), TaggingService::tagOf(service.bodies.value(request.path())))
            << request.target.constData();
    // Nothing handed on: the widget feed and the reminders stay as they were.
    EXPECT_TRUE(f.app.store.writtenKeys().isEmpty());
    EXPECT_EQ(f.app.store.redrawCount(), 0);
    EXPECT_EQ(f.app.scheduler.callCount(MemoryNotificationScheduler::Call::pendingRequests), syncs);

    // A change at the service comes in with the next poll, with one signal.
    service.bodies["/api/todos/"] = R"([{"id":8,"title":"New"}])";
    awaitTask(f.app.todos.poll());
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{8}));
    // A load signals its start and its end. A poll keeps quiet about its start and signals only
    // when something has changed.
    EXPECT_EQ(f.changed.count(), 1);
    EXPECT_FALSE(f.app.todos.loading());
}

TEST(TodoStore, PollsOfAServiceWithoutTagsReadEveryListWhole)
{
    Fixture f;
    TaggingService service;
    // Must be set before the first load, or the provider would already have received tags.
    service.tags = false;
    f.peer.setHandler([&service](const RecordedRequest& request) { return service(request); });
    awaitTask(f.app.todos.load());
    service.bodies["/api/todos/"] = R"([{"id":8,"title":"New"}])";
    f.peer.clearRequests();
    f.changed.clear();

    awaitTask(f.app.todos.poll());

    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{8}));
    EXPECT_EQ(f.changed.count(), 1);
    // With no tag received there is nothing to send back, so the service can't answer "not
    // changed" and each list is read in full.
    for (const RecordedRequest& request : f.peer.requests())
        EXPECT_FALSE(request.hasHeader("If-None-Match")) << request.target.constData();
}

TEST(TodoStore, AChangeMadeHereAheadOfTheServiceIsNeverKeptByANotChanged)
{
    // A failed delete keeps the task out "until the next load": that load must read the list
    // whole, or a "not changed" would keep it out for as long as nothing else changes.
    Fixture f;
    TaggingService service;
    // Deletions are refused while everything else goes to the tagging service, whose task list
    // therefore still contains task 4.
    f.peer.setHandler([&service](const RecordedRequest& request) {
        if (request.method == "DELETE")
            return CannedResponse::json(500, R"({"detail":"Broken."})");
        return service(request);
    });
    awaitTask(f.app.todos.load());
    EXPECT_EQ(apiExceptionMessage(f.app.todos.deleteTodo(4)), QStringLiteral("Broken."));
    ASSERT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 3, 5}));

    // The service's body has not changed, so repeating its tag would bring a 304 and leave the
    // list at 1, 2, 3 and 5. Task 4 coming back shows that the deletion made the provider forget
    // that tag.
    awaitTask(f.app.todos.poll());
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 3, 4, 5}));

    // Events of the same days are asked for with their tag; other days without one.
    const QDate from(2025, 3, 3);
    awaitTask(f.app.todos.loadEvents(from, from.addDays(6)));
    f.changed.clear();
    awaitTask(f.app.todos.loadEvents(from, from.addDays(6)));
    EXPECT_EQ(f.changed.count(), 0);
    // The tag is sent because the range is the same as before; the 304 then leaves the events
    // alone and sends no signal.
    EXPECT_TRUE(f.peer.requests().last().hasHeader("If-None-Match"));
    awaitTask(f.app.todos.loadEvents(from.addDays(7), from.addDays(13)));
    // This service tags by path and ignores the dates, so a tag sent for the new week would match
    // and the old week's events would stay. The tag must be tied to the range it came with.
    EXPECT_FALSE(f.peer.requests().last().hasHeader("If-None-Match"));
    EXPECT_EQ(f.changed.count(), 1);
}

TEST(TodoStore, AnUnchangedListRewritesNothingInTheWidgetFeed)
{
    Fixture f;
    f.load();
    f.app.store.clearLog();
    // The same tasks again, from a service without tags: the feed already holds them.
    f.load();
    EXPECT_TRUE(f.app.store.writtenKeys().isEmpty());
    EXPECT_EQ(f.app.store.redrawCount(), 0);

    // One task fewer: only what it changes is written, and the widget is asked to redraw once.
    f.load(R"([{"id":1,"title":"Due today, past","due_date":"2025-03-04","due_time":"08:00"}])");
    EXPECT_FALSE(f.app.store.writtenKeys().isEmpty());
    // Some keys are written, but fewer than the full set, so values are compared one by one
    // instead of the whole feed being rewritten.
    EXPECT_LT(f.app.store.writtenKeys().size(), WidgetService::keyCount);
    EXPECT_EQ(f.app.store.readInteger(QStringLiteral("open_count")), qint64(1));
    // However many keys change, the redraw is requested once for the whole update.
    EXPECT_EQ(f.app.store.redrawCount(), 1);
}
