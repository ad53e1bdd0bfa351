// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// "Plan week" in the planners over a signed-in fixture session: the ghosts of the proposal,
// taking and leaving one move, Apply through the store and Undo.
#include "app/fixture_session.h"
#include "screens/settings_plan_rows.h"
#include "ui/segmented_control.h"
#include "ui/button.h"
#include "ui/toast.h"
#include "widgets/plan_proposal.h"
#include "widgets/week_grid.h"
#include "widgets/week_view.h"
#include "widgets/wide_planner.h"
#include "window_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Tuesday 4 March 2025 at 08:00. On Wednesday a read-only task runs 09:30 to 10:30 and two
// tasks of the user's overlap it and each other; one task has no date.
const QDateTime kNow(QDate(2025, 3, 4), QTime(8, 0));

// The weekend is shown and the week begins on Monday, which is why Tuesday is column 1 in the
// geometry checks.
const QByteArray kUser = R"({"id":1,"email":"alex@example.com","username":"alex","name":"Alex Morgan",)"
                         R"("week_starts_on":0,"show_weekend":true})";

// A task's due time is its end and the estimate reaches back from it: the post runs 10:00 to
// 11:00, the figures 10:00 to 11:30, the chapter 09:30 to 10:30. The last task has neither date
// nor estimate, and the planner gives it half an hour.
const QByteArray kTasks = R"([
{"id":1,"title":"Write the post","priority":2,"priority_label":"Medium","due_date":"2025-03-05","due_time":"11:00:00",
 "estimated_minutes":60,"access":"owner","reminders":[{"id":7,"remind_at":"2025-03-05T09:00:00"}]},
{"id":2,"title":"Check the figures","priority":2,"priority_label":"Medium","due_date":"2025-03-05","due_time":"11:30:00",
 "estimated_minutes":90,"access":"owner"},
{"id":3,"title":"Read the chapter","priority":1,"priority_label":"Low","due_date":"2025-03-05","due_time":"10:30:00",
 "estimated_minutes":60,"access":"read"},
{"id":5,"title":"Sketch the garden","priority":1,"priority_label":"Low","access":"owner"}
])";

// Sends press and release straight to the target, whatever widget lies on top of it. On release
// the button is named as the cause but is no longer among those held down, as in a real click.
void click(QWidget* target, const QPointF& pos)
{
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, pos, QPointF(target->mapToGlobal(pos.toPoint())), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// Runs the planners on a signed-in session whose HTTP layer gives canned answers and records each
// request with its body. The tests judge a plan by what it shows and by the PATCH requests it
// sends.
class PlanWeekTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->resize(1100, 800);
        session = std::make_unique<FixtureSession>(nullptr, kNow);
        // The answers have to be in place before signIn(), which loads from them; the count of
        // four tasks below proves that the load went through.
        session->serveUser(kUser);
        session->serveTasks(kTasks);
        session->serveEvents(R"({"events":[]})");
        session->signIn();
        ASSERT_EQ(session->todos.todos().size(), 4);
        // One answer serves the PATCH of any task, so its body names task 1 even when another was
        // changed. The tests therefore look at what was sent, not at what came back.
        session->http.answer("PATCH", QStringLiteral("/todos/"), R"({"id":1,"title":"Write the post"})");
    }

    void TearDown() override
    {
        // The window goes first because its planners use the session's stores; only then may the
        // session be destroyed.
        WindowTest::TearDown();
        session.reset();
    }

    WidePlanner* widePlanner()
    {
        auto* planner = new WidePlanner(session->app(), [](const Todo&) {});
        // The planner has a clock of its own. Without the fixed time it would open on the real
        // current week, where none of the tasks lie.
        planner->setClock([] { return kNow; });
        column->addWidget(planner);
        // Lets the layout run, so that column and block positions are valid when the caller asks
        // for them.
        QApplication::processEvents();
        return planner;
    }

    [[nodiscard]] QStringList patches() const
    {
        QStringList found;
        for (const QString& request : session->http.requests())
            if (request.startsWith(QStringLiteral("PATCH")))
                found.append(request);
        return found;
    }

    // Requests and bodies share their index. The first match wins, so a test that sends the same
    // request twice must clear the record in between. A request that was never sent gives an empty
    // body.
    [[nodiscard]] QByteArray bodyOf(const QString& request) const
    {
        return session->http.bodies().value(session->http.requests().indexOf(request));
    }

    std::unique_ptr<FixtureSession> session;
};

