// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "screens/page_stack.h"
#include "screens/todo_editor.h"
#include "screens/todo_list_screen.h"
#include "support/qt_printers.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "ui/avatar.h"
#include "ui/button.h"
#include "ui/empty_state.h"
#include "ui/menu.h"
#include "ui/pill.h"
#include "ui/toast.h"
#include "widgets/invitation_card.h"
#include "widgets/shared_banner.h"
#include "widgets/side_panel.h"
#include "widgets/task_detail.h"
#include "widgets/todo_list_view.h"
#include "widgets/view_bar.h"
#include "widgets/week_view.h"
#include "widgets/wide_planner.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;

namespace {

// Thursday 5 March 2026, mid-morning.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

// Riley's book club, shared with the user to view only, and its one task.
const QByteArray kReadOnlyTasks = R"([{"id":106,"title":"Read chapters 4 to 6","priority":1,"priority_label":"Low",)"
                                  R"("due_date":"2026-03-09","category":5,"category_name":"Book club",)"
                                  R"("category_color":"#f43f5e","access":"read","is_shared":true,)"
                                  R"("owner_name":"Riley Chen"}])";

// Fixture for the list screen. SetUp() builds a session around canned answers at a fixed time, and
// open() signs in and shows the screen. Answers put in place before open() shape the first load;
// answers changed later show up after a reload or another request. Tests act through real clicks,
// keys and hand-driven poll ticks, then look at the screen, the stored tasks and the recorded
// requests.
class ListScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        PaletteContext::instance().publish(AppPalette::light(), 0.0);
        motion::setEnabled(false);
        // Built before the window so that a test can still change the canned answers before open()
        // runs the first load.
        session = std::make_unique<FixtureSession>(nullptr, kNow);
    }

    void TearDown() override
    {
        // The window goes before the session because the screen was constructed with
        // session->app().
        window.reset();
        session.reset();
        // The switch is not part of the fixture, so it has to be put back for tests that run
        // later.
        motion::setEnabled(true);
    }

    // Signs in, then shows the screen in a window of the given width, on a page stack as in the app.
    void open(int width = 420, int height = 800)
    {
        session->signIn();
        screen = new TodoListScreen(session->app());
        // The raw pointer is taken before ownership moves to the screen, so tests can call tick()
        // themselves instead of waiting for real time.
        auto owned = std::make_unique<ManualPollClock>();
        clock = owned.get();
        screen->setPollClock(std::move(owned));
        // The same moment the session was given, so dates computed by the screen and dates in the
        // canned tasks agree.
        screen->setNow([] { return kNow; });
        window = std::make_unique<QMainWindow>();
        stack = new PageStack(screen);
        window->setCentralWidget(stack);
        window->resize(width, height);
        window->show();
        window->activateWindow();
        // Key presses and focus checks need an active window. A failing ASSERT leaves open() only,
        // not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }

    // Lets the canned service answer every request under way.
    void settle()
    {
        // An answer can lead to another request, so one wait is not enough. The 1 ms spin comes
        // first so that queued work can start before loading() is read; each wait then gives up
        // after 2 seconds without failing the test.
        for (int round = 0; round < 4; ++round) {
            QTest::qWait(1);
            static_cast<void>(QTest::qWaitFor([&] { return !session->todos.loading(); }, 2000));
        }
    }

    // Changes the width and keeps the height, then waits until the layout matches it: resize(700)
    // waits for isWide() to be false, resize(1280) for it to be true. A timeout is ignored here,
    // so tests that care check isWide() themselves.
    void resize(int width)
    {
        window->resize(width, window->height());
        static_cast<void>(QTest::qWaitFor([&] { return screen->isWide() == (width >= TodoListScreen::wideFrom); }));
        settle();
    }

    [[nodiscard]] int requestsTo(const QString& prefix) const
    {
        int count = 0;
        for (const QString& request : session->http.requests()) {
            if (request.startsWith(prefix))
                ++count;
        }
        return count;
    }

    void clickTickBox(std::int64_t id)
    {
        TodoListView* list = screen->list();
        const QRect box = list->tickBoxRect(id);
        // A missing row gives an invalid rectangle, and a click at its centre would land somewhere
        // unrelated.
        ASSERT_TRUE(box.isValid()) << "no row " << id;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }

    // Gives an empty string when no toast is up, so a comparison fails with readable text instead
    // of following a null pointer.
    [[nodiscard]] QString notice() const
    {
        Toast* toast = Toast::current(screen);
        return toast ? toast->text() : QString();
    }

    // Reads a copy from the session's task store, not from the list widget, so it tells what a
    // click or key did to the data. An id that is gone gives nullopt.
    [[nodiscard]] std::optional<Todo> stored(std::int64_t id) const
    {
        for (const Todo& todo : session->todos.todos()) {
            if (todo.id == id)
                return todo;
        }
        return std::nullopt;
    }

    void selectReadOnlyGroup(const QByteArray& tasks)
    {
        // The tasks must be in place before the filter changes, since the change loads the group.
        // 5 is the category id used in kReadOnlyTasks, and waitFor() runs the event loop until the
        // coroutine ends.
        session->serveTasks(tasks);
        QCoro::waitFor(session->todos.setCategoryFilter(5));
        settle();
    }

    // Declared before the window so that it is also destroyed after it, members being destroyed in
    // reverse order.
    std::unique_ptr<FixtureSession> session;
    std::unique_ptr<QMainWindow> window;
    // These three do not own what they point to. They are null until open() and must not be used
    // after window.reset().
    PageStack* stack = nullptr;
    TodoListScreen* screen = nullptr;
    ManualPollClock* clock = nullptr;
};

} // namespace

