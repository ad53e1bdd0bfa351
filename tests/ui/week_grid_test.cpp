// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The week grid driven by synthetic mouse, wheel and key events.
#include "services/api_exception.h"
#include "ui/icon_button.h"
#include "ui/menu.h"
#include "ui/toast.h"
#include "widgets/grid_drag.h"
#include "widgets/timeline_undated.h"
#include "widgets/week_grid.h"
#include "window_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollArea>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;

namespace {

// A Monday, so column 0 of the week plans built from it is 3 March and the day indices used in the
// tests follow: 1 is Tuesday the 4th, 2 Wednesday the 5th, up to 6 for Sunday the 9th.
const QDateTime kMonday(QDate(2025, 3, 3), QTime(0, 0));
// A fixed Wednesday morning inside that week, handed to both buildWeek and setPlan in place of the
// real time.
const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 40));

// The due time is the end of the work, not its start: due 11:00 with an estimate of 60 minutes is
// drawn from 10:00 to 11:00. Without a time the task becomes a chip in the all-day row. The access
// string decides whether the grid lets the task be dragged; "read" forbids it.
Todo task(std::int64_t id, QDate due, std::optional<QString> time, std::optional<int> estimate,
          const QString& access = QStringLiteral("owner"))
{
    Todo todo;
    todo.id = id;
    todo.title = QStringLiteral("Task %1").arg(id);
    todo.dueDate = due;
    todo.dueTime = std::move(time);
    todo.estimatedMinutes = estimate;
    todo.access = access;
    return todo;
}

// Tuesday 10:00-11:00 (movable), Thursday 10:00-11:00 (read only), a Wednesday chip of 90 minutes.
QList<Todo> weekTasks()
{
    // Tests rely on these positions: with this plan the movable block is blockRect(1, 0), the
    // read-only one blockRect(3, 0) and the chip chipRect(2, 0). The movable task is also the
    // first of the list, where the undo test gives it a reminder.
    return {task(1, QDate(2025, 3, 4), QStringLiteral("11:00"), 60),
            task(2, QDate(2025, 3, 6), QStringLiteral("11:00"), 60, QStringLiteral("read")),
            task(3, QDate(2025, 3, 5), std::nullopt, 90)};
}

// Sends one event straight to the target and returns after its handler has run. No hit testing
// takes place, so pos, in the target's own coordinates, may lie outside the widget; this is how a
// drag that leaves the widget is imitated, as if it still held the mouse. The buttons argument is
// the state after the event, button the one that caused it.
void mouse(QWidget* target, QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons,
           Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(type, pos, QPointF(target->mapToGlobal(pos.toPoint())), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void press(QWidget* target, const QPointF& at)
{
    mouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
}

void moveTo(QWidget* target, const QPointF& at)
{
    mouse(target, QEvent::MouseMove, at, Qt::LeftButton);
}

// In Qt the released button is no longer part of the button state, hence NoButton here while the
// cause stays the left button.
void release(QWidget* target, const QPointF& at)
{
    mouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Moves in two steps, halfway and then to the end, so that the grid sees the pointer travel before
// it reaches the final position. Tests that must look at the grid in the middle of a drag call
// press, moveTo and release themselves.
void drag(QWidget* target, const QPointF& from, const QPointF& to)
{
    press(target, from);
    moveTo(target, from + (to - from) / 2);
    moveTo(target, to);
    release(target, to);
}

// The delta is in Qt's eighths of a degree, 120 being one notch of an ordinary wheel. A negative
// value turns the wheel towards the user, which scrolls down or, where the wheel zooms, makes the
// hours shorter.
void wheel(QWidget* target, const QPointF& at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent event(at, QPointF(target->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// One request to reschedule, as the grid passed it to the callback. The deadline is the new end,
// so the new start is the deadline less the minutes.
struct Call {
    Todo todo;
    QDateTime deadline;
    int minutes = 0;
};

// The tests send input to a real grid in a window and read the outcome from two sides: the grid's
// own state (rectangles, readout, scroll position) and what its callbacks recorded here. The
// callbacks only record and do not change the plan, so after an accepted drag the task is still
// found at its old place. Several cases in one test can therefore start from the same block.
class WeekGridTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        // Has to come first: the window resized below and the column that makeGrid fills belong to
        // the base class.
        WindowTest::SetUp();
        // Some tests point at fixed pixels, such as (500, 200) for a spot over the days, so they
        // depend on a window about this large.
        window->resize(1000, 800);
        grid = makeGrid(buildWeek(weekTasks(), kMonday, {}, kNow, 7, true));
    }

    // Adds a further grid to the column without removing earlier ones. A test that needs the full
    // height for the new grid hides the old one first. The grids made here report to the same
    // vectors, so a check that calls is empty covers them together.
    WeekGrid* makeGrid(WeekPlan plan)
    {
        auto* made = new WeekGrid;
        column->addWidget(made);
        made->setPlan(std::move(plan), kNow);
        // The parameters are taken by value because a coroutine keeps its own copies of those,
        // while a reference could outlive what it refers to. The body awaits nothing, and a QCoro
        // task starts running at once, so the call has been recorded by the time the grid gets the
        // task back.
        made->setReschedule([this](Todo todo, QDateTime deadline, int minutes) -> QCoro::Task<> {
            // Recorded before the refusal is looked at, so a refused request still counts as one
            // call.
            calls.push_back({std::move(todo), std::move(deadline), minutes});
            if (refusal)
                throw ApiException(*refusal);
            // This keyword makes the lambda a coroutine. Without it the exception above would
            // leave the call directly instead of being kept in the task until it is awaited.
            co_return;
        });
        made->setOnOpen([this](const Todo& todo) { opened.push_back(todo.id); });
        // The grid uses this path where a reschedule cannot express the change: taking the time or
        // date away, and undo, which sends the old values back.
        made->setEdit([this](std::int64_t id, TodoChanges changes) -> QCoro::Task<> {
            edits.push_back({id, std::move(changes)});
            if (refusal)
                throw ApiException(*refusal);
            co_return;
        });
        // Lets the layout give the grid its size before a test reads rectangles or column widths
        // from it.
        QApplication::processEvents();
        return made;
    }

    // Finds a button by its tooltip, within the grid made in SetUp only. Returns null when no
    // tooltip matches, so callers assert on the result before clicking.
    IconButton* button(const QString& tooltip) const
    {
        for (IconButton* b : grid->findChildren<IconButton*>())
            if (b->toolTip() == tooltip)
                return b;
        return nullptr;
    }

    // The grid made in SetUp. Grids that tests make later are kept in local variables and do not
    // replace it.
    WeekGrid* grid = nullptr;
    std::vector<Call> calls;
    // Ids in the order the tasks were opened, by click, tap, key or menu. Tests that check several
    // steps clear it in between.
    std::vector<std::int64_t> opened;
    std::vector<std::pair<std::int64_t, TodoChanges>> edits;
    // While set, both the reschedule and the edit callback fail with this message. It is read when
    // the callback runs, so it must be set before the drag.
    std::optional<QString> refusal;
};

// One column to the right and one hour down takes Tuesday 10:00-11:00 to Wednesday 11:00-12:00.
// The deadline is the end, hence 12:00 on the 5th, and the length stays 60.
TEST_F(WeekGridTest, MovingABlockReschedulesItOnceToTheNewDayAndHour)
{
    const QRectF block = grid->blockRect(1, 0);
    // The centre of an empty rectangle would hit nothing, and the failure would then look like a
    // broken drag.
    ASSERT_FALSE(block.isEmpty());
    drag(grid->body(), block.center(), block.center() + QPointF(grid->columnWidth(), grid->hourHeight()));

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].todo.id, 1);
    EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 5), QTime(12, 0)));
    EXPECT_EQ(calls[0].minutes, 60);
    EXPECT_FALSE(grid->isDragging());
}