TEST_F(PlanWeekTest, ProposalShowsAsNamedGhostsAndAClickLeavesOneOut)
{
    WidePlanner* planner = widePlanner();
    PlanProposalView* planning = planner->planning();
    EXPECT_EQ(planning->planButton()->text(), QStringLiteral("Plan week"));
    QTest::mouseClick(planning->planButton(), Qt::LeftButton);
    QApplication::processEvents();

    // The figures go to the end of Tuesday, the post before them; the sketch gets Tuesday's
    // first half hour. The read-only chapter stays.
    const ScheduleProposal& proposal = planning->proposal();
    // Moves are ordered by their new start, not by id: the sketch at 09:00, the post at 14:30, the
    // figures at 15:30. The indexes used for ghosts and for taken() follow this order.
    ASSERT_EQ(proposal.moves.size(), 3);
    EXPECT_EQ(proposal.moves[0].todo.id, 5);
    EXPECT_EQ(proposal.moves[1].todo.id, 1);
    EXPECT_EQ(proposal.moves[2].todo.id, 2);
    EXPECT_TRUE(planning->summaryBar()->isVisible());
    EXPECT_EQ(planning->summaryText(), QStringLiteral("Moves 2 tasks earlier · schedules 1 undated task"));

    PlanGhosts* ghosts = planning->ghosts();
    EXPECT_EQ(ghosts->ghostName(1),
              QStringLiteral("Proposed: Write the post, Tuesday 14:30 to 15:30, moved from Wednesday 10:00"));
    EXPECT_EQ(ghosts->ghostName(0), QStringLiteral("Proposed: Sketch the garden, Tuesday 09:00 to 09:30, undated until now"));
    // Keyboard: the ghosts are one focus stop; arrows walk them and name the current one.
    EXPECT_EQ(ghosts->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(ghosts->accessibleName(), ghosts->ghostName(0));
    QTest::keyClick(ghosts, Qt::Key_Right);
    EXPECT_EQ(ghosts->accessibleName(), ghosts->ghostName(1));

    // Tuesday is the second column; the post's ghost sits where its new time is.
    WeekGrid* grid = planner->grid();
    const QRectF post = ghosts->ghostRect(1);
    ASSERT_FALSE(post.isEmpty());
    // The ghost is inset three pixels from the column's edge.
    EXPECT_NEAR(post.left(), grid->columnLeft(1) + 3, 0.5);
    // 14:30 is 14.5 hours down from midnight, less the part scrolled out of view.
    EXPECT_NEAR(post.top(), 14.5 * grid->hourHeight() - grid->scrollPosition(), 0.5);
    EXPECT_EQ(ghosts->ghostAt(post.center()), 1);

    // The click is given to the grid's body, so this also checks that the body passes it on to the
    // ghost at that point.
    click(grid->body(), post.center());
    EXPECT_EQ(planning->taken(), (QList<bool>{true, false, true}));
    // A move left out is taken off the count of its kind and listed apart: two earlier moves
    // become one, with one left out.
    EXPECT_EQ(planning->summaryText(),
              QStringLiteral("Moves 1 task earlier · schedules 1 undated task · 1 left out"));
    EXPECT_TRUE(ghosts->ghostName(1).endsWith(QStringLiteral(", left out")));
    QTest::keyClick(ghosts, Qt::Key_Space); // the clicked ghost has the focus: taken again
    EXPECT_EQ(planning->taken(), (QList<bool>{true, true, true}));

    // Esc drops the whole proposal. Nothing has been sent up to here, as proposing and toggling
    // stay local until apply().
    QTest::keyClick(ghosts, Qt::Key_Escape);
    EXPECT_FALSE(planning->showing());
    EXPECT_FALSE(planning->summaryBar()->isVisible());
    EXPECT_TRUE(patches().isEmpty());
}

TEST_F(PlanWeekTest, ApplySendsTheTakenMovesInOrderThenLoadsOnceAndUndoPutsThemBack)
{
    WidePlanner* planner = widePlanner();
    PlanProposalView* planning = planner->planning();
    // Ctrl+P anywhere in the planner.
    auto* shortcut = planner->findChild<QShortcut*>();
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(shortcut->context(), Qt::WidgetWithChildrenShortcut);
    // The signal is raised directly, so the test does not depend on the window being active or on
    // which widget has the focus.
    Q_EMIT shortcut->activated();
    ASSERT_TRUE(planning->showing());
    planning->toggle(1); // the post stays where it is
    // Forgets the requests made by signing in, which would otherwise count towards the single load
    // expected after the moves.
    session->http.clearRequests();

    QSignalSpy applied(planning, &PlanProposalView::applied);
    planning->apply();
    // apply() returns while the requests are still under way.
    EXPECT_TRUE(planning->applying());
    // wait() only notices an emission that comes after it is called, so the count is checked first
    // in case the signal has already arrived.
    ASSERT_TRUE(applied.count() > 0 || applied.wait(5000));
    EXPECT_EQ(applied.at(0).at(0).toInt(), 2);

    EXPECT_EQ(patches(), (QStringList{QStringLiteral("PATCH /todos/5/"), QStringLiteral("PATCH /todos/2/")}));
    const QByteArray sketch = bodyOf(QStringLiteral("PATCH /todos/5/"));
    EXPECT_TRUE(sketch.contains(R"("due_date":"2025-03-04")")) << sketch.toStdString();
    // The time sent is the end of the slot: the sketch runs from 09:00 for 30 minutes.
    EXPECT_TRUE(sketch.contains(R"("due_time":"09:30")")) << sketch.toStdString();
    const QByteArray figures = bodyOf(QStringLiteral("PATCH /todos/2/"));
    // 90 minutes from 15:30 end at 17:00, the close of the default working day.
    EXPECT_TRUE(figures.contains(R"("due_time":"17:00")")) << figures.toStdString();
    // One load after the last move: the task list is asked for once.
    const qsizetype loads = std::count_if(session->http.requests().begin(), session->http.requests().end(),
                                          [](const QString& r) { return r.startsWith(QStringLiteral("GET /todos/")); });
    EXPECT_EQ(loads, 1) << session->http.requests().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(planning->showing());

    Toast* toast = Toast::current(planner);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QStringLiteral("Planned 2 tasks"));
    auto* undo = toast->findChild<Button*>();
    ASSERT_NE(undo, nullptr);
    // Undo sends the same two request lines as apply. Without clearing, bodyOf() would find the
    // earlier bodies.
    session->http.clearRequests();
    QSignalSpy undone(planning, &PlanProposalView::undone);
    QTest::mouseClick(undo, Qt::LeftButton);
    ASSERT_TRUE(undone.count() > 0 || undone.wait(5000));
    ASSERT_EQ(patches(), (QStringList{QStringLiteral("PATCH /todos/5/"), QStringLiteral("PATCH /todos/2/")}));
    const QByteArray back = bodyOf(QStringLiteral("PATCH /todos/5/"));
    // The sketch had no date, so undo has to send explicit nulls; a field left out of a PATCH
    // would leave the planned date in place.
    EXPECT_TRUE(back.contains(R"("due_date":null)")) << back.toStdString();
    EXPECT_TRUE(back.contains(R"("due_time":null)")) << back.toStdString();
    const QByteArray figuresBack = bodyOf(QStringLiteral("PATCH /todos/2/"));
    // The old date, end time and estimate go back together, which restores the whole slot from
    // 10:00 to 11:30.
    EXPECT_TRUE(figuresBack.contains(R"("due_date":"2025-03-05")")) << figuresBack.toStdString();
    EXPECT_TRUE(figuresBack.contains(R"("due_time":"11:30")")) << figuresBack.toStdString();
    EXPECT_TRUE(figuresBack.contains(R"("estimated_minutes":90)")) << figuresBack.toStdString();
}