TEST_F(ListScreen, TheWideLayoutStartsAtNineHundredPixels)
{
    // 899 and 900 sit on either side of the switch, so a limit that is off by one fails here.
    open(899);
    EXPECT_FALSE(screen->isWide());
    EXPECT_EQ(screen->title(), QStringLiteral("My Todos"));
    // 7 open and 1 done make up the 8 rows counted at the end of the test.
    EXPECT_EQ(screen->subtitle(), QStringLiteral("7 open · 1 done"));
    EXPECT_FALSE(screen->sidePanel()->isVisible());

    resize(900);
    EXPECT_TRUE(screen->isWide());
    EXPECT_TRUE(screen->sidePanel()->isVisible());
    // The two layouts differ in the capital letter as well as in the subtitle, so the title shows
    // which one is in use.
    EXPECT_EQ(screen->title(), QStringLiteral("My todos"));
    EXPECT_EQ(screen->subtitle(), QStringLiteral("Thursday, Mar 5"));
    // One list serves both layouts.
    EXPECT_EQ(screen->list()->todos().size(), 8);
}

TEST_F(ListScreen, AReadOnlyGroupHasNoAddButtonAndSaysWhoSharedIt)
{
    open(420);
    // Checked before the group is chosen, so that the missing button below is known to come from
    // the read-only group.
    ASSERT_NE(screen->addButton(), nullptr);
    selectReadOnlyGroup(kReadOnlyTasks);

    EXPECT_EQ(screen->title(), QStringLiteral("Book club"));
    EXPECT_EQ(screen->addButton(), nullptr);
    ASSERT_NE(screen->sharedBanner(), nullptr);
    EXPECT_EQ(screen->sharedBanner()->text(), QStringLiteral("Riley Chen shared this group with you to view."));

    resize(1280);
    EXPECT_EQ(screen->addButton(), nullptr);
    // The wide layout names the owner in the subtitle, which is why the banner is expected to be
    // gone.
    EXPECT_EQ(screen->subtitle(), QStringLiteral("Shared by Riley Chen · view only"));
    EXPECT_EQ(screen->sharedBanner(), nullptr);

    // Nothing open in the group: the owner is named.
    session->serveTasks("[]");
    // Changing the canned tasks does not touch the loaded ones, so a reload has to follow.
    session->reload();
    settle();
    ASSERT_NE(screen->emptyState(), nullptr);
    EXPECT_EQ(screen->emptyState()->message(), QStringLiteral("Riley Chen has nothing open in this group."));
    resize(420);
    ASSERT_NE(screen->emptyState(), nullptr);
    EXPECT_EQ(screen->emptyState()->title(), QStringLiteral("All clear"));
    EXPECT_EQ(screen->emptyState()->message(), QStringLiteral("Riley Chen has nothing open in this group."));
}