// Dragging the bottom strip moves the end and keeps the 10:00 start; dragging the top strip moves
// the start and keeps the 11:00 deadline. The 28 pixels are snapped to half an hour: downwards at
// the bottom gives 10:00-11:30, upwards at the top 9:30-11:00. Far upwards at the bottom, the
// length stops at five minutes, so the deadline is 10:05.
TEST_F(WeekGridTest, ResizingByTheStripsChangesTheLength)
{
    struct Case {
        const char* name;
        double fromTop; // where the press lands, px below the block's top (negative: above its bottom)
        double dy;
        QTime deadline;
        int minutes;
    };
    const Case cases[] = {
        {"bottom strip down half an hour", -3, 28, QTime(11, 30), 90},
        {"top strip up half an hour", 3, -28, QTime(11, 0), 90},
        {"bottom strip far up stops at five minutes", -3, -100, QTime(10, 5), 5},
    };
    // Room above and below the block, so that every pointer stays over the body.
    grid->setScrollPosition(static_cast<int>(8 * grid->hourHeight()));
    // Each case begins with the block at 10:00-11:00 again, since the recorded calls leave the
    // plan unchanged.
    for (const Case& c : cases) {
        calls.clear();
        const QRectF block = grid->blockRect(1, 0);
        // The sign picks the edge: 3 is three pixels below the top, -3 three pixels above the
        // bottom, both inside the block and within the strip that resizes it.
        const QPointF from(block.center().x(), c.fromTop >= 0 ? block.top() + c.fromTop : block.bottom() + c.fromTop);
        drag(grid->body(), from, from + QPointF(0, c.dy));
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 4), c.deadline)) << c.name;
        EXPECT_EQ(calls[0].minutes, c.minutes) << c.name;
    }
}

TEST_F(WeekGridTest, AChipCarriedToLateEveningEndsAtMidnight)
{
    // More than a whole day measures even at the tallest zoom (24 hours of 600 px are 14400), so
    // this asks for the very bottom. The position actually reached is read back when y is worked
    // out.
    grid->setScrollPosition(100000);
    const QRectF chip = grid->chipRect(2, 0);
    ASSERT_FALSE(chip.isEmpty());
    // Over Thursday at 23:35, which snaps to 23:30; the 90 minutes are held to end by midnight.
    const double y = (23 * 60 + 35) / 60.0 * grid->hourHeight() - grid->scrollPosition();
    const QPoint overBody(static_cast<int>(grid->columnLeft(3) + grid->columnWidth() / 2), static_cast<int>(y));
    // The row received the press, so the rest of the gesture goes to it as well, even with the
    // pointer over the body. The point is therefore translated from the body through global
    // coordinates into the row's own.
    const QPoint target = grid->allDayRow()->mapFromGlobal(grid->body()->mapToGlobal(overBody));
    press(grid->allDayRow(), chip.center());
    // A short first move begins the drag on the chip before the pointer jumps to the target.
    moveTo(grid->allDayRow(), chip.center() + QPointF(0, 20));
    moveTo(grid->allDayRow(), target);
    EXPECT_TRUE(grid->isDragging());
    release(grid->allDayRow(), target);

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].todo.id, 3);
    // The end of Thursday is written as Friday 00:00. From 23:30 the 90 minutes would run to
    // 01:00, so the start is pulled back to 22:30 and the length is kept.
    EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
    EXPECT_EQ(calls[0].minutes, 90);
}

// The sideways move keeps the chip's height, so the pointer is still over the all-day row, where
// there is no hour to reschedule to.
TEST_F(WeekGridTest, AChipLetGoOutsideTheDaysIsNotRescheduled)
{
    const QRectF chip = grid->chipRect(2, 0);
    press(grid->allDayRow(), chip.center());
    moveTo(grid->allDayRow(), chip.center() + QPointF(30, 0));
    release(grid->allDayRow(), chip.center() + QPointF(30, 0));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(grid->isDragging());
}

// The callback's task has already failed when the grid receives it, so the state can be checked
// directly after the drag without running the event loop. The refused request is counted, the
// block is back in its old rectangle, and the toast carries the exception's text unchanged.
TEST_F(WeekGridTest, ARefusedRescheduleRestoresTheBlockAndShowsTheMessage)
{
    refusal = QStringLiteral("You may only look at this task.");
    const QRectF before = grid->blockRect(1, 0);
    drag(grid->body(), before.center(), before.center() + QPointF(grid->columnWidth(), 2 * grid->hourHeight()));

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(grid->draggedTask().has_value());
    EXPECT_EQ(grid->blockRect(1, 0), before);
    Toast* toast = Toast::current(grid);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), *refusal);
}

// After Escape the button is still down, so the later release must not be taken for a drop. The
// release is sent at the dragged position, where it would have rescheduled the task had the drag
// still been on.
TEST_F(WeekGridTest, EscapeCancelsADragAndPutsTheBlockBack)
{
    const QRectF block = grid->blockRect(1, 0);
    press(grid->body(), block.center());
    moveTo(grid->body(), block.center() + QPointF(0, 120));
    ASSERT_EQ(grid->draggedTask(), std::optional<std::int64_t>(1));
    QTest::keyClick(grid->body(), Qt::Key_Escape);
    EXPECT_FALSE(grid->isDragging());
    release(grid->body(), block.center() + QPointF(0, 120));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(grid->blockRect(1, 0), block);
}

// A new plan may shift the index of the dragged block, so the grid has to hold the task by its id.
// Here task 1 goes from index 0 to index 1 of Tuesday while the button is down.
TEST_F(WeekGridTest, AReloadDuringADragKeepsHoldOfTheSameTask)
{
    const QRectF block = grid->blockRect(1, 0);
    press(grid->body(), block.center());
    moveTo(grid->body(), block.center() + QPointF(0, grid->hourHeight()));
    // The poll brings an earlier task onto Tuesday: the dragged one is now second of the day.
    QList<Todo> reloaded = weekTasks();
    // Due 08:00 with 30 minutes, so it is drawn from 07:30 and sorts before the block at 10:00.
    reloaded.prepend(task(7, QDate(2025, 3, 4), QStringLiteral("08:00"), 30));
    grid->setPlan(buildWeek(reloaded, kMonday, {}, kNow, 7, true), kNow);
    ASSERT_EQ(grid->draggedTask(), std::optional<std::int64_t>(1));
    release(grid->body(), block.center() + QPointF(0, grid->hourHeight()));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].todo.id, 1);
    // One hour down from 10:00-11:00, counted from where the drag began; the reload neither
    // restarts nor shifts it.
    EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
}

// For a task the user may only read, the press and move start no drag. Instead the cursor shows
// that moving is forbidden and a toast gives the reason, and the release neither opens the task
// nor leaves the cursor changed.
TEST_F(WeekGridTest, ReadOnlyBlocksAndChipsDoNotMove)
{
    const QRectF block = grid->blockRect(3, 0);
    ASSERT_FALSE(block.isEmpty());
    press(grid->body(), block.center());
    moveTo(grid->body(), block.center() + QPointF(0, 100));
    EXPECT_FALSE(grid->isDragging());
    EXPECT_EQ(grid->body()->cursor().shape(), Qt::ForbiddenCursor);
    release(grid->body(), block.center() + QPointF(0, 100));
    // The drag attempt says why instead of opening the task.
    EXPECT_TRUE(opened.empty());
    ASSERT_NE(Toast::current(grid), nullptr);
    EXPECT_EQ(Toast::current(grid)->text(), QStringLiteral("View only: this task can't be moved."));
    EXPECT_NE(grid->body()->cursor().shape(), Qt::ForbiddenCursor);

    // The plan from SetUp has no read-only chip, so a second grid is made with one. It is carried
    // 200 px down, a way on which a movable chip would be dragged.
    WeekGrid* readOnly = makeGrid(buildWeek({task(9, QDate(2025, 3, 5), std::nullopt, 30, QStringLiteral("read"))},
                                            kMonday, {}, kNow, 7, true));
    const QRectF chip = readOnly->chipRect(2, 0);
    press(readOnly->allDayRow(), chip.center());
    moveTo(readOnly->allDayRow(), chip.center() + QPointF(0, 200));
    EXPECT_FALSE(readOnly->isDragging());
    release(readOnly->allDayRow(), chip.center() + QPointF(0, 200));
    EXPECT_TRUE(calls.empty());
}

// A press and release without movement opens the task and also makes it the focused item, from
// which the arrow keys go on. Chips and blocks form one sequence across the days.
TEST_F(WeekGridTest, AClickOpensTheTaskAndKeysWalkBlocksInTimeOrder)
{
    const QRectF block = grid->blockRect(1, 0);
    press(grid->body(), block.center());
    release(grid->body(), block.center());
    EXPECT_EQ(opened, std::vector<std::int64_t>({1}));
    EXPECT_TRUE(calls.empty());

    opened.clear();
    // Tuesday 10:00, then Wednesday's chip (its window starts 15:30), then Thursday 10:00.
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(grid->body(), Qt::Key_Right);
        QTest::keyClick(grid->body(), Qt::Key_Return);
    }
    // The click left the focus on task 1, so the first step right is already the chip, task 3.
    // Then comes task 2, and the third step stays there because it is the last item.
    EXPECT_EQ(opened, std::vector<std::int64_t>({3, 2, 2}));
    QTest::keyClick(grid->body(), Qt::Key_Left);
    QTest::keyClick(grid->body(), Qt::Key_Left);
    // The Enter key of the number pad, which Qt reports apart from Return; both open the focused
    // task. Two steps left went from task 2 over task 3 to task 1.
    QTest::keyClick(grid->body(), Qt::Key_Enter);
    EXPECT_EQ(opened.back(), 1);
}

