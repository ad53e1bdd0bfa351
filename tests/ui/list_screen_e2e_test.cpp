// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The task list screen against a real orvel-server: what a user does on it reaches the
// service and survives a reload.
#include "screens/navigation.h"
#include "screens/page_stack.h"
#include "screens/todo_list_screen.h"
#include "services/share_service.h"
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "ui/button.h"
#include "ui/toast.h"
#include "widgets/group_drawer.h"
#include "widgets/group_tree.h"
#include "widgets/invitation_card.h"
#include "widgets/todo_list_view.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Drives the list screen with synthetic keys and mouse events while the tasks behind it live in a
// real service. Tasks are written straight through the API, the screen loads them, and the results
// are read either from the screen's rows or by a new fetch from the service. SetUp has to register
// Ada before create or onServer can work, and open has to run before listed or swipe, which use
// the screen pointer. Service results arrive later than the input that causes them, so the checks
// on them poll with a ten second limit.
const QString kPassword = QStringLiteral("correct horse battery");

class ListScreenAgainstServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        PaletteContext::instance().publish(AppPalette::light(), 0.0);
        motion::setEnabled(false);
        // An unavailable server skips the test, while one that is available but did not start
        // fails it. Both return from SetUp before ada is made, and the test body then does not
        // run.
        if (!server.available())
            GTEST_SKIP() << server.error().toStdString();
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        ada = std::make_unique<AppState>(server.baseUrl(), QDateTime::currentDateTime());
        awaitTask(ada->auth.registerUser(QStringLiteral("ada@example.com"), QStringLiteral("ada"),
                                         QStringLiteral("Ada Lovelace"), kPassword));
    }

    void TearDown() override
    {
        // The screen holds pointers into ada, so the window goes first, while ada is still alive.
        // TearDown also runs after a skip, which puts motion back on in that case too.
        window.reset();
        motion::setEnabled(true);
    }

    // Goes past the screen's store, so a task made before open() reaches the screen only through
    // its first load.
    Todo create(AppState& who, const QString& title)
    {
        TodoService todos(who.api);
        NewTodo todo;
        todo.title = title;
        return awaitTask(todos.createTodo(todo));
    }

    void open(int width = 420)
    {
        screen = new TodoListScreen(makeAppContext(&ada->auth, &ada->todos, nullptr, &ada->api));
        // With a manual clock that no test here ticks, no timed reload can slip in between an
        // action and its check.
        screen->setPollClock(std::make_unique<ManualPollClock>());
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new PageStack(screen));
        window->resize(width, 800);
        window->show();
        window->activateWindow();
        // Key focus needs an active window. A failed ASSERT in this helper leaves only open(), not
        // the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(waitLoaded());
    }

    bool waitLoaded()
    {
        // Gives a reload that was just asked for time to begin; otherwise both flags could still
        // be false and the wait would end before the load started.
        QTest::qWait(20);
        return QTest::qWaitFor([&] { return !ada->todos.loading() && !ada->todos.polling(); }, 10000);
    }

    [[nodiscard]] bool listed(std::int64_t id) const
    {
        for (const Todo& todo : screen->list()->todos()) {
            if (todo.id == id)
                return true;
        }
        return false;
    }

    // What the service holds for Ada now, read afresh.
    QList<Todo> onServer()
    {
        // A separate service object asks again on every call, so the answer does not come from the
        // store the screen shows.
        TodoService todos(ada->api);
        return awaitTask(todos.fetchTodos());
    }

    // A horizontal drag toward the leading edge across most of the row.
    void swipe(std::int64_t id)
    {
        QWidget* viewport = screen->list()->viewport();
        const QRect row = screen->list()->rowRect(id);
        // For a row spanning x 0 to 419, the drag runs from 399 to 10 in ten moves of about 39
        // pixels, and the last one lands exactly on the release point.
        const QPoint from(row.right() - 20, row.center().y());
        const QPoint to(row.left() + 10, row.center().y());
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + (to - from) * step / 10;
            // A move event has no button of its own; the held left button goes in the buttons
            // argument, which makes this a drag.
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }

    // Members are destroyed in reverse order, so the server outlives the account and the window
    // that talk to it.
    ServerFixture server;
    std::unique_ptr<AppState> ada;
    std::unique_ptr<QMainWindow> window;
    TodoListScreen* screen = nullptr;
};

} // namespace