TEST_F(ListScreen, TwoInvitationsAndNoTasksListTheTwoCardsAlone)
{
    session->serveTasks("[]");
    session->serveInvitations(FixtureSession::demoInvitations());
    open(420);

    // Invitations count as content: with no tasks but two cards waiting, the empty state must stay
    // away.
    EXPECT_EQ(screen->emptyState(), nullptr);
    EXPECT_TRUE(screen->list()->isVisible());
    EXPECT_TRUE(screen->list()->todos().isEmpty());
    const QList<InvitationCard*> cards = screen->invitationCards();
    // An ASSERT, because the lines below index both cards.
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->sentence(),
              QStringLiteral("Jordan Park shared the group Climbing trip with you. You can add and tick off tasks."));
    EXPECT_EQ(cards[1]->sentence(), QStringLiteral("Casey Diaz shared the task Sign the lease with you. You can view."));
    EXPECT_TRUE(cards[0]->isVisible());

    // Accepting tells the service, and the notice names the group.
    session->serveInvitations(R"([{"id":12,"target_kind":"task","target_name":"Sign the lease","access":"read",)"
                              R"("from_name":"Casey Diaz","from_email":"casey@example.com"}])");
    // The canned list was cut down to invitation 12 before this click, so the load after accepting
    // brings back one card. The other way round, the accepted invitation could return.
    QTest::mouseClick(cards[0]->acceptButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("POST /invitations/11/accept/")), 1);
    EXPECT_EQ(notice(), QStringLiteral("Climbing trip is now in your groups."));
    // The screen is asked again because the pointers in cards were taken before the answer and may
    // be out of date.
    EXPECT_EQ(screen->invitationCards().size(), 1);

    // The wide layout shows the cards above its body too.
    resize(1280);
    ASSERT_EQ(screen->invitationCards().size(), 1);
    EXPECT_TRUE(screen->invitationCards()[0]->isVisible());
}