// The click counts are larger than needed to reach either end, so the surplus clicks show that the
// height is held at exactly 600 and 14 pixels per hour rather than passing them.
TEST_F(WeekGridTest, ZoomButtonsStopAtTheLimits)
{
    IconButton* taller = button(QStringLiteral("Taller hours"));
    IconButton* shorter = button(QStringLiteral("Shorter hours"));
    ASSERT_NE(taller, nullptr);
    ASSERT_NE(shorter, nullptr);
    for (int i = 0; i < 20; ++i)
        taller->click();
    EXPECT_DOUBLE_EQ(grid->hourHeight(), 600);
    for (int i = 0; i < 30; ++i)
        shorter->click();
    EXPECT_DOUBLE_EQ(grid->hourHeight(), 14);
}

TEST_F(WeekGridTest, WheelOverTheRulerOrWithControlZoomsAboutThePointer)
{
    const double before = grid->hourHeight();
    // The hour, as a fraction, that lies under y = 200: scrolled pixels plus pointer height,
    // divided by the pixels per hour. With 400 px scrolled and 50 px per hour that is 12, or noon.
    const double hourUnder = (grid->scrollPosition() + 200) / before;
    // At x = 10 the pointer is over the hour ruler, where the wheel zooms without any modifier.
    wheel(grid->body(), QPointF(10, 200), 120);
    EXPECT_NEAR(grid->hourHeight(), before * 1.15, 1e-9);
    // The scroll position is a whole number of pixels, so the hour under the pointer can only be
    // kept to within about one pixel. Divided by the hour height, that pixel becomes the tolerance
    // in hours.
    EXPECT_NEAR((grid->scrollPosition() + 200) / grid->hourHeight(), hourUnder, 1.0 / grid->hourHeight());

    // One notch back divides by the same 1.15, so the zoom returns to where it started. At x =
    // 500, over the days, Control is needed for this.
    wheel(grid->body(), QPointF(500, 200), -120, Qt::ControlModifier);
    EXPECT_NEAR(grid->hourHeight(), before, 1e-9);

    const int scroll = grid->scrollPosition();
    // The same notch over the days without Control leaves the zoom alone and scrolls down.
    wheel(grid->body(), QPointF(500, 200), -120);
    EXPECT_NEAR(grid->hourHeight(), before, 1e-9);
    EXPECT_GT(grid->scrollPosition(), scroll);
}

TEST_F(WeekGridTest, ADayPlanOpensWithItsBusyRangeFillingTheBody)
{
    // Gives the new grid the room of the old one; both stand in the same column.
    grid->hide();
    WeekGrid* day = makeGrid(buildWeek(weekTasks(), kMonday.addDays(1), {}, kNow, 1, true));
    const double height = day->body()->height();
    ASSERT_GT(height, 0);
    // 10:00 to 11:00 widened by a quarter of an hour each side: 90 minutes fill the body.
    EXPECT_NEAR(day->hourHeight(), height / 1.5, 1e-6);
    // The widened range begins at 09:45, which is 585 minutes after midnight. With a body 600 px
    // high, for example, an hour is 400 px and the scroll position 9.75 * 400 = 3900.
    EXPECT_NEAR(day->scrollPosition(), 585 / 60.0 * day->hourHeight(), 1.0);

    day->hide();
    // With nothing planned there is no busy range to fit. The body then shows ten hours starting
    // at 08:00, which is why the height is divided by 10 and the scroll is eight hours.
    WeekGrid* empty = makeGrid(buildWeek({}, kMonday.addDays(1), {}, kNow, 1, true));
    EXPECT_NEAR(empty->hourHeight(), empty->body()->height() / 10.0, 1e-6);
    EXPECT_NEAR(empty->scrollPosition(), 8 * empty->hourHeight(), 1.0);
}

} // namespace

// The opening zoom depends on the body's height, so it must not be settled while the window still
// has a passing size. Unlike the other grids this one is a window of its own, owned by the test
// and not by the fixture's column.
TEST_F(WeekGridTest, ADayOpenedBeforeItsWindowHasItsSizeFitsTheFinalHeight)
{
    // A window shown small and grown before anything is drawn, as a window manager may do.
    auto day = std::make_unique<WeekGrid>();
    day->setPlan(buildWeek(weekTasks(), kMonday.addDays(1), {}, kNow, 1, true), kNow);
    // Far too low for the final zoom. If the range were fitted at this height, the hour height
    // would stay much smaller than the one expected below.
    day->resize(800, 160);
    day->show();
    day->resize(800, 760);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(day.get()));
    QApplication::processEvents();
    // Tuesday's busy hour with a quarter each side fills the body, not the first small height.
    const int body = day->body()->height();
    // Makes sure the body really has the larger height, so that the next check can tell it from
    // the first one of at most 160 px.
    ASSERT_GT(body, 500);
    // The fitted zoom still obeys the upper limit. A body of 690 px gives 460 px per hour.
    EXPECT_NEAR(day->hourHeight(), std::min(maxHourHeight, body / 1.5), 1.0);

    // Once drawn, the zoom stays where it is when the window changes.
    const double zoom = day->hourHeight();
    day->resize(800, 400);
    QApplication::processEvents();
    EXPECT_EQ(day->hourHeight(), zoom);
}

// Covers both ways to the drag opacity of 0.85: a gradual change while motion is enabled, and an
// immediate one when it is disabled.
TEST_F(WeekGridTest, TheDraggedBlockEasesToItsDragOpacityOrJumpsThereWithoutMotion)
{
    const QRectF block = grid->blockRect(1, 0);
    press(grid->body(), block.center());
    moveTo(grid->body(), block.center() + QPointF(0, 40));
    ASSERT_EQ(grid->draggedTask(), std::optional<std::int64_t>(1));
    // No events have been processed since the drag began, so the animation has hardly left full
    // opacity.
    EXPECT_GT(grid->dragOpacity(), 0.95);
    // Waits for up to about a second, but leaves as soon as the value has arrived, so the test
    // does not depend on the exact length of the animation.
    for (int i = 0; i < 100 && grid->dragOpacity() > 0.85; ++i)
        QTest::qWait(10);
    EXPECT_DOUBLE_EQ(grid->dragOpacity(), 0.85);
    // Ends the first drag and lets go of the button, so that the second one starts from an idle
    // grid with the block in its place.
    QTest::keyClick(grid->body(), Qt::Key_Escape);
    release(grid->body(), block.center() + QPointF(0, 40));

    motion::setEnabled(false);
    press(grid->body(), block.center());
    moveTo(grid->body(), block.center() + QPointF(0, 40));
    ASSERT_EQ(grid->draggedTask(), std::optional<std::int64_t>(1));
    // Checked without any waiting: with motion off, the first look already finds the final value.
    EXPECT_DOUBLE_EQ(grid->dragOpacity(), 0.85);
}