TEST_F(ListScreenAgainstServer, ShowsTheAccountsTasksAndATickSurvivesAReload)
{
    const Todo milk = create(*ada, QStringLiteral("Buy milk"));
    const Todo bills = create(*ada, QStringLiteral("Pay the bills"));
    open();
    EXPECT_TRUE(listed(milk.id));
    EXPECT_TRUE(listed(bills.id));

    const QRect box = screen->list()->tickBoxRect(milk.id);
    QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, box.center());
    // Asks the service rather than the screen, since a ticked row alone would not show that the
    // change was stored. A missing task counts as not yet done.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const Todo& todo : onServer()) {
            if (todo.id == milk.id)
                return todo.completed;
        }
        return false;
    }, 10000));

    // F5 reloads from the service; the tick is still there.
    QTest::keyClick(screen->list(), Qt::Key_F5);
    ASSERT_TRUE(waitLoaded());
    bool ticked = false;
    // Stays false when the row is missing as well as when it is there but not ticked.
    for (const Todo& todo : screen->list()->todos())
        ticked |= todo.id == milk.id && todo.completed;
    EXPECT_TRUE(ticked);
}

TEST_F(ListScreenAgainstServer, AnAcceptedInvitationBringsTheGroupUnderSharedWithMe)
{
    AppState sam(server.baseUrl(), QDateTime::currentDateTime());
    awaitTask(sam.auth.registerUser(QStringLiteral("sam@example.com"), QStringLiteral("sam"),
                                    QStringLiteral("Sam Lee"), kPassword));
    TodoService samTodos(sam.api);
    const Category trip = awaitTask(samTodos.createCategory(QStringLiteral("#10b981"), QStringLiteral("Climbing trip"),
                                                            std::nullopt));
    open();

    // Sent after open(), so the first load cannot have brought the invitation and the Ctrl+R
    // reload has to fetch it.
    ShareService samShares(sam.api);
    awaitTask(samShares.invite(QStringLiteral("write"), trip.id, QStringLiteral("ada@example.com"), std::nullopt));
    QTest::keyClick(screen->list(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->invitationCards().size() == 1; }, 10000));
    InvitationCard* card = screen->invitationCards().front();
    EXPECT_EQ(card->sentence(),
              QStringLiteral("Sam Lee shared the list Climbing trip with you. You can add and tick off tasks."));

    QTest::mouseClick(card->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->invitationCards().isEmpty(); }, 10000));
    // The card's disappearance does not prove that the group has arrived in the store, so that
    // gets its own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const Category& group : ada->todos.categories()) {
            if (group.id == trip.id)
                return true;
        }
        return false;
    }, 10000));

    screen->openDrawer();
    auto* drawer = window->findChild<GroupDrawer*>();
    ASSERT_NE(drawer, nullptr);
    const GroupTreeModel& tree = drawer->tree()->model();
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(tree.shared.size(), 1);
    EXPECT_EQ(tree.shared.front().group.name, QStringLiteral("Climbing trip"));
    EXPECT_TRUE(tree.own.isEmpty());
    EXPECT_NE(drawer->tree()->rowFor(trip.id), nullptr);
}

TEST_F(ListScreenAgainstServer, DeletesBySwipeAndByKey)
{
    const Todo first = create(*ada, QStringLiteral("Swipe me away"));
    const Todo second = create(*ada, QStringLiteral("Press Delete on me"));
    const Todo kept = create(*ada, QStringLiteral("Keep me"));
    open();
    ASSERT_TRUE(listed(first.id));

    swipe(first.id);
    // Checked without waiting: the row has to leave the list at once, even though the service may
    // still hold the task.
    EXPECT_FALSE(listed(first.id));
    screen->list()->setFocus();
    screen->list()->setCurrentTaskId(second.id);
    QTest::keyClick(screen->list(), Qt::Key_Delete);
    EXPECT_FALSE(listed(second.id));
    // The second waits for its undo notice to go; the first went when the second came.
    Toast::dismissCurrent(screen);

    ASSERT_TRUE(QTest::qWaitFor([&] { return onServer().size() == 1; }, 10000));
    EXPECT_EQ(onServer().front().id, kept.id);
}