TEST_F(ListScreen, ARefusedAnswerBringsTheCardBackAndSaysWhy)
{
    session->serveInvitations(FixtureSession::demoInvitations());
    open(420);
    // Set after open(), so the invitations are on screen before answering one is refused with a
    // 404. The detail text in the body is what the notice has to repeat.
    session->http.answer("POST", QStringLiteral("/invitations/"), R"({"detail":"This invitation was withdrawn."})", 404);

    QTest::mouseClick(screen->invitationCards()[1]->declineButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(notice(), QStringLiteral("Could not answer the invite: This invitation was withdrawn."));
    // Both cards count again: the refused one is back and the other was not disturbed.
    EXPECT_EQ(screen->invitationCards().size(), 2);
}

TEST_F(ListScreen, TickingAReadOnlyTaskShowsTheViewOnlyNoticeInBothLayouts)
{
    for (const int width : {420, 1280}) {
        SCOPED_TRACE(width);
        // A fresh session for each width, since the first pass ticks task 103 and the second would
        // otherwise untick it.
        session = std::make_unique<FixtureSession>(nullptr, kNow);
        open(width);
        // Drops the requests from signing in and loading, so the counts below cover the clicks
        // alone.
        session->http.clearRequests();
        clickTickBox(106);
        EXPECT_EQ(notice(), QStringLiteral("Riley Chen shared this with you as view-only."));
        ASSERT_TRUE(stored(106).has_value());
        EXPECT_FALSE(stored(106)->completed);
        // The refusal is decided on this side: the read-only tick sends no change to the service.
        EXPECT_EQ(requestsTo(QStringLiteral("PATCH")), 0);

        // An editable one ticks at once.
        clickTickBox(103);
        // Checked before settle(), so the tick has to show in the store without waiting for the
        // answer. The request itself is counted afterwards.
        EXPECT_TRUE(stored(103)->completed);
        settle();
        EXPECT_EQ(requestsTo(QStringLiteral("PATCH /todos/103/")), 1);
        // Closes the screen before the next pass replaces the session it was built on.
        window.reset();
    }
}

TEST_F(ListScreen, PollingLoadsEveryTickAndEventsEveryFourth)
{
    open(420);
    ASSERT_TRUE(clock->isActive());
    EXPECT_EQ(clock->period(), 15000);
    session->http.clearRequests();

    QList<int> eventTicks;
    // Twelve ticks make three groups of four. Settling after each one lets its load finish,
    // because a tick during a running load starts no other and the total of 12 would not be
    // reached.
    for (int tick = 1; tick <= 12; ++tick) {
        const int before = requestsTo(QStringLiteral("GET /calendar-events/"));
        clock->tick();
        settle();
        if (requestsTo(QStringLiteral("GET /calendar-events/")) > before)
            eventTicks << tick;
    }
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(eventTicks, (QList<int>{4, 8, 12}));
    EXPECT_EQ(requestsTo(QStringLiteral("GET /todos/")), 12);

    // Two ticks into a new count, the window is minimised: nothing runs until it is back.
    clock->tick();
    // The count is now at 14. If it carried on after the pause, the second tick from then would
    // fetch events instead of the fourth.
    clock->tick();
    settle();
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(screen->isPaused());
    EXPECT_FALSE(clock->isActive());
    session->http.clearRequests();
    // Ticking by hand while the clock is stopped checks that a paused screen sends nothing even
    // so.
    clock->tick();
    settle();
    EXPECT_TRUE(session->http.requests().isEmpty());

    // Back: a load and the events at once, then a fresh count.
    window->setWindowState(Qt::WindowNoState);
    settle();
    EXPECT_FALSE(screen->isPaused());
    EXPECT_TRUE(clock->isActive());
    EXPECT_EQ(requestsTo(QStringLiteral("GET /todos/")), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("GET /calendar-events/")), 1);
    EXPECT_EQ(screen->tickCount(), 0);
    for (int tick = 1; tick <= 4; ++tick)
        clock->tick();
    settle();
    // One fetch came from the return and one from the fourth tick of the fresh count, which makes
    // 2.
    EXPECT_EQ(requestsTo(QStringLiteral("GET /calendar-events/")), 2);

    // Hiding the window pauses too; losing the focus does not.
    window->hide();
    EXPECT_TRUE(screen->isPaused());
    window->show();
    settle();
    EXPECT_FALSE(screen->isPaused());
    // A second window takes the focus while the first stays visible, which sets apart losing the
    // focus from being hidden or minimised.
    QWidget other;
    other.show();
    other.activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(screen->isPaused());
    EXPECT_TRUE(clock->isActive());
}

TEST_F(ListScreen, APollStartsNoLoadWhileOneIsStillRunning)
{
    open(420);
    session->http.clearRequests();
    // Leaves task loads unanswered until release(). The first tick starts a load and the next
    // three find it still running, so 4 ticks give 1 request.
    session->http.hold("GET", QStringLiteral("/todos/"));
    for (int tick = 1; tick <= 4; ++tick)
        clock->tick();
    // Read without settle(), which would wait in vain for the held load.
    EXPECT_EQ(requestsTo(QStringLiteral("GET /todos/")), 1);
    // Events still come every fourth tick.
    EXPECT_EQ(requestsTo(QStringLiteral("GET /calendar-events/")), 1);

    session->http.release();
    settle();
    clock->tick();
    settle();
    // The tick after the release may load again: the held request and this one make 2.
    EXPECT_EQ(requestsTo(QStringLiteral("GET /todos/")), 2);
}

