// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "providers/undo_queue.h"

#include "support/app_state.h"
#include "support/await_task.h"
#include "support/lists.h"
#include "support/qt_printers.h"
#include "support/scripted_peer.h"

#include <QMap>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

const QDateTime kNow(QDate(2025, 3, 4), QTime(12, 0));

// A service holding a few tasks: loads list them, PATCH ticks them, DELETE removes them.
struct Fixture {
    // The order matters: tokens are in the client and the handler is in place before the first
    // load, which leaves every test with tasks 1 to 5 listed. Only task 2 is done.
    Fixture()
    {
        app.storeTokens(QStringLiteral("acc"), QStringLiteral("ref"));
        awaitTask(app.api.loadTokens());
        for (int id = 1; id <= 5; ++id)
            served.insert(id, {QStringLiteral("Task %1").arg(id), id == 2});
        peer.setHandler([this](const RecordedRequest& request) { return answer(request); });
        load();
    }

    // Every request still under way is answered before the client goes: a reply destroyed
    // unanswered never resumes the task awaiting it, which would then live on.
    ~Fixture()
    {
        // A test may end while answers are still held back; without this the wait below would run
        // into its time limit.
        peer.release();
        if (!QTest::qWaitFor([this] { return app.http.findChildren<QNetworkReply*>().isEmpty(); }, 5000))
            ADD_FAILURE() << "a request was still under way when the test ended";
    }

    // Works on the served tasks, so a change sent by the app shows up in the next list. Answers a
    // test has queued on the peer go before this one.
    CannedResponse answer(const RecordedRequest& request)
    {
        const QByteArray path = request.path();
        if (request.method == "GET" && path == "/api/todos/") {
            QByteArrayList items;
            // The map is sorted by id, so the list has the same order each time and a task put
            // back later has a definite place.
            for (auto it = served.cbegin(); it != served.cend(); ++it)
                items.append(json(it.key()));
            return CannedResponse::json(200, "[" + items.join(',') + "]");
        }
        // The other lists, such as groups and invitations, are empty here.
        if (request.method == "GET")
            return CannedResponse::json(200, "[]");
        const int id = path.split('/').value(3).toInt();
        if (!served.contains(id))
            return CannedResponse::json(404, R"({"detail":"Not found."})");
        if (request.method == "DELETE") {
            // With the flag set, the deletion is confirmed but the task stays in later lists.
            if (!keepDeleted)
                served.remove(id);
            return CannedResponse::empty(204);
        }
        // Anything other than completed true counts as reopening the task.
        served[id].done = request.body.contains("\"completed\":true");
        return CannedResponse::json(200, json(id));
    }

    QByteArray json(int id) const
    {
        // The title is inserted without escaping, so test titles must do without quotation marks
        // and backslashes.
        return QStringLiteral(R"({"id":%1,"title":"%2","completed":%3,"access":"owner"})")
            .arg(id)
            .arg(served[id].title, served[id].done ? QStringLiteral("true") : QStringLiteral("false"))
            .toUtf8();
    }

    void load() { awaitTask(app.todos.load()); }

    // Returns the paths in the order the requests arrived, so a test can check how many there were
    // and for which task.
    [[nodiscard]] QStringList sent(const QByteArray& method) const
    {
        QStringList found;
        for (const RecordedRequest& request : peer.requests()) {
            if (request.method == method)
                found.append(QString::fromUtf8(request.path()));
        }
        return found;
    }

    // Returns a copy, which stays usable after the queue takes the task out of the list.
    [[nodiscard]] Todo listed(std::int64_t id) const
    {
        for (const Todo& todo : app.todos.todos()) {
            if (todo.id == id)
                return todo;
        }
        throw std::out_of_range("no such task");
    }

    // Lets the requests under way be answered.
    void settle()
    {
        // Waits only while something is being sent; with nothing under way the signal would not
        // come and the wait would last its full five seconds.
        if (queue.sending())
            QSignalSpy(&queue, &UndoQueue::settled).wait(5000);
        // Lets the event loop run once more, for work that was queued but has not run yet.
        QTest::qWait(1);
    }

    struct Task {
        QString title;
        bool done = false;
    };

    ScriptedPeer peer;
    AppState app{peer.baseUrl(), kNow};
    QMap<int, Task> served;
    bool keepDeleted = false;
    // Obtained from the provider instead of being built here, so it must be declared after the
    // app.
    UndoQueue& queue = UndoQueue::of(app.todos);
};

} // namespace