// Each day's cell in the all-day row has its own scroll offset. With the chip of weekTasks,
// Wednesday gets five chips, Thursday gets three, and Monday stays empty.
TEST_F(WeekGridTest, TheWheelScrollsAnAllDayCellWhoseChipsOverflowTheRow)
{
    QList<Todo> tasks = weekTasks();
    for (int id = 11; id <= 14; ++id)
        tasks.append(task(id, QDate(2025, 3, 5), std::nullopt, 30));
    for (int id = 15; id <= 17; ++id)
        tasks.append(task(id, QDate(2025, 3, 6), std::nullopt, 30));
    grid->setPlan(buildWeek(tasks, kMonday, {}, kNow, 7, true), kNow);
    QWidget* row = grid->allDayRow();
    // The row does not grow to hold five chips; three fill it, so Wednesday has to scroll to reach
    // the rest.
    ASSERT_EQ(row->height(), 69);
    // A reference into the grid's current plan, so it may only be used while no other plan is set.
    const QList<PlacedTask>& chips = grid->plan().days[2].allDay;
    ASSERT_EQ(chips.size(), 5);
    EXPECT_GT(grid->chipRect(2, 4).bottom(), row->height());

    // An empty cell has nothing to scroll, nor one whose three chips fill the row.
    const QPointF monday(grid->columnLeft(0) + grid->columnWidth() / 2, 30);
    wheel(row, monday, -120);
    EXPECT_EQ(grid->chipScroll(0), 0);
    const QPointF thursday(grid->columnLeft(3) + grid->columnWidth() / 2, 30);
    wheel(row, thursday, -120);
    EXPECT_EQ(grid->chipScroll(3), 0);

    const QPointF wednesday(grid->columnLeft(2) + grid->columnWidth() / 2, 30);
    // More notches than the two hidden chips need, so this also checks that the offset stops at
    // the end: the last chip comes to rest wholly inside the row.
    for (int i = 0; i < 10; ++i)
        wheel(row, wednesday, -120);
    const QRectF last = grid->chipRect(2, 4);
    EXPECT_GT(grid->chipScroll(2), 0);
    EXPECT_LE(last.bottom(), row->height() - 1);
    EXPECT_GE(last.top(), 0);
    EXPECT_EQ(grid->chipScroll(0), 0);

    // The scrolled chip answers a click where it is drawn; the first chip, now above the row, does not.
    press(row, last.center());
    release(row, last.center());
    ASSERT_EQ(opened.size(), 1u);
    // The click has to be matched against the scrolled positions. Without the offset, the same
    // point would belong to one of the first chips.
    EXPECT_EQ(opened[0], chips[4].todo->id);
    EXPECT_LT(grid->chipRect(2, 0).bottom(), 0);

    // Scrolling back too far ends at exactly 0.
    for (int i = 0; i < 10; ++i)
        wheel(row, wednesday, 120);
    EXPECT_EQ(grid->chipScroll(2), 0);
}

// While a block is held near the lower edge, a timer scrolls the body although the pointer rests.
// The drop has to count both the pointer's way and the distance scrolled below it.
TEST_F(WeekGridTest, DraggingABlockNearTheBottomEdgeScrollsTheBodyAndTheBlockFollows)
{
    QWidget* body = grid->body();
    grid->setScrollPosition(200);
    const QRectF block = grid->blockRect(1, 0);
    const int scrollStart = grid->scrollPosition();
    press(body, block.center());
    moveTo(body, block.center() + QPointF(0, 20));
    ASSERT_EQ(grid->draggedTask(), std::optional<std::int64_t>(1));
    QTest::qWait(60);
    EXPECT_EQ(grid->scrollPosition(), scrollStart) << "the middle of the body does not scroll";

    // Four pixels above the lower edge, inside the zone that scrolls.
    const QPointF edge(block.center().x(), body->height() - 4);
    moveTo(body, edge);
    // Polls for at most about three seconds until 60 px have gone by. The exact distance depends
    // on timing, so it is measured afterwards and the expected time is worked out from it.
    for (int i = 0; i < 300 && grid->scrollPosition() < scrollStart + 60; ++i)
        QTest::qWait(10);
    release(body, edge);
    const int scrolled = grid->scrollPosition() - scrollStart;
    ASSERT_GE(scrolled, 60);
    QTest::qWait(40);
    EXPECT_EQ(grid->scrollPosition(), scrollStart + scrolled) << "letting go stops the scrolling";

    // The block went down by the pointer's way plus the scrolled distance, snapped to 15 minutes.
    const double dy = edge.y() - block.center().y() + scrolled;
    // Minutes after midnight of the new start: 600 is 10:00, the way is rounded to quarters of an
    // hour, and 1380 is the latest start for an hour that ends by midnight. At 50 px per hour, a
    // way of 330 px is 396 minutes, or 26.4 quarters; rounded to 26 that is 390 minutes, so the
    // start is 990 (16:30) and the deadline 17:30.
    const long top = std::min(600 + std::lround(dy / grid->hourHeight() * 60 / 15) * 15, 1440L - 60);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 4), QTime(0, 0)).addSecs((top + 60) * 60));
    EXPECT_EQ(calls[0].minutes, 60);
}

// The scrolling has a waiting time and a gradual start, so that a pointer merely passing the edge
// does not run away with the day. The test measures real time and therefore checks limits rather
// than exact distances.
TEST_F(WeekGridTest, ARestInTheEdgeZoneScrollsOnlyAfterAMomentAndSlowlyAtFirst)
{
    QWidget* body = grid->body();
    grid->setScrollPosition(200);
    const QRectF block = grid->blockRect(1, 0);
    const int scrollStart = grid->scrollPosition();
    press(body, block.center());
    moveTo(body, block.center() + QPointF(0, 20));
    ASSERT_TRUE(grid->isDragging());
    const QPointF edge(block.center().x(), body->height() - 1); // the very edge: the fastest
    QElapsedTimer clock;
    moveTo(body, edge);
    clock.start();
    // A tick never comes sooner than its interval, so by any time t at most t / 16 ms ticks ran:
    // what the body scrolled is bounded by the steps of that many ticks.
    const auto bound = [&] { return edgeScrollTravel(int(clock.elapsed() / edgeScrollTickMs) + 2, edgeScrollZone); };
    // Gives up after three seconds; the assertion below then reports that nothing scrolled.
    while (grid->scrollPosition() == scrollStart && clock.elapsed() < 3000)
        QTest::qWait(5);
    const qint64 startedAfter = clock.elapsed();
    ASSERT_NE(grid->scrollPosition(), scrollStart) << "a longer rest scrolls";
    // Two ticks are allowed for, because the clock is started only after the move has been handled
    // and a timer's first tick need not fall a full interval later.
    EXPECT_GE(startedAfter, (edgeScrollRestTicks - 2) * edgeScrollTickMs) << "no scrolling during the rest";
    QTest::qWait(100);
    // Taken right before the scroll position is read. No events run between the two, so no further
    // tick can add to the distance after the limit has been worked out.
    const double allowed = bound();
    const int scrolled = grid->scrollPosition() - scrollStart;
    // The travel is fractional while the scroll position is whole pixels, hence the rounding up
    // and one pixel more.
    EXPECT_LE(scrolled, std::ceil(allowed) + 1);

    // Leaving the zone stops it at once.
    moveTo(body, block.center() + QPointF(0, 20));
    const int left = grid->scrollPosition();
    QTest::qWait(60);
    EXPECT_EQ(grid->scrollPosition(), left);
    QTest::keyClick(grid->body(), Qt::Key_Escape);
    EXPECT_TRUE(calls.empty());
}

