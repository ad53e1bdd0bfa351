// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The planner bodies over a signed-in fixture session: the bars, stepping, the now banner,
// and drags that end in the store's reschedule.
#include "app/fixture_session.h"
#include "screens/immersive_screen.h"
#include "ui/menu.h"
#include "ui/toast.h"
#include "widgets/week_grid.h"
#include "widgets/week_view.h"
#include "widgets/wide_planner.h"
#include "window_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Wednesday 5 March 2025, half past ten: three tasks run, one of them since 09:00.
const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 30));

// Weeks run from Monday to Sunday with these settings, so the week of 5 March is titled Mar 3 to
// Mar 9 and days[2] of a plan is Wednesday. The tests below index days by that rule.
const QByteArray kUser = R"({"id":1,"email":"alex@example.com","username":"alex","name":"Alex Morgan",)"
                         R"("week_starts_on":0,"show_weekend":true})";

// A block ends at its due time and starts its estimate earlier: task 1 covers 10:00-11:00, task 2
// 10:00-11:30 and task 3 09:00-12:00, so the three overlap at 10:30. Task 4 has a date but no
// time, and task 5 has neither, which gives four deadlines and one undated task.
const QByteArray kTasks = R"([
{"id":1,"title":"Write the post","priority":2,"priority_label":"Medium","due_date":"2025-03-05","due_time":"11:00:00",
 "estimated_minutes":60,"access":"owner"},
{"id":2,"title":"Check the figures","priority":2,"priority_label":"Medium","due_date":"2025-03-05","due_time":"11:30:00",
 "estimated_minutes":90,"access":"owner"},
{"id":3,"title":"Call Sam","priority":2,"priority_label":"Medium","due_date":"2025-03-05","due_time":"12:00:00",
 "estimated_minutes":180,"access":"owner"},
{"id":4,"title":"Read the chapter","priority":1,"priority_label":"Low","due_date":"2025-03-06","access":"read"},
{"id":5,"title":"Sketch the garden","priority":1,"priority_label":"Low","access":"owner"}
])";