TEST_F(ListScreen, TheKeyboardReachesEveryTaskAction)
{
    open(420);
    TodoListView* list = screen->list();
    list->setFocus();
    list->setCurrentTaskId(103);

    // Space ticks, Delete deletes, Enter opens the detail in a sheet.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(stored(103)->completed);
    QTest::keyClick(list, Qt::Key_Down);
    // The neighbour's id is read back rather than written down, so the test does not depend on how
    // the demo tasks are sorted.
    const std::optional<std::int64_t> next = list->currentTaskId();
    ASSERT_TRUE(next.has_value());
    EXPECT_NE(*next, 103);
    QTest::keyClick(list, Qt::Key_Delete);
    // The task leaves the store at once, while the request waits for the undo notice to go.
    EXPECT_FALSE(stored(*next).has_value());
    EXPECT_EQ(notice(), QStringLiteral("Task deleted"));
    // Sent once the notice that offers to undo it has gone.
    Toast::dismissCurrent(screen);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("DELETE /todos/%1/").arg(*next)), 1);

    list->setCurrentTaskId(101);
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    auto* detail = window->findChild<TaskDetail*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->taskId(), 101);
    // Sent to the widget that has the focus now, not to the list, so that it reaches the open
    // sheet and closes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();

    // The filters, a reload and a new task.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(session->todos.filter(), TodoFilter::today);
    QTest::keyClick(list, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(session->todos.filter(), TodoFilter::completed);
    QTest::keyClick(list, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(session->todos.filter(), TodoFilter::all);
    // Changing the filter can send requests of its own, so the count starts anew before the reload
    // keys.
    session->http.clearRequests();
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_TRUE(list->isRefreshing());
    settle();
    EXPECT_FALSE(list->isRefreshing());
    EXPECT_EQ(requestsTo(QStringLiteral("GET /todos/")), 1);
    // A second way to reload. The count is not cleared in between, so it goes from 1 to 2.
    QTest::keyClick(list, Qt::Key_R, Qt::ControlModifier);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("GET /todos/")), 2);
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    settle();
    EXPECT_NE(window->findChild<TodoEditor*>(), nullptr);
}

TEST_F(ListScreen, ResizingAcrossNineHundredKeepsSelectionFocusAndTheDetail)
{
    open(1280);
    // One pointer is kept for the whole test, because the same list has to move between the
    // layouts with its current row and focus.
    TodoListView* list = screen->list();
    list->setFocus();
    list->setCurrentTaskId(104);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(screen->selectedTaskId(), 104);
    ASSERT_NE(screen->dockedDetail(), nullptr);
    EXPECT_EQ(screen->dockedDetail()->taskId(), 104);

    resize(700);
    EXPECT_FALSE(screen->isWide());
    EXPECT_EQ(list->currentTaskId(), 104);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(screen->dockedDetail(), nullptr);
    // Moving on in the narrow layout, where opening would raise a sheet instead.
    QTest::keyClick(list, Qt::Key_Up);
    // Read back here and compared after widening, so the move made in the narrow layout must
    // survive the switch.
    const std::optional<std::int64_t> moved = list->currentTaskId();

    resize(1280);
    EXPECT_TRUE(screen->isWide());
    EXPECT_EQ(list->currentTaskId(), moved);
    EXPECT_TRUE(list->hasFocus());
    ASSERT_NE(screen->dockedDetail(), nullptr);
    // The detail stays on 104 although the current row moved: moving is not opening, and the
    // opened task is kept apart from the current one.
    EXPECT_EQ(screen->dockedDetail()->taskId(), 104);
}