TEST(UndoQueue, AHeldDeleteLeavesTheListsAtOnceAndSendsNothing)
{
    Fixture f;
    f.peer.clearRequests();

    ASSERT_TRUE(f.queue.remove(f.listed(3)));

    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 4, 5}));
    // Tasks 1, 3, 4 and 5 were open; without task 3 that leaves 3, so held tasks are not counted.
    EXPECT_EQ(f.app.todos.openCount(), 3);
    EXPECT_EQ(ids(f.app.widget.lastList()), (QList<std::int64_t>{1, 2, 4, 5})) << "the widget feed lost it too";
    ASSERT_TRUE(f.queue.pending().has_value());
    EXPECT_EQ(f.queue.pending()->kind, UndoQueue::Kind::deleted);

    // A poll that still finds it at the service keeps it out.
    f.served[3].title = QStringLiteral("Renamed elsewhere");
    f.load();
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 4, 5}));
    // The step is still open after the load, so the service has not been told anything.
    EXPECT_TRUE(f.sent("DELETE").isEmpty());
}

TEST(UndoQueue, UndoPutsTheTaskBackInItsPlaceWithoutARequest)
{
    Fixture f;
    f.queue.remove(f.listed(3));
    f.served[3].title = QStringLiteral("Renamed elsewhere");
    // A load during the step keeps the task hidden but refreshes the held copy, which is why undo
    // brings back the new title.
    f.load();
    f.peer.clearRequests();

    ASSERT_TRUE(f.queue.undo());

    // Task 3 returns between 2 and 4 and is not added at the end.
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(f.listed(3).title, QStringLiteral("Renamed elsewhere")) << "the copy the last load sent";
    EXPECT_EQ(ids(f.app.widget.lastList()), (QList<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(f.queue.pending().has_value());
    EXPECT_FALSE(f.queue.undo()) << "nothing left to undo";
    // The step is over, so ending it again must not send the deletion after all.
    f.queue.commit();
    f.settle();
    EXPECT_TRUE(f.peer.requests().isEmpty());
    EXPECT_TRUE(f.served.contains(3));
}

TEST(UndoQueue, TheStepEndingSendsExactlyOneDelete)
{
    enum class End { timeout, commit, flush, flushAndWait };
    for (End end : {End::timeout, End::commit, End::flush, End::flushAndWait}) {
        SCOPED_TRACE(int(end));
        Fixture f;
        f.peer.clearRequests();
        // With 0 the step ends as soon as the event loop runs; a minute keeps the timer from
        // ending the other three cases.
        f.queue.setTimeout(end == End::timeout ? 0 : 60000);
        // Connected before the step begins, so the signal can't be missed.
        QSignalSpy settled(&f.queue, &UndoQueue::settled);
        f.queue.remove(f.listed(4));

        switch (end) {
        case End::timeout:
            ASSERT_TRUE(settled.wait(5000));
            break;
        case End::commit:
            // Returns before the service has answered, so the test has to wait for the signal. The
            // two flush variants wait by themselves.
            f.queue.commit();
            ASSERT_TRUE(settled.wait(5000));
            break;
        case End::flush:
            awaitTask(f.queue.flush());
            break;
        case End::flushAndWait:
            f.queue.flushAndWait();
            break;
        }

        EXPECT_EQ(f.sent("DELETE"), QStringList{QStringLiteral("/api/todos/4/")});
        EXPECT_FALSE(f.served.contains(4));
        EXPECT_FALSE(f.queue.pending().has_value());
        EXPECT_FALSE(f.queue.undo());
        // Neither ending a finished step again nor loading afterwards may send the deletion a
        // second time.
        f.queue.commit();
        f.load();
        EXPECT_EQ(f.sent("DELETE").size(), 1);
        EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 3, 5}));
    }
}

TEST(UndoQueue, ANewStepSendsThePreviousDeleteAndOnlyTheLastCanBeUndone)
{
    Fixture f;
    f.queue.setTimeout(60000);
    f.peer.clearRequests();
    f.queue.remove(f.listed(1));
    // Starting this step ends the one for task 1, whose deletion goes out at once although its
    // minute has not passed.
    f.queue.remove(f.listed(4));
    f.settle();
    EXPECT_EQ(f.sent("DELETE"), QStringList{QStringLiteral("/api/todos/1/")});

    // Brings back task 4 only; task 1 is already deleted at the service.
    ASSERT_TRUE(f.queue.undo());
    f.load();
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{2, 3, 4, 5}));
    EXPECT_EQ(f.sent("DELETE").size(), 1);
}

TEST(UndoQueue, ALoadUnderWayWhileTheDeleteIsSentDoesNotBringTheTaskBack)
{
    Fixture f;
    // A service slow to forget: its answers still list the task after the deletion.
    f.keepDeleted = true;
    f.queue.remove(f.listed(2));
    // Holds the answers back, so that the deletion and the load are both under way at the same
    // time.
    f.peer.hold();
    f.queue.commit();
    // Started but not awaited yet: the answers are held, so waiting here would not end.
    QCoro::Task<> loading = f.app.todos.load();
    f.peer.release();
    awaitTask(std::move(loading));
    f.settle();

    EXPECT_EQ(f.sent("DELETE"), QStringList{QStringLiteral("/api/todos/2/")});
    // The load's answer still lists task 2, so it is the provider that has to keep it out.
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 3, 4, 5}));
}