// Delivers one left-button event in the target's own coordinates. The buttons argument is what is
// still held after the event, hence none on a release.
void mouse(QWidget* target, QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons)
{
    // The global position is derived from the local one, rounded to whole pixels, so that both
    // name the same spot on the screen.
    QMouseEvent event(type, pos, QPointF(target->mapToGlobal(pos.toPoint())), Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously: the widget's handler has run by the time this returns.
    QApplication::sendEvent(target, &event);
}

// Presses, moves by way of the midpoint and lets go. It does not wait for what the release sets
// off, so a caller that needs the result creates its signal spy before calling.
void drag(QWidget* target, const QPointF& from, const QPointF& to)
{
    mouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(target, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(target, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Finds a task by id, because its place among the day's timed entries depends on the plan. The
// result is the index that blockRect takes, or -1 when the task has no timed entry that day.
int indexOf(const DayPlan& day, std::int64_t id)
{
    for (int i = 0; i < day.timed.size(); ++i)
        if (day.timed[i].todo && day.timed[i].todo->id == id)
            return i;
    return -1;
}

class PlannerTest : public test::WindowTest {
protected:
    // The user, tasks and events are set up before signIn, which loads them. The closing check
    // proves that the five tasks are in the store before a test builds a planner on it.
    void SetUp() override
    {
        WindowTest::SetUp();
        window->resize(1100, 800);
        session = std::make_unique<FixtureSession>(nullptr, kNow);
        session->serveUser(kUser);
        session->serveTasks(kTasks);
        session->serveEvents(R"({"events":[]})");
        session->signIn();
        ASSERT_EQ(session->todos.todos().size(), 5);
    }

    // The session goes last, because the planners were built on its app context and must not
    // outlive it.
    void TearDown() override
    {
        WindowTest::TearDown();
        session.reset();
    }

    // Builds the wide planner with the time fixed at kNow. The events are processed before it is
    // handed out, so that the layout has given the grid its size and block rectangles can be used
    // as mouse targets.
    WidePlanner* widePlanner()
    {
        auto* planner = new WidePlanner(session->app(), [this](const Todo& todo) { opened.push_back(todo.id); });
        planner->setClock([] { return kNow; });
        column->addWidget(planner);
        QApplication::processEvents();
        return planner;
    }

    // Drags task 1 from Wednesday 10:00-11:00 to Thursday 11:00-12:00 and waits for the store.
    bool dragFirstTaskToThursday(WeekGrid* grid)
    {
        // Wednesday is looked up afresh, since the position of task 1 depends on how the
        // overlapping blocks were ordered.
        const int index = indexOf(grid->plan().days[2], 1);
        const QRectF block = grid->blockRect(2, index);
        if (block.isEmpty())
            return false;
        // The spy has to exist before the drag, since the signal may come during the release.
        // wait() notices only signals that arrive after it is called, so the count is looked at
        // first. True means that the change has finished, not that it was accepted: the refused
        // move relies on that too.
        QSignalSpy finished(grid, &WeekGrid::rescheduleFinished);
        // One column to the right is one day, and one hour height down is one hour. Holding the
        // block at its centre moves it whole.
        drag(grid->body(), block.center(), block.center() + QPointF(grid->columnWidth(), grid->hourHeight()));
        return finished.count() > 0 || finished.wait(5000);
    }

    std::unique_ptr<FixtureSession> session;
    std::vector<std::int64_t> opened;
};

// Follows title, deadline count and today button through week steps and day mode. Tasks 1 to 4
// fall in the first week; task 5 has no date and is not counted.
TEST_F(PlannerTest, GridBarStepsWeeksAndKeepsTheWeekWhenSwitchingToADay)
{
    WidePlanner* planner = widePlanner();
    EXPECT_EQ(planner->rangeTitle(), QStringLiteral("Mar 3 - Mar 9"));
    EXPECT_EQ(planner->deadlineLabel(), QStringLiteral("4 deadlines"));
    EXPECT_FALSE(planner->offersToday());

    // Two steps of seven days take Monday 3 March to Monday 17 March, a week without tasks.
    planner->_step(1);
    planner->_step(1);
    EXPECT_EQ(planner->rangeTitle(), QStringLiteral("Mar 17 - Mar 23"));
    EXPECT_EQ(planner->deadlineLabel(), QStringLiteral("0 deadlines"));
    EXPECT_TRUE(planner->offersToday());

    // A week that does not hold today opens on its first day.
    planner->setDay(true);
    EXPECT_EQ(planner->rangeTitle(), QStringLiteral("Monday, Mar 17"));
    // Going to today keeps the day mode, so the title names a single day and not the week.
    planner->showToday();
    EXPECT_EQ(planner->rangeTitle(), QStringLiteral("Wednesday, Mar 5"));
    EXPECT_FALSE(planner->offersToday());

    // Stepped away and back to the current week, the day view still opens on today.
    planner->setDay(false);
    planner->_step(1);
    planner->_step(-1);
    planner->setDay(true);
    EXPECT_EQ(planner->rangeTitle(), QStringLiteral("Wednesday, Mar 5"));
}

// Covers the whole round trip: drag, request, toast, and an undo that sends a second request.
TEST_F(PlannerTest, ADraggedBlockIsSavedWithItsNewDeadlineAndLength)
{
    // The service answers a change with the changed task.
    session->http.answer("PATCH", QStringLiteral("/todos/1/"), R"({"id":1,"title":"Write the post"})");
    WidePlanner* planner = widePlanner();
    // Clears what sign-in and the planner asked for, so that the PATCH found below comes from the
    // drag.
    session->http.clearRequests();
    ASSERT_TRUE(dragFirstTaskToThursday(planner->grid()));

    ASSERT_TRUE(session->http.requests().contains(QStringLiteral("PATCH /todos/1/"))) << session->http.requests().join(
        QLatin1Char('\n')).toStdString();
    // Requests and bodies run in parallel, so the index of a request also finds its body.
    const qsizetype patch = session->http.requests().indexOf(QStringLiteral("PATCH /todos/1/"));
    const QByteArray body = session->http.bodies().value(patch);
    EXPECT_TRUE(body.contains(R"("due_date":"2025-03-06")")) << body.toStdString();
    // The deadline is the end of the block: moved to 11:00-12:00, it is due at 12:00, while the
    // toast names the start, 11:00. The estimate stays at 60 because a move does not change the
    // length.
    EXPECT_TRUE(body.contains(R"("due_time":"12:00")")) << body.toStdString();
    EXPECT_TRUE(body.contains(R"("estimated_minutes":60)")) << body.toStdString();
    Toast* toast = Toast::current(planner);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QStringLiteral("Moved to Thu 11:00"));

    // Undo sends the old due date, time and estimate, and the reminders, back through the edit.
    session->http.clearRequests();
    // The helper's spy ended with the helper, so the undo needs one of its own, again created
    // before the trigger.
    QSignalSpy finished(planner->grid(), &WeekGrid::rescheduleFinished);
    // Emitting the toast's signal stands in for a click on its action.
    Q_EMIT toast->actionTriggered();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
    const qsizetype undo = session->http.requests().indexOf(QStringLiteral("PATCH /todos/1/"));
    ASSERT_GE(undo, 0) << session->http.requests().join(QLatin1Char('\n')).toStdString();
    const QByteArray back = session->http.bodies().value(undo);
    EXPECT_TRUE(back.contains(R"("due_date":"2025-03-05")")) << back.toStdString();
    // The undo sends the time as the service gave it, with seconds, whereas the drag wrote
    // "12:00".
    EXPECT_TRUE(back.contains(R"("due_time":"11:00:00")")) << back.toStdString();
    // Task 1 was served without reminders, so the list sent back is empty but present.
    EXPECT_TRUE(back.contains(R"("reminder_times":[])")) << back.toStdString();
}

TEST_F(PlannerTest, ARefusedMoveShowsTheReasonAndLeavesTheBlock)
{
    // The 403 carries a detail text, which the toast must show word for word.
    session->http.answer("PATCH", QStringLiteral("/todos/"), R"({"detail":"This task is locked."})", 403);
    WidePlanner* planner = widePlanner();
    WeekGrid* grid = planner->grid();
    const int index = indexOf(grid->plan().days[2], 1);
    // Taken before the drag, to compare with the block's place after the refusal.
    const QRectF before = grid->blockRect(2, index);
    ASSERT_TRUE(dragFirstTaskToThursday(grid));

    Toast* toast = Toast::current(planner);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QStringLiteral("This task is locked."));
    // The index is looked up again, because the plan may have been rebuilt in the meantime. The
    // block must be back at exactly its old rectangle, and the grid must no longer hold a dragged
    // task.
    EXPECT_EQ(grid->blockRect(2, indexOf(grid->plan().days[2], 1)), before);
    EXPECT_FALSE(grid->draggedTask().has_value());
}

// The narrow view words its bar differently from the wide planner: the month is not repeated
// within a range, and a week without deadlines has an empty label instead of a zero.
TEST_F(PlannerTest, WeekViewBarBannerAndDayPlanner)
{
    auto* view = new WeekView(session->app());
    view->setClock([] { return kNow; });
    column->addWidget(view);
    QApplication::processEvents();

    EXPECT_EQ(view->rangeTitle(), QStringLiteral("Mar 3 \u2013 9"));
    EXPECT_EQ(view->deadlineLabel(), QStringLiteral("4 deadlines"));
    EXPECT_FALSE(view->offersThisWeek());
    // Task 1 is named, with the nearest of the three running deadlines: 11:00 is 30 minutes after
    // 10:30. Tasks 2 and 3 make up the "+2 more".
    EXPECT_EQ(view->nowBannerDetail(), QStringLiteral("due 11:00 \u00b7 30 minutes left   +2 more running"));
    EXPECT_EQ(view->plan().undated.size(), 1);

    view->_step(1);
    EXPECT_EQ(view->rangeTitle(), QStringLiteral("Mar 10 \u2013 16"));
    EXPECT_TRUE(view->offersThisWeek());
    EXPECT_TRUE(view->deadlineLabel().isEmpty());

    // Without today in the week, the day view opens on its Monday, and leaving it returns to the
    // same week.
    view->setDay(true);
    EXPECT_EQ(view->rangeTitle(), QStringLiteral("Monday 10 Mar"));
    view->setDay(false);
    EXPECT_EQ(view->rangeTitle(), QStringLiteral("Mar 10 \u2013 16"));
    view->showThisWeek();
    EXPECT_EQ(view->rangeTitle(), QStringLiteral("Mar 3 \u2013 9"));
    // From the week that holds today, the day view shows today.
    view->setDay(true);
    EXPECT_EQ(view->rangeTitle(), QStringLiteral("Wednesday 5 Mar"));
}

TEST_F(PlannerTest, AWeekBeyondTheLoadedEventsLoadsThemWithASpinner)
{
    // An event ten weeks ahead, beyond the 45 days loaded at sign-in.
    session->serveEvents(R"({"events":[{"id":9,"summary":"Far conference","starts_at":"2025-05-14T09:00:00",)"
                         R"("ends_at":"2025-05-14T17:00:00","all_day":false,"feed_name":"Work","colour":"#0ea5e9"}]})");
    // Sign-in has already loaded the earlier, empty event list, so the conference can appear only
    // through a new request.
    WidePlanner* planner = widePlanner();
    ASSERT_TRUE(session->todos.eventDays().has_value());
    // Three weeks before 5 March is 12 February, and 45 days after it is 19 April.
    EXPECT_EQ(session->todos.eventDays()->first, QDate(2025, 2, 12));
    EXPECT_EQ(session->todos.eventDays()->second, QDate(2025, 4, 19));
    EXPECT_FALSE(session->todos.offline());
    EXPECT_FALSE(planner->loadingEvents()) << "the current week is loaded already";
    session->http.clearRequests();
    // Ten weeks on, the grid shows 12 to 18 May, past the loaded range. The loading flag must be
    // up as soon as the step returns; the answer is handled while qWaitFor runs the event loop.
    planner->_step(10);
    EXPECT_TRUE(planner->loadingEvents());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !planner->loadingEvents(); }, 5000));
    QStringList asked;
    for (const QString& request : session->http.requests())
        if (request.startsWith(QStringLiteral("GET /calendar-events/")))
            asked.append(request);
    // One request covers the old range and the new week together. Other requests are filtered out
    // above, so they do not disturb the count.
    ASSERT_EQ(asked.size(), 1) << session->http.requests().join(QLatin1Char('\n')).toStdString();
    // The loaded days are kept and the shown week is added to them.
    EXPECT_TRUE(asked[0].contains(QStringLiteral("from=2025-02-12"))) << asked[0].toStdString();
    // The end asked for lies two days past the shown week's Sunday, 18 May.
    EXPECT_TRUE(asked[0].contains(QStringLiteral("to=2025-05-20"))) << asked[0].toStdString();
    const QList<PlacedTask>& wednesday = planner->grid()->plan().days[2].timed;
    // No task is due on 14 May, so the single timed entry must be the event, and the size check
    // guards the access that follows.
    ASSERT_EQ(wednesday.size(), 1);
    EXPECT_EQ(wednesday[0].event->summary, QStringLiteral("Far conference"));

    // Back in the loaded range nothing more is asked.
    session->http.clearRequests();
    planner->showToday();
    EXPECT_FALSE(planner->loadingEvents());
    EXPECT_FALSE(session->http.requests().join(QLatin1Char(' ')).contains(QStringLiteral("calendar-events")));
}