// The pointer is over the days when each drag starts and leaves them only afterwards. Letting go
// out there is treated like a cancelled drag: the block returns to its rectangle and no reschedule
// is sent.
TEST_F(WeekGridTest, LettingGoOutsideTheGridPutsTheBlockBackAndSendsNothing)
{
    struct Case {
        const char* name;
        bool stretch; // by the bottom strip, else a move
        QPointF at;   // where the pointer is let go, in body coordinates
    };
    // The right edge of Sunday, the last of the seven columns.
    const double right = grid->columnLeft(6) + grid->columnWidth();
    const Case cases[] = {
        {"above the body", false, QPointF(grid->columnLeft(2) + 20, -30)},
        {"below the body", false, QPointF(grid->columnLeft(2) + 20, grid->body()->height() + 30)},
        {"over the hour ruler", false, QPointF(grid->rulerWidth() / 2.0, 200)},
        {"beside the last column", false, QPointF(right + 40, 200)},
        {"stretched out below the body", true, QPointF(grid->columnLeft(1) + 20, grid->body()->height() + 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        const QRectF block = grid->blockRect(1, 0);
        // Three pixels above the bottom is in the strip that stretches the block, the centre in
        // the part that moves it.
        const QPointF from = c.stretch ? QPointF(block.center().x(), block.bottom() - 3) : block.center();
        press(grid->body(), from);
        // Starts the drag while still over the grid, so that the case tests leaving it and not a
        // drag that never began.
        moveTo(grid->body(), from + QPointF(0, 20));
        ASSERT_TRUE(grid->isDragging());
        moveTo(grid->body(), c.at);
        EXPECT_TRUE(grid->readout().isEmpty()) << "no time is shown where nothing would be saved";
        release(grid->body(), c.at);
        EXPECT_FALSE(grid->isDragging());
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(grid->blockRect(1, 0), block);
    }
}

// The readout is the text beside the pointer during a drag, and it is empty when letting go would
// save no time. Each part begins with a short move to start the drag and ends with Escape, so
// nothing is saved and the next part finds the plan as before.
TEST_F(WeekGridTest, TheReadoutBesideThePointerShowsTheTarget)
{
    // A move shows the new start and end; a stretch adds the new length.
    const QRectF block = grid->blockRect(1, 0);
    press(grid->body(), block.center());
    moveTo(grid->body(), block.center() + QPointF(0, 10));
    moveTo(grid->body(), block.center() + QPointF(grid->columnWidth(), grid->hourHeight()));
    EXPECT_EQ(grid->readout(), QStringLiteral("11:00 - 12:00"));
    QTest::keyClick(grid->body(), Qt::Key_Escape);
    EXPECT_TRUE(grid->readout().isEmpty());

    const QPointF strip(block.center().x(), block.bottom() - 3);
    press(grid->body(), strip);
    moveTo(grid->body(), strip + QPointF(0, 10));
    moveTo(grid->body(), strip + QPointF(0, grid->hourHeight() / 2));
    // The start stays at 10:00 and half an hour is added to the end; the length follows because a
    // stretch changes it.
    EXPECT_EQ(grid->readout(), QStringLiteral("10:00 - 11:30 · 1h 30m"));
    QTest::keyClick(grid->body(), Qt::Key_Escape);

    // A carried chip shows where it would land.
    grid->setScrollPosition(static_cast<int>(12 * grid->hourHeight()));
    const QRectF chip = grid->chipRect(2, 0);
    press(grid->allDayRow(), chip.center());
    moveTo(grid->allDayRow(), chip.center() + QPointF(0, 10));
    EXPECT_TRUE(grid->readout().isEmpty()) << "over the all-day row nothing would land";
    // The body was scrolled to 12:00, so 14:00 lies two hour heights below its top edge. The two
    // extra pixels keep the point just past the line, and it still snaps to 14:00. The chip's 90
    // minutes then give 15:30.
    const double y = (14 * 60) / 60.0 * grid->hourHeight() - grid->scrollPosition() + 2;
    const QPoint overBody(static_cast<int>(grid->columnLeft(3) + 20), static_cast<int>(y));
    moveTo(grid->allDayRow(), grid->allDayRow()->mapFromGlobal(grid->body()->mapToGlobal(overBody)));
    EXPECT_EQ(grid->readout(), QStringLiteral("14:00 - 15:30"));
    QTest::keyClick(grid->body(), Qt::Key_Escape);
}

TEST_F(WeekGridTest, AMoveOffersUndoWhichSendsTheOldValuesBack)
{
    QList<Todo> tasks = weekTasks();
    tasks[0].reminders = {Reminder{8, QDateTime(QDate(2025, 3, 4), QTime(10, 30))}};
    grid->setPlan(buildWeek(tasks, kMonday, {}, kNow, 7, true), kNow);
    const QRectF block = grid->blockRect(1, 0);
    // Two columns and three hours turn Tuesday 10:00-11:00 into Thursday 13:00-14:00. The notice
    // names the start, whereas the recorded deadline would be the end.
    drag(grid->body(), block.center(), block.center() + QPointF(2 * grid->columnWidth(), 3 * grid->hourHeight()));
    ASSERT_EQ(calls.size(), 1u);
    Toast* toast = Toast::current(grid);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QStringLiteral("Moved to Thu 13:00"));
    ASSERT_TRUE(grid->canUndo());

    // Ctrl+Z sends the task as it was: due Tuesday 11:00, an hour, its reminder.
    QTest::keyClick(grid->body(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].first, 1);
    // Refers to an element of a vector that grows with each edit, so it is read before the next
    // undo adds one.
    const TodoChanges& back = edits[0].second;
    EXPECT_EQ(back.dueDate, QDate(2025, 3, 4));
    EXPECT_EQ(back.dueTime, QStringLiteral("11:00"));
    EXPECT_EQ(back.estimatedMinutes, 60);
    // The reminder goes back together with the date, time and estimate.
    EXPECT_EQ(back.reminderTimes, QList<QDateTime>{QDateTime(QDate(2025, 3, 4), QTime(10, 30))});
    EXPECT_FALSE(grid->canUndo()) << "one undo per change";
    // With the undo used up, the shortcut has no effect and sends nothing.
    QTest::keyClick(grid->body(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edits.size(), 1u);

    // The notice's Undo does the same for a stretch.
    const QRectF again = grid->blockRect(1, 0);
    const QPointF strip(again.center().x(), again.bottom() - 3);
    drag(grid->body(), strip, strip + QPointF(0, grid->hourHeight()));
    ASSERT_EQ(calls.size(), 2u);
    toast = Toast::current(grid);
    ASSERT_NE(toast, nullptr);
    // Emits the signal of the toast's action directly, standing in for a click on Undo.
    Q_EMIT toast->actionTriggered();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[1].second.estimatedMinutes, 60);
    EXPECT_EQ(edits[1].second.dueTime, QStringLiteral("11:00"));
}

// A drop on the all-day row keeps a date but has no time; one on the undated column has neither.
// Neither can be written as a deadline, so both go through the edit callback and not through the
// reschedule.
TEST_F(WeekGridTest, ABlockDroppedOnTheAllDayRowLosesItsTimeAndOnTheUndatedColumnItsDate)
{
    grid->setShowUndated(true);
    QApplication::processEvents();
    struct Case {
        const char* name;
        bool undated;
        const char* readout;
        const char* notice;
    };
    const Case cases[] = {
        {"the all-day row of Friday", false, "Fri, no time", "Moved to Fri"},
        {"the undated column", true, "Undated", "Moved to Undated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edits.clear();
        // The undated column is found as the grid's scroll area, which is looked up after it has
        // been switched on and laid out.
        QWidget* target = c.undated ? grid->findChild<QScrollArea*>() : grid->allDayRow();
        ASSERT_NE(target, nullptr);
        const QPoint local = c.undated ? target->rect().center()
                                       : QPoint(static_cast<int>(grid->columnLeft(4) + 10), target->height() / 2);
        // The body received the press and goes on receiving the moves, so the drop point is
        // translated into its coordinates, where it lies outside the body's own area.
        const QPoint over = grid->body()->mapFromGlobal(target->mapToGlobal(local));
        const QRectF block = grid->blockRect(1, 0);
        press(grid->body(), block.center());
        moveTo(grid->body(), block.center() + QPointF(0, 20));
        moveTo(grid->body(), over);
        EXPECT_EQ(grid->readout(), QString::fromUtf8(c.readout));
        release(grid->body(), over);
        EXPECT_TRUE(calls.empty()) << "nothing is rescheduled to a time";
        ASSERT_EQ(edits.size(), 1u);
        EXPECT_EQ(edits[0].first, 1);
        const TodoChanges& change = edits[0].second;
        // The time is cleared in both cases. The date is either replaced by Friday the 7th or
        // cleared, and the estimate is left out of the change altogether.
        EXPECT_TRUE(change.clearDueTime);
        EXPECT_EQ(change.clearDueDate, c.undated);
        EXPECT_EQ(change.dueDate, c.undated ? std::nullopt : std::optional<QDate>(QDate(2025, 3, 7)));
        EXPECT_FALSE(change.estimatedMinutes.has_value() || change.clearEstimate) << "the estimate stays";
        ASSERT_NE(Toast::current(grid), nullptr);
        EXPECT_EQ(Toast::current(grid)->text(), QString::fromUtf8(c.notice));
        // Undo is a second edit with the old date and time, so each case leaves two entries
        // behind; that is why edits is cleared at its start.
        grid->undo();
        ASSERT_EQ(edits.size(), 2u);
        EXPECT_EQ(edits[1].second.dueDate, QDate(2025, 3, 4));
        EXPECT_EQ(edits[1].second.dueTime, QStringLiteral("11:00"));
    }
}

TEST_F(WeekGridTest, AClickOrEnterOnAnEventShowsItsDetailsAndHoverATooltip)
{
    CalendarEvent review;
    // Markup in the title on purpose: the popover's lines give it as it is, while the tooltip,
    // which may be shown as rich text, must have it escaped.
    review.summary = QStringLiteral("<b>Review</b> & plan");
    review.feedName = QStringLiteral("Work");
    review.location = QStringLiteral("Room 4");
    review.startsAt = QDateTime(QDate(2025, 3, 4), QTime(14, 0));
    review.endsAt = QDateTime(QDate(2025, 3, 4), QTime(15, 30));
    CalendarEvent holiday;
    holiday.summary = QStringLiteral("Holiday");
    holiday.allDay = true;
    holiday.startsAt = QDateTime(QDate(2025, 3, 6), QTime(0, 0));
    // The end of an all-day event is the first moment after it. Midnight of the 8th therefore
    // covers the 6th and 7th, which gives two chips and the text "Thu 6 Mar" to "Fri 7 Mar".
    holiday.endsAt = QDateTime(QDate(2025, 3, 8), QTime(0, 0));
    grid->setPlan(buildWeek(weekTasks(), kMonday, {review, holiday}, kNow, 7, true), kNow);

    const QStringList details{QStringLiteral("<b>Review</b> & plan"), QStringLiteral("Work"),
                              QStringLiteral("Tue 4 Mar, 14:00 \u2013 15:30"), QStringLiteral("Room 4")};
    const QList<PlacedTask>& tuesday = grid->plan().days[1].timed;
    // Tasks and events share one list in time order: the task at 10:00 has index 0 and the event
    // at 14:00 index 1, the index used for its rectangle.
    ASSERT_EQ(tuesday.size(), 2);
    ASSERT_TRUE(tuesday[1].event);
    const QRectF block = grid->blockRect(1, 1);
    press(grid->body(), block.center());
    release(grid->body(), block.center());
    ASSERT_NE(grid->eventPopover(), nullptr);
    EXPECT_EQ(grid->eventPopover()->lines(), details);
    EXPECT_TRUE(opened.empty());
    // Closed, with events run afterwards, so that the popover found after the next click is not
    // this one.
    grid->eventPopover()->close();
    QApplication::processEvents();

    // The tooltip says the same, the event's text escaped.
    const QString tip = grid->tooltipAt(block.center().toPoint(), false);
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;Review&lt;/b&gt; &amp; plan"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Room 4")));
    EXPECT_TRUE(grid->tooltipAt(grid->blockRect(1, 0).center().toPoint(), false).isEmpty()) << "tasks have none";

    // The holiday is a chip on Thursday and Friday; Enter on the focused chip shows it.
    ASSERT_EQ(grid->plan().days[3].allDay.size(), 1);
    ASSERT_EQ(grid->plan().days[4].allDay.size(), 1);
    const QRectF chip = grid->chipRect(4, 0);
    // The second argument tells which area the point belongs to: true for the all-day row, false
    // for the body.
    EXPECT_FALSE(grid->tooltipAt(chip.center().toPoint(), true).isEmpty());
    press(grid->allDayRow(), chip.center());
    release(grid->allDayRow(), chip.center());
    ASSERT_NE(grid->eventPopover(), nullptr);
    EXPECT_EQ(grid->eventPopover()->lines(),
              (QStringList{QStringLiteral("Holiday"), QStringLiteral("All day, Thu 6 Mar \u2013 Fri 7 Mar")}));
    grid->eventPopover()->close();
    QApplication::processEvents();
    // The click on the chip has made it the focused item. The key goes to the body, which also
    // handles items of the all-day row.
    grid->body()->setFocus();
    QTest::keyClick(grid->body(), Qt::Key_Return);
    EXPECT_NE(grid->eventPopover(), nullptr) << "Enter on the focused event opens its details";
}