TEST_F(PlanWeekTest, ARefusedMoveIsNamedAndTheOthersStayApplied)
{
    // A narrower path than the fixture's general answer, so only the figures are refused while the
    // other tasks still succeed.
    session->http.answer("PATCH", QStringLiteral("/todos/2/"), R"({"detail":"This task is locked."})", 403);
    WidePlanner* planner = widePlanner();
    PlanProposalView* planning = planner->planning();
    planning->propose();
    QSignalSpy applied(planning, &PlanProposalView::applied);
    planning->apply();
    ASSERT_TRUE(applied.count() > 0 || applied.wait(5000));
    EXPECT_EQ(applied.at(0).at(0).toInt(), 2);
    // All three moves were sent, though only two are counted as applied.
    EXPECT_EQ(patches().size(), 3);
    Toast* toast = Toast::current(planner);
    ASSERT_NE(toast, nullptr);
    // The toast names the refused task by its title and repeats the reason the service gave.
    EXPECT_EQ(toast->text(),
              QStringLiteral("Planned 2 tasks. \u201C" "Check the figures\u201D was not moved: This task is locked."));
}

TEST_F(PlanWeekTest, TheNarrowWeekViewPlansItsDayToo)
{
    auto* view = new WeekView(session->app());
    view->setClock([] { return kNow; });
    column->addWidget(view);
    // In day mode the button and the planning both cover a single day, here the Tuesday of the
    // fixed clock.
    view->setDay(true);
    view->showThisWeek();
    QApplication::processEvents();
    PlanProposalView* planning = view->planning();
    EXPECT_EQ(planning->planButton()->text(), QStringLiteral("Plan day"));
    planning->propose();
    // Only Tuesday is planned: the sketch takes its first half hour, Wednesday's tasks stay.
    ASSERT_EQ(planning->proposal().moves.size(), 1);
    EXPECT_EQ(planning->proposal().moves[0].todo.id, 5);
    EXPECT_FALSE(planning->ghosts()->ghostRect(0).isEmpty());
    // Stepping to another day dismisses the proposal.
    view->_step(1);
    EXPECT_FALSE(planning->showing());
}

} // namespace