// The same far step through the week view, which has its own loading flag and its own plan.
TEST_F(PlannerTest, TheNarrowWeekLoadsTheEventsOfAFarWeekToo)
{
    session->serveEvents(R"({"events":[{"id":9,"summary":"Far conference","starts_at":"2025-05-14T09:00:00",)"
                         R"("ends_at":"2025-05-14T17:00:00","all_day":false,"feed_name":"Work","colour":"#0ea5e9"}]})");
    auto* view = new WeekView(session->app());
    view->setClock([] { return kNow; });
    column->addWidget(view);
    QApplication::processEvents();
    EXPECT_FALSE(view->loadingEvents());
    view->_step(10);
    EXPECT_TRUE(view->loadingEvents());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->loadingEvents(); }, 5000));
    const QList<PlacedTask>& wednesday = view->plan().days[2].timed;
    ASSERT_EQ(wednesday.size(), 1);
    EXPECT_EQ(wednesday[0].event->summary, QStringLiteral("Far conference"));
}

// Walks one immersive screen through span, stepping, zoom and hiding of the controls; each part
// starts from the state the one before it left.
TEST_F(PlannerTest, ImmersiveSpansStepsAndPills)
{
    auto* screen = new ImmersiveScreen(session->app(), false);
    screen->setClock([] { return kNow; });
    column->addWidget(screen);
    QApplication::processEvents();

    // In the week span the anchor is midnight on Monday.
    EXPECT_EQ(screen->anchor(), QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
    // Call Sam runs from 09:00: the grid starts an hour early.
    EXPECT_EQ(screen->bounds(), (HourBounds{8, 18}));
    EXPECT_TRUE(screen->pillLabels().contains(QStringLiteral("Undated 1")));
    EXPECT_TRUE(screen->following());

    // True selects the single day, which opens on today since the week shown holds it.
    screen->_setSpan(true);
    EXPECT_EQ(screen->anchor(), QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
    // Stepping by hand ends the following of the current time and puts the offset back to zero.
    screen->_step(1);
    EXPECT_FALSE(screen->following());
    EXPECT_DOUBLE_EQ(screen->offset(), 0);
    screen->_setSpan(false);
    EXPECT_EQ(screen->anchor(), QDateTime(QDate(2025, 3, 3), QTime(0, 0)));

    const double height = screen->hourHeight();
    // The hour height is held between 14 and 600. The first argument is a height and not a factor:
    // asking for 1 at a height of 600 gives the lower bound of 14.
    screen->_zoom(10000, 0);
    EXPECT_DOUBLE_EQ(screen->hourHeight(), 600);
    screen->_zoom(1, 0);
    EXPECT_DOUBLE_EQ(screen->hourHeight(), 14);
    // Shows that the screen did not start at the lower bound, so the zoom really changed
    // something.
    EXPECT_NE(height, 14);

    // Hidden controls must let the mouse through to what lies beneath them; waking the screen
    // brings them back.
    screen->setControlsVisible(false, false);
    EXPECT_TRUE(screen->controlBar()->testAttribute(Qt::WA_TransparentForMouseEvents));
    screen->_wake();
    EXPECT_TRUE(screen->controlsVisible());
}

// Opens the context menu on task 1 in three hosts, compares its entries, picks one and checks
// which callback of the app context ran, and for which task.
TEST_F(PlannerTest, EveryPlannerOffersTheTaskMenuAndCallsTheAppsWays)
{
    std::vector<std::pair<QString, std::int64_t>> done;
    // A copy of the context gets the recording callbacks before a host is built from it, so the
    // session's own stays as it was.
    AppContext app = session->app();
    app.editTask = [&](QWidget*, std::optional<Todo> todo) {
        // An editor opened without a task is recorded as 0, which cannot pass for task 1.
        done.emplace_back(QStringLiteral("edit"), todo ? todo->id : 0);
    };
    app.toggleTask = [&](QWidget*, const Todo& todo) { done.emplace_back(QStringLiteral("toggle"), todo.id); };
    app.deleteTask = [&](QWidget*, const Todo& todo) { done.emplace_back(QStringLiteral("delete"), todo.id); };

    const QStringList full{QStringLiteral("Open"), QStringLiteral("Edit"), QStringLiteral("Mark done"),
                           QStringLiteral("Delete")};
    struct Host {
        const char* name;
        // Kept as a function so that a host is built only when its turn comes; the loop empties
        // the window between hosts.
        std::function<std::pair<QWidget*, QPointF>()> make; // the host, and where task 1's block is
        QStringList entries;
        QString choose;
        QString way;
    };
    const auto onGrid = [](WeekGrid* grid) {
        return std::pair<QWidget*, QPointF>(grid->body(), grid->blockRect(2, indexOf(grid->plan().days[2], 1)).center());
    };
    const Host hosts[] = {
        {"wide planner",
         [&] {
             auto* planner = new WidePlanner(app, {});
             planner->setClock([] { return kNow; });
             column->addWidget(planner);
             QApplication::processEvents();
             return onGrid(planner->grid());
         },
         full, QStringLiteral("Delete"), QStringLiteral("delete")},
        {"week view",
         [&] {
             auto* view = new WeekView(app);
             view->setClock([] { return kNow; });
             column->addWidget(view);
             QApplication::processEvents();
             return onGrid(view->grid());
         },
         full, QStringLiteral("Mark done"), QStringLiteral("toggle")},
        // Opening is the editor there, so the menu has no second way to it.
        {"immersive",
         [&] {
             auto* screen = new ImmersiveScreen(app, true);
             screen->setClock([] { return kNow; });
             column->addWidget(screen);
             QApplication::processEvents();
             return std::pair<QWidget*, QPointF>(screen->gridArea(), screen->blockRectOf(1).center());
         },
         {QStringLiteral("Open"), QStringLiteral("Mark done"), QStringLiteral("Delete")}, QStringLiteral("Open"),
         QStringLiteral("edit")},
    };
    for (const Host& host : hosts) {
        done.clear();
        const auto [area, at] = host.make();
        // The centre of a default rectangle is 0,0, so a null point means that the block was not
        // found.
        ASSERT_FALSE(at.isNull()) << host.name;
        QContextMenuEvent click(QContextMenuEvent::Mouse, at.toPoint(), area->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(area, &click);
        // The menu is still open when sendEvent returns, so it can be picked up as the active
        // popup.
        auto* menu = qobject_cast<Menu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << host.name;
        QStringList entries;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            entries.append(action->text());
            // Triggering calls the app's callback directly, while the loop goes on collecting the
            // remaining entries.
            if (action->text() == host.choose)
                action->trigger();
        }
        // Closed before the next host, whose own menu must then be the active popup.
        menu->close();
        EXPECT_EQ(entries, host.entries) << host.name;
        // Exactly one callback may have run, and with the id of the task under the pointer.
        ASSERT_EQ(done.size(), 1u) << host.name;
        EXPECT_EQ(done[0], std::pair(host.way, std::int64_t{1})) << host.name;
        // The next host takes the window alone.
        while (QLayoutItem* item = column->takeAt(0)) {
            // takeAt only removes the item from the layout; the widget and the item are left for
            // the caller to delete.
            delete item->widget();
            delete item;
        }
    }
}

// Compares a pixel of a matching and of another block before, during and after a search, in three
// hosts.
TEST_F(PlannerTest, EveryPlannerFadesWhatTheSearchDidNotMatch)
{
    struct Host {
        const char* name;
        std::function<std::pair<QWidget*, std::function<QRectF(std::int64_t)>>()> make;
        std::function<void(std::optional<QSet<std::int64_t>>)> search;
    };
    // These live outside the table because make sets them and search uses them later; both lambdas
    // capture them by reference.
    WidePlanner* planner = nullptr;
    WeekView* view = nullptr;
    ImmersiveScreen* screen = nullptr;
    const auto onGrid = [](WeekGrid* grid) {
        // The rectangle is looked up by id at each call, so it follows the plan as it stands then.
        return std::pair<QWidget*, std::function<QRectF(std::int64_t)>>(
            grid->body(), [grid](std::int64_t id) { return grid->blockRect(2, indexOf(grid->plan().days[2], id)); });
    };
    const Host hosts[] = {
        {"wide planner",
         [&] {
             planner = new WidePlanner(session->app(), {});
             planner->setClock([] { return kNow; });
             column->addWidget(planner);
             QApplication::processEvents();
             return onGrid(planner->grid());
         },
         [&](auto matches) { planner->setSearchMatches(std::move(matches)); }},
        {"week view",
         [&] {
             view = new WeekView(session->app());
             view->setClock([] { return kNow; });
             column->addWidget(view);
             QApplication::processEvents();
             return onGrid(view->grid());
         },
         [&](auto matches) { view->setSearchMatches(std::move(matches)); }},
        {"immersive",
         [&] {
             screen = new ImmersiveScreen(session->app(), true);
             screen->setClock([] { return kNow; });
             column->addWidget(screen);
             QApplication::processEvents();
             return std::pair<QWidget*, std::function<QRectF(std::int64_t)>>(
                 screen->gridArea(), [&](std::int64_t id) { return screen->blockRectOf(id); });
         },
         [&](auto matches) { screen->setSearchMatches(std::move(matches)); }},
    };
    for (const Host& host : hosts) {
        const auto [area, rectOf] = host.make();
        // Low in the block, right of its text: only the fill shows there.
        const auto pixel = [area = area](const QRectF& r) {
            return area->grab().toImage().pixel(static_cast<int>(r.right()) - 6, static_cast<int>(r.bottom()) - 4);
        };
        const QRectF match = rectOf(1);
        const QRectF other = rectOf(2);
        // A pixel next to an empty rectangle would prove nothing about a block.
        ASSERT_FALSE(match.isEmpty() || other.isEmpty()) << host.name;
        const QRgb matchBefore = pixel(match);
        const QRgb otherBefore = pixel(other);
        // Task 1 matches and must look the same as before; task 2 does not and must change colour.
        host.search(QSet<std::int64_t>{1});
        EXPECT_EQ(pixel(match), matchBefore) << host.name;
        EXPECT_NE(pixel(other), otherBefore) << host.name;
        // No set at all means no search, which differs from a search without matches: the faded
        // block gets its first colour back.
        host.search(std::nullopt);
        EXPECT_EQ(pixel(other), otherBefore) << host.name;
        while (QLayoutItem* item = column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
}

} // namespace