// Pressing on empty time and dragging marks a span for a new task. The create callback gets it in
// the same form as a reschedule, as its end and its length, and no existing task is touched.
TEST_F(WeekGridTest, ADragOverEmptyTimeOrADoubleClickAsksForANewTask)
{
    std::vector<std::pair<QDateTime, int>> asked;
    grid->setOnCreate([&](const QDateTime& deadline, int minutes) { asked.emplace_back(deadline, minutes); });
    grid->setScrollPosition(static_cast<int>(12 * grid->hourHeight()));
    // Turns minutes after midnight into a height in the body at the current zoom and scroll. The
    // extra pixel puts the point just past the line and not on it.
    const auto yAt = [&](int minute) { return minute / 60.0 * grid->hourHeight() - grid->scrollPosition() + 1; };
    const double monday = grid->columnLeft(0) + grid->columnWidth() / 2;
    press(grid->body(), QPointF(monday, yAt(14 * 60)));
    moveTo(grid->body(), QPointF(monday, yAt(14 * 60 + 40)));
    moveTo(grid->body(), QPointF(monday, yAt(15 * 60 + 30)));
    EXPECT_EQ(grid->readout(), QStringLiteral("14:00 - 15:30 \u00b7 1h 30m"));
    EXPECT_FALSE(grid->isDragging()) << "no task is being moved";
    release(grid->body(), QPointF(monday, yAt(15 * 60 + 30)));
    ASSERT_EQ(asked.size(), 1u);
    // From 14:00 to 15:30: the deadline is the end of the span and the length 90 minutes.
    EXPECT_EQ(asked[0].first, QDateTime(QDate(2025, 3, 3), QTime(15, 30)));
    EXPECT_EQ(asked[0].second, 90);
    EXPECT_TRUE(calls.empty());

    // Upwards works the same; Esc gives up.
    press(grid->body(), QPointF(monday, yAt(17 * 60)));
    moveTo(grid->body(), QPointF(monday, yAt(16 * 60)));
    QTest::keyClick(grid->body(), Qt::Key_Escape);
    release(grid->body(), QPointF(monday, yAt(16 * 60)));
    EXPECT_EQ(asked.size(), 1u);

    // A double click on empty time asks for half an hour from there.
    const QPointF friday(grid->columnLeft(4) + 10, yAt(16 * 60));
    // Sent without a press before it, so the double click alone has to start the new task. From
    // 16:00 the half hour ends at 16:30, the deadline asked for.
    mouse(grid->body(), QEvent::MouseButtonDblClick, friday, Qt::LeftButton);
    release(grid->body(), friday);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].first, QDateTime(QDate(2025, 3, 7), QTime(16, 30)));
    EXPECT_EQ(asked[1].second, 30);

    // A click on a block still opens it rather than creating anything.
    const QRectF block = grid->blockRect(1, 0);
    press(grid->body(), block.center());
    release(grid->body(), block.center());
    EXPECT_EQ(opened, std::vector<std::int64_t>{1});
    EXPECT_EQ(asked.size(), 2u);
}

// Needs a local time zone that skips 02:00 to 03:00 on that Sunday, as Central Europe does;
// elsewhere the first drop would be accepted. A drop is refused when its deadline falls into the
// missing hour.
TEST_F(WeekGridTest, ADropEndingInTheHourTheClocksSkipIsRefused)
{
    // The week of Sunday 30 March 2025, when the clocks here go from 02:00 to 03:00.
    const QDateTime monday(QDate(2025, 3, 24), QTime(0, 0));
    WeekGrid* spring = makeGrid(buildWeek({task(5, QDate(2025, 3, 30), std::nullopt, 30)}, monday, {}, kNow, 7, true));
    // The early hours must be in view, as the pointer is to be let go between 01:45 and 02:30.
    spring->setScrollPosition(0);
    const QRectF chip = spring->chipRect(6, 0);
    ASSERT_FALSE(chip.isEmpty());
    // Carries the Sunday chip to the given minute and lets go. The chip's rectangle is read only
    // once, which works for the second call because the refused first drop leaves the chip where
    // it was.
    const auto carryTo = [&](int minute) {
        const double y = minute / 60.0 * spring->hourHeight() - spring->scrollPosition() + 1;
        const QPoint overBody(static_cast<int>(spring->columnLeft(6) + 10), static_cast<int>(y));
        const QPoint target = spring->allDayRow()->mapFromGlobal(spring->body()->mapToGlobal(overBody));
        press(spring->allDayRow(), chip.center());
        moveTo(spring->allDayRow(), chip.center() + QPointF(0, 10));
        moveTo(spring->allDayRow(), target);
        release(spring->allDayRow(), target);
    };
    // The 30 minutes would end at 02:15, which does not exist that day.
    carryTo(105); // 01:45 to 02:15
    EXPECT_TRUE(calls.empty());
    ASSERT_NE(Toast::current(spring), nullptr);
    EXPECT_EQ(Toast::current(spring)->text(), QStringLiteral("That time does not exist on Sun 30 Mar: the clocks go forward"));
    // Only the deadline is checked here: the start lies in the skipped hour, yet 03:00 is a real
    // time and is accepted.
    carryTo(150); // 02:30 to 03:00 ends on a time that exists
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 30), QTime(3, 0)));
}