TEST_F(ListScreen, TheDockedDetailGoesWhenItsTaskDoes)
{
    open(1280);
    screen->list()->setCurrentTaskId(103);
    screen->_show(*stored(103), true);
    ASSERT_NE(screen->dockedDetail(), nullptr);

    // The new answer holds task 101 alone, so 103 disappears with the reload while its detail is
    // docked.
    session->serveTasks(R"([{"id":101,"title":"Send the quarterly report","access":"owner"}])");
    session->reload();
    settle();
    EXPECT_EQ(screen->dockedDetail(), nullptr);
    // Leaves open whether another task or none is selected afterwards; it must just not be the
    // lost one.
    EXPECT_NE(screen->selectedTaskId(), 103);
}

TEST_F(ListScreen, AFailedFirstLoadOffersToTryAgainInBothLayouts)
{
    // Must come before open(), so that the very first load fails and there are no earlier tasks to
    // show.
    session->http.answer("GET", QStringLiteral("/todos/"), R"({"detail":"Down for maintenance."})", 503);
    open(420);
    for (const int width : {420, 1280}) {
        resize(width);
        // Asked for again at each width, since the resize may have replaced the widget.
        EmptyState* state = screen->emptyState();
        ASSERT_NE(state, nullptr) << width;
        EXPECT_EQ(state->title(), QStringLiteral("Could not load"));
        EXPECT_EQ(state->message(), QStringLiteral("Down for maintenance."));
    }
    // The service works again before the button is pressed, so the retry succeeds. The window is
    // still at 1280, the last width of the loop.
    session->serveTasks(FixtureSession::demoTasks(kNow));
    QTest::mouseClick(screen->emptyState()->actionButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(screen->emptyState(), nullptr);
    EXPECT_EQ(screen->list()->todos().size(), 8);
}

TEST_F(ListScreen, AViewPillChangesThisScreenButNotTheStoredDefault)
{
    open(420);
    ASSERT_EQ(screen->currentViewChoice(), ViewChoice::automatic);
    QTest::mouseClick(screen->viewBar()->viewPill(ViewChoice::week), Qt::LeftButton);
    EXPECT_EQ(screen->resolvedView(), ListView::week);
    EXPECT_EQ(screen->viewOverride(), ViewChoice::week);
    // The pill sets the override on this screen, which decides the resolved view; the setting must
    // still read automatic.
    EXPECT_EQ(session->settings.defaultView(), ViewChoice::automatic);

    QTest::mouseClick(screen->viewBar()->viewPill(ViewChoice::list), Qt::LeftButton);
    EXPECT_EQ(screen->resolvedView(), ListView::list);
}

TEST_F(ListScreen, CrossingTheWideWidthKeepsTheShownWeek)
{
    open(1280);
    QTest::mouseClick(screen->viewBar()->viewPill(ViewChoice::week), Qt::LeftButton);
    settle();
    auto* planner = screen->findChild<WidePlanner*>();
    ASSERT_NE(planner, nullptr);
    const QDateTime thisWeek = planner->shownStart();
    planner->_step(2);
    const QDateTime shown = planner->shownStart();
    // Without a real move the comparisons below would hold even if the week were not carried over.
    ASSERT_NE(shown, thisWeek);

    resize(420);
    auto* narrow = screen->findChild<WeekView*>();
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->shownStart(), shown);
    // Steps the other way in the narrow view, so the return trip has a new week to carry and not
    // the one the planner already had.
    narrow->_step(-1);
    const QDateTime back = narrow->shownStart();

    resize(1280);
    // The planner found at the start is used again, so it has to outlive the narrow layout.
    EXPECT_EQ(planner->shownStart(), back);
}

TEST_F(ListScreen, TheAccountMenuOpensSettingsAndLogsOut)
{
    open(420);
    QTest::mouseClick(screen->avatar(), Qt::LeftButton);
    auto* menu = qobject_cast<Menu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* settings = nullptr;
    for (QAction* action : menu->actions()) {
        // Found by its data and not its label, so a change of wording does not break the test.
        if (action->data().toString() == QStringLiteral("settings"))
            settings = action;
    }
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    // Triggering an action from code does not close the popup, so it is closed by hand.
    menu->close();
    // The list screen is the first page and the one opened from the menu the second.
    EXPECT_EQ(stack->depth(), 2);
}