namespace {

TEST_F(PlanWeekTest, SettingsKeepWorkingHoursAndTheGapAndPlanningUsesThem)
{
    // The rows write to the session's own settings, the same object the planner built further down
    // plans with.
    PlanSettingsRows rows(&session->settings);
    rows.startEdit()->setTime(QTime(13, 0));
    rows.endEdit()->setTime(QTime(12, 0));
    // setTime() does not emit editingFinished, so the test raises it as leaving the field would;
    // that is when the pair is checked and stored.
    Q_EMIT rows.endEdit()->editingFinished();
    EXPECT_EQ(rows.errorText(), QStringLiteral("Working hours must end after they start."));
    // An end before the start stores neither value, so the settings still hold the defaults and
    // not half of the edit.
    EXPECT_EQ(session->settings.workingHours(), WorkingHours{});

    rows.endEdit()->setTime(QTime(17, 0));
    Q_EMIT rows.endEdit()->editingFinished();
    EXPECT_TRUE(rows.errorText().isEmpty());
    // Working hours are kept as minutes since midnight: 780 to 1020 for 13:00 to 17:00.
    EXPECT_EQ(session->settings.workingHours(), (WorkingHours{13 * 60, 17 * 60}));
    // The signal carries the index of the chosen segment, not the minutes: the one at index 3
    // stands for 15.
    Q_EMIT rows.gapControl()->currentChanged(3);
    EXPECT_EQ(session->settings.planGap(), 15);

    // From 13:00 with a quarter of an hour kept: the sketch starts at 13:00 on Tuesday, the
    // figures end at 17:00 and the post ends 15 minutes before them.
    WidePlanner* planner = widePlanner();
    planner->planning()->propose();
    const ScheduleProposal& proposal = planner->planning()->proposal();
    ASSERT_EQ(proposal.moves.size(), 3);
    EXPECT_EQ(proposal.moves[0].to.start, QDateTime(QDate(2025, 3, 4), QTime(13, 0)));
    EXPECT_EQ(proposal.moves[2].to.deadline, QDateTime(QDate(2025, 3, 4), QTime(17, 0)));
    // The figures fill 15:30 to 17:00. Fifteen minutes before their start is 15:15, so the
    // hour-long post runs from 14:15.
    EXPECT_EQ(proposal.moves[1].to.deadline, QDateTime(QDate(2025, 3, 4), QTime(15, 15)));
}

} // namespace