TEST_F(WeekGridTest, AnUndatedCardCarriedOntoTheGridGetsThatDayAndTimeWithUndo)
{
    QList<Todo> tasks = weekTasks();
    tasks.append(task(8, QDate(), std::nullopt, 45));
    // The helper stores an empty QDate, which would still count as a date being present in the
    // optional. Resetting it makes the task truly undated.
    tasks.last().dueDate.reset();
    grid->setPlan(buildWeek(tasks, kMonday, {}, kNow, 7, true), kNow);
    grid->setShowUndated(true);
    grid->setScrollPosition(static_cast<int>(12 * grid->hourHeight()));
    QApplication::processEvents();
    auto* cards = grid->findChild<UndatedCards*>();
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(cards->todos().size(), 1);
    // A point, the centre of the first card, in the coordinates of the cards' widget. It serves
    // for the later presses as well, since the plan does not change in between.
    const QPointF card = cards->cardRect(0).center();
    const double y = 14 * grid->hourHeight() - grid->scrollPosition() + 1;
    const QPoint overBody(static_cast<int>(grid->columnLeft(3) + 20), static_cast<int>(y));
    // The cards' widget gets the press and so the whole gesture, hence the drop point over
    // Thursday 14:00 is given in its coordinates.
    const QPoint target = cards->mapFromGlobal(grid->body()->mapToGlobal(overBody));
    press(cards, card);
    moveTo(cards, card + QPointF(-10, 0));
    ASSERT_TRUE(grid->isDragging());
    moveTo(cards, target);
    EXPECT_EQ(grid->readout(), QStringLiteral("14:00 - 14:45"));
    release(cards, target);
    EXPECT_TRUE(opened.empty()) << "a carried card does not open";
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].todo.id, 8);
    // Dropped at 14:00 with an estimate of 45 minutes, the task is due at 14:45.
    EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 6), QTime(14, 45)));
    EXPECT_EQ(calls[0].minutes, 45);

    // Undo takes the date and time away again.
    QTest::keyClick(grid->body(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].first, 8);
    // The task had neither date nor time before, so putting it back means clearing both, while the
    // estimate of 45 is sent along unchanged.
    EXPECT_TRUE(edits[0].second.clearDueDate);
    EXPECT_TRUE(edits[0].second.clearDueTime);
    EXPECT_EQ(edits[0].second.estimatedMinutes, 45);

    // A card let go over the undated column again changes nothing; a plain click opens it.
    calls.clear();
    press(cards, card);
    moveTo(cards, card + QPointF(0, 10));
    release(cards, card + QPointF(0, 10));
    EXPECT_TRUE(calls.empty());
    press(cards, card);
    release(cards, card);
    EXPECT_EQ(opened, std::vector<std::int64_t>{8});
}

// The top zone of the body borders on the all-day row, where chips come from. It therefore scrolls
// only after the chip has been deeper in the body; otherwise carrying a chip in would move the
// hours away under it.
TEST_F(WeekGridTest, AChipCarriedNearTheTopEdgeScrollsTheBodyUp)
{
    grid->setScrollPosition(400);
    const QRectF chip = grid->chipRect(2, 0);
    const QPoint nearTop(static_cast<int>(grid->columnLeft(3) + 20), 4);
    const QPoint target = grid->allDayRow()->mapFromGlobal(grid->body()->mapToGlobal(nearTop));
    press(grid->allDayRow(), chip.center());
    moveTo(grid->allDayRow(), chip.center() + QPointF(0, 10));
    ASSERT_TRUE(grid->isDragging());
    QTest::qWait(40);
    EXPECT_EQ(grid->scrollPosition(), 400) << "a chip over the all-day row does not scroll the body";
    // Coming in from the row, it crosses and even rests in the top zone without scrolling.
    moveTo(grid->allDayRow(), target);
    // Longer than the rest after which an edge zone begins to scroll, so the time alone cannot
    // explain that nothing moves.
    QTest::qWait(edgeScrollRestTicks * edgeScrollTickMs + 150);
    EXPECT_EQ(grid->scrollPosition(), 400) << "a chip entering from the all-day row scrolls nothing";
    // Once it has been over the body's middle, the top zone scrolls.
    const QPoint middle(nearTop.x(), grid->body()->height() / 2);
    moveTo(grid->allDayRow(), grid->allDayRow()->mapFromGlobal(grid->body()->mapToGlobal(middle)));
    moveTo(grid->allDayRow(), target);
    // Waits for 60 px of upward scrolling, for at most about three seconds.
    for (int i = 0; i < 300 && grid->scrollPosition() > 340; ++i)
        QTest::qWait(10);
    EXPECT_LE(grid->scrollPosition(), 340);
    QTest::keyClick(grid->body(), Qt::Key_Escape);
    const int stopped = grid->scrollPosition();
    QTest::qWait(40);
    EXPECT_EQ(grid->scrollPosition(), stopped) << "a cancelled drag stops the scrolling";
}