TEST(UndoQueue, AFailedDeleteLetsTheNextLoadShowTheTaskAgain)
{
    Fixture f;
    f.peer.enqueue("/api/todos/5/", CannedResponse::json(500, R"({"detail":"Broken."})"));
    f.queue.remove(f.listed(5));
    f.queue.commit();
    f.settle();
    EXPECT_FALSE(f.queue.sending());
    // The hold has to be lifted after the failure, or later loads would go on hiding a task that
    // still exists.
    EXPECT_FALSE(f.app.todos.isHeld(5));

    f.load();
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 3, 4, 5})) << "nothing lost";
}

TEST(UndoQueue, UndoAfterTheListMovedOnDoesNotBringTheTaskIntoAnotherList)
{
    Fixture f;
    f.queue.remove(f.listed(3));
    // The list now shows another group, which the task is not in.
    const QMap<int, Fixture::Task> all = f.served;
    f.served.remove(3);
    f.load();
    // Only the service changes back here; the app still has the list without task 3.
    f.served = all;

    // The undo itself succeeds and cancels the deletion, but the task is not inserted, because the
    // last load did not contain it.
    ASSERT_TRUE(f.queue.undo());
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 4, 5}));
    // Once the list includes the task again it is shown, since nothing holds it back any more.
    f.load();
    EXPECT_EQ(ids(f.app.todos.todos()), (QList<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(f.sent("DELETE").isEmpty());
}

TEST(UndoQueue, OnlyListedTasksTheUserMayChangeAreDeleted)
{
    Fixture f;
    Todo readOnly = f.listed(1);
    // Changes only the copy: the queue has to respect the access of the task it is handed.
    readOnly.access = QStringLiteral("read");
    Todo gone = f.listed(1);
    // Changeable, but not in the list under this id.
    gone.id = 99;
    for (const Todo& todo : {readOnly, gone}) {
        EXPECT_FALSE(f.queue.remove(todo)) << todo.id;
        EXPECT_FALSE(f.queue.pending().has_value());
    }
    EXPECT_EQ(f.app.todos.todos().size(), 5);
}

TEST(UndoQueue, UndoingATickOffTicksTheTaskBackOn)
{
    Fixture f;
    f.peer.clearRequests();
    ASSERT_TRUE(f.queue.toggle(f.listed(1)));
    EXPECT_TRUE(f.listed(1).completed);
    EXPECT_EQ(f.queue.pending()->kind, UndoQueue::Kind::markedDone);
    // A tick is sent at once, unlike a deletion, which waits for the end of its step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.served[1].done; }, 5000));

    ASSERT_TRUE(f.queue.undo());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.served[1].done; }, 5000));
    EXPECT_FALSE(f.listed(1).completed);
    // One request for the tick and one to take it back: undoing a tick needs the service, undoing
    // a held deletion does not.
    EXPECT_EQ(f.sent("PATCH").size(), 2);

    // Reopening a done task is no step of its own.
    f.queue.toggle(f.listed(4));
    EXPECT_FALSE(f.queue.toggle(f.listed(2)));
    // The refused step must not push out the one before it, so the tick of task 4 can still be
    // undone.
    EXPECT_EQ(f.queue.pending()->todo.id, 4);
}

TEST(UndoQueue, ARefusedTickOffLeavesNothingToUndo)
{
    Fixture f;
    f.peer.enqueue("/api/todos/1/", CannedResponse::json(403, R"({"detail":"Not yours."})"));
    QSignalSpy changed(&f.queue, &UndoQueue::pendingChanged);
    // True means a step was opened; the service's refusal arrives only later.
    ASSERT_TRUE(f.queue.toggle(f.listed(1)));
    // The wait counts only signals from here on, so this is the step being withdrawn after the
    // refusal.
    ASSERT_TRUE(changed.wait(5000));

    EXPECT_FALSE(f.listed(1).completed);
    EXPECT_FALSE(f.queue.pending().has_value());
    // The refused tick was rolled back locally, with no second request to reverse it.
    EXPECT_EQ(f.sent("PATCH").size(), 1);
}

TEST(UndoQueue, UndoWhileTheTickIsUnderWayWaitsForItsAnswer)
{
    Fixture f;
    f.peer.clearRequests();
    f.peer.hold();
    f.queue.toggle(f.listed(3));
    // The request has reached the peer but its answer is held, which is the state the undo has to
    // cope with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.sent("PATCH").size() == 1; }, 5000));
    f.queue.undo();
    // Gives the event loop a chance to send a second request too early, so that the next check
    // means something.
    QTest::qWait(1);
    EXPECT_EQ(f.sent("PATCH").size(), 1) << "the second request must not overtake the first";

    f.peer.release();
    // The second request goes out only after the first is answered, so the service ends with the
    // task open. In the other order the tick would win.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.sent("PATCH").size() == 2 && !f.served[3].done; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.listed(3).completed; }, 5000));
}