namespace {

// The texts of the menu in their order, without separators, so that a test can compare the list as
// a whole.
QStringList entries(Menu* menu)
{
    QStringList out;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            out.append(action->text());
    return out;
}

// The open context menu, if any; closing it deletes it.
Menu* openMenu()
{
    // Null when no popup is open, and also when the open one is not a Menu, such as an event's
    // popover.
    return qobject_cast<Menu*>(QApplication::activePopupWidget());
}

void closeMenus()
{
    if (Menu* menu = openMenu())
        menu->close();
    // Deletion requested with deleteLater waits for the event loop. Sending those events here
    // removes the closed menu at once, so it cannot be mistaken for the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends only the context menu event, without the press and release of the right button that a real
// click would bring.
void rightClick(QWidget* target, const QPointF& at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at.toPoint(), target->mapToGlobal(at.toPoint()));
    QApplication::sendEvent(target, &event);
}

// Created on first use and then shared, so that the tests do not register a new touch device for
// each event.
QPointingDevice* touchScreen()
{
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

} // namespace

// The menu follows the user's rights and the state of the task: a read-only task offers Open
// alone, and a finished one Reopen in place of Mark done. Each case also picks an entry and checks
// that the matching callback got the right task.
TEST_F(WeekGridTest, ARightClickOffersWhatTheUserMayDoWithTheTask)
{
    std::vector<std::pair<QString, std::int64_t>> done;
    TaskMenuActions actions;
    actions.edit = [&](const Todo& todo) { done.emplace_back(QStringLiteral("edit"), todo.id); };
    actions.toggle = [&](const Todo& todo) { done.emplace_back(QStringLiteral("toggle"), todo.id); };
    actions.remove = [&](const Todo& todo) { done.emplace_back(QStringLiteral("delete"), todo.id); };
    QList<Todo> tasks = weekTasks();
    tasks.append(task(4, QDate(2025, 3, 7), QStringLiteral("09:00"), 30));
    tasks.last().completed = true;
    const CalendarEvent standUp{QStringLiteral("Stand-up"), QDateTime(QDate(2025, 3, 3), QTime(9, 0)),
                                QDateTime(QDate(2025, 3, 3), QTime(9, 30))};
    grid->setPlan(buildWeek(tasks, kMonday, {standUp}, kNow, 7, true), kNow);
    grid->setMenuActions(actions);

    const QStringList full{QStringLiteral("Open"), QStringLiteral("Edit"), QStringLiteral("Mark done"),
                           QStringLiteral("Delete")};
    struct Case {
        const char* name;
        bool chip;
        int day;
        QStringList entries;
        QString choose;
        std::pair<QString, std::int64_t> expected;
    };
    const Case cases[] = {
        {"own block", false, 1, full, QStringLiteral("Delete"), {QStringLiteral("delete"), 1}},
        {"own chip", true, 2, full, QStringLiteral("Mark done"), {QStringLiteral("toggle"), 3}},
        {"finished block", false, 4,
         {QStringLiteral("Open"), QStringLiteral("Edit"), QStringLiteral("Reopen"), QStringLiteral("Delete")},
         QStringLiteral("Edit"), {QStringLiteral("edit"), 4}},
        {"read-only block", false, 3, {QStringLiteral("Open")}, QStringLiteral("Open"), {QStringLiteral("open"), 2}},
    };
    for (const Case& c : cases) {
        done.clear();
        opened.clear();
        QWidget* area = c.chip ? grid->allDayRow() : grid->body();
        // Each case uses the first item of its day, so the tasks added to the plan must not push
        // another one into that place.
        const QRectF r = c.chip ? grid->chipRect(c.day, 0) : grid->blockRect(c.day, 0);
        ASSERT_FALSE(r.isEmpty()) << c.name;
        rightClick(area, r.center());
        Menu* menu = openMenu();
        ASSERT_NE(menu, nullptr) << c.name;
        EXPECT_EQ(entries(menu), c.entries) << c.name;
        for (QAction* action : menu->actions())
            if (action->text() == c.choose)
                action->trigger();
        closeMenus();
        // Open does not belong to the menu actions set above; it goes through the same callback as
        // a click and is therefore recorded in opened.
        if (c.expected.first == QStringLiteral("open")) {
            EXPECT_EQ(opened, std::vector<std::int64_t>({c.expected.second})) << c.name;
            EXPECT_TRUE(done.empty()) << c.name;
        } else {
            ASSERT_EQ(done.size(), 1u) << c.name;
            EXPECT_EQ(done[0], c.expected) << c.name;
        }
    }
    EXPECT_TRUE(calls.empty()) << "a right click moves nothing";

    // An event has nothing to offer.
    rightClick(grid->body(), grid->blockRect(0, 0).center());
    // The stand-up is Monday's only block, so the point does hit an event; no menu opens even so.
    EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(WeekGridTest, TheMenuKeyAndShiftF10OpenTheMenuOfTheFocusedItem)
{
    // Only the last of the four actions is given. The menu leaves out entries without a function,
    // so Delete appears but Edit and Mark done do not; Open comes from the grid's own open
    // callback.
    grid->setMenuActions({{}, {}, {}, [](const Todo&) {}});
    grid->body()->setFocus();
    QTest::keyClick(grid->body(), Qt::Key_Menu);
    EXPECT_EQ(openMenu(), nullptr) << "nothing is focused yet";

    QTest::keyClick(grid->body(), Qt::Key_Right); // Tuesday's block
    QTest::keyClick(grid->body(), Qt::Key_Menu);
    Menu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entries(menu), (QStringList{QStringLiteral("Open"), QStringLiteral("Delete")}));
    closeMenus();

    QTest::keyClick(grid->body(), Qt::Key_Right); // Wednesday's chip
    // Sent to whichever widget has the keyboard focus now, since the focused item is a chip and no
    // longer a block in the body.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The first entry is Open, which records the chip's task.
    menu->actions().first()->trigger();
    closeMenus();
    EXPECT_EQ(opened, std::vector<std::int64_t>({3}));
}

TEST_F(WeekGridTest, SearchFadesTheBlocksAndChipsItDidNotMatch)
{
    const auto pixelIn = [](QWidget* area, const QRectF& r) {
        // Low in the item, right of its text: only the fill and its fade show there.
        return area->grab().toImage().pixel(static_cast<int>(r.right()) - 6, static_cast<int>(r.bottom()) - 4);
    };
    const QRectF own = grid->blockRect(1, 0);
    const QRectF other = grid->blockRect(3, 0);
    const QRectF chip = grid->chipRect(2, 0);
    // The colours before the search are the reference for the match, for the faded items and for
    // the state after the search has ended.
    const QRgb ownBefore = pixelIn(grid->body(), own);
    const QRgb otherBefore = pixelIn(grid->body(), other);
    const QRgb chipBefore = pixelIn(grid->allDayRow(), chip);
    const QRgb surface = PaletteContext::current().surface.rgb();
    // If the read-only block had the colour of the surface, fading towards it could not be seen
    // and the checks below would mean nothing.
    ASSERT_NE(otherBefore, surface);

    grid->setSearchMatches(QSet<std::int64_t>{1});
    EXPECT_EQ(pixelIn(grid->body(), own), ownBefore) << "a match paints as before";
    const QRgb otherFaded = pixelIn(grid->body(), other);
    EXPECT_NE(otherFaded, otherBefore);
    // Faded towards the surface: every channel moves at least half-way from the item's colour.
    for (const auto& [before, after] : {std::pair(otherBefore, otherFaded),
                                        std::pair(chipBefore, pixelIn(grid->allDayRow(), chip))}) {
        // Compares distances from the surface colour channel by channel, with one step allowed for
        // rounding. If a channel is 100 away before, it may be at most 51 away afterwards.
        EXPECT_LE(std::abs(qRed(after) - qRed(surface)), std::abs(qRed(before) - qRed(surface)) / 2 + 1);
        EXPECT_LE(std::abs(qGreen(after) - qGreen(surface)), std::abs(qGreen(before) - qGreen(surface)) / 2 + 1);
        EXPECT_LE(std::abs(qBlue(after) - qBlue(surface)), std::abs(qBlue(before) - qBlue(surface)) / 2 + 1);
    }
    EXPECT_EQ(grid->blockRect(3, 0), other) << "a faded block keeps its place";

    // No value means that no search is active, and the block gets back exactly the colour it had.
    grid->setSearchMatches(std::nullopt);
    EXPECT_EQ(pixelIn(grid->body(), other), otherBefore);
}

// The zoom follows the ratio of the fingers' current distance to their distance at the start, and
// the hour at their midpoint stays in place. The touch begins on a movable block, so it must not
// turn into a drag or a tap either.
TEST_F(WeekGridTest, TwoFingersZoomAboutTheirMidpoint)
{
    QWidget* body = grid->body();
    grid->setScrollPosition(300);
    const double before = grid->hourHeight();
    const QRectF block = grid->blockRect(1, 0);
    // The first finger lands on a movable block; the second turns the touch into a pinch.
    const QPoint a = block.center().toPoint();
    const QPoint b = a + QPoint(0, 100);
    const double middle = (a.y() + b.y()) / 2.0;
    const double hourUnder = (grid->scrollPosition() + middle) / before;
    // Each statement sends its touch points together when the temporary sequence is destroyed at
    // its end, so both fingers arrive in one event.
    QTest::touchEvent(body, touchScreen()).press(0, a, body).press(1, b, body);
    // Both fingers move 25 px outwards: the distance goes from 100 to 150 px, a factor of 1.5, and
    // the midpoint stays where it was.
    QTest::touchEvent(body, touchScreen()).move(0, a - QPoint(0, 25), body).move(1, b + QPoint(0, 25), body);
    EXPECT_NEAR(grid->hourHeight(), before * 1.5, 1e-6);
    EXPECT_NEAR((grid->scrollPosition() + middle) / grid->hourHeight(), hourUnder, 1.0 / grid->hourHeight());
    // Now the fingers are 50 px apart. The factor 0.5 applies to the zoom at the start of the
    // pinch, not to the enlarged one just reached.
    QTest::touchEvent(body, touchScreen()).move(0, a + QPoint(0, 25), body).move(1, b - QPoint(0, 25), body);
    EXPECT_NEAR(grid->hourHeight(), before * 0.5, 1e-6);
    QTest::touchEvent(body, touchScreen()).release(0, a, body).release(1, b, body);

    EXPECT_FALSE(grid->isDragging());
    EXPECT_TRUE(calls.empty()) << "the pinch moved no block";
    EXPECT_TRUE(opened.empty()) << "and opened none";
}

// A finger differs from the mouse in that a quick drag beginning on a block scrolls the body; only
// a touch without movement counts as a click.
TEST_F(WeekGridTest, OneFingerTapsOpenAndDragsScroll)
{
    QWidget* body = grid->body();
    grid->setScrollPosition(300);
    const QPoint onBlock = grid->blockRect(1, 0).center().toPoint();
    QTest::touchEvent(body, touchScreen()).press(0, onBlock, body);
    QTest::touchEvent(body, touchScreen()).release(0, onBlock, body);
    EXPECT_EQ(opened, std::vector<std::int64_t>({1}));

    // A quick drag across a block scrolls rather than moves it; so does one across empty hours.
    for (const QPoint from : {onBlock, QPoint(static_cast<int>(grid->columnLeft(0)) + 20, 200)}) {
        // Read anew in each round, because the first drag has already scrolled the body by 80 px.
        const int scroll = grid->scrollPosition();
        QTest::touchEvent(body, touchScreen()).press(0, from, body);
        QTest::touchEvent(body, touchScreen()).move(0, from - QPoint(0, 40), body);
        QTest::touchEvent(body, touchScreen()).move(0, from - QPoint(0, 80), body);
        QTest::touchEvent(body, touchScreen()).release(0, from - QPoint(0, 80), body);
        // The content follows the finger exactly: 80 px upwards adds 80 to the scroll position,
        // including the part covered before the gesture could be told from a tap.
        EXPECT_EQ(grid->scrollPosition(), scroll + 80);
    }
    EXPECT_TRUE(calls.empty());
    // Still only the tap from the beginning; neither drag opened a task when the finger was
    // lifted.
    EXPECT_EQ(opened.size(), 1u);
}
