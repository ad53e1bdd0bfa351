// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The week grid driven by synthetic mouse, wheel and key events.
#include "services/api_exception.h"
#include "ui/icon_button.h"
#include "ui/toast.h"
#include "widgets/week_grid.h"
#include "window_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

const QDateTime kMonday(QDate(2025, 3, 3), QTime(0, 0));
const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 40));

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
    return {task(1, QDate(2025, 3, 4), QStringLiteral("11:00"), 60),
            task(2, QDate(2025, 3, 6), QStringLiteral("11:00"), 60, QStringLiteral("read")),
            task(3, QDate(2025, 3, 5), std::nullopt, 90)};
}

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

void release(QWidget* target, const QPointF& at)
{
    mouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void drag(QWidget* target, const QPointF& from, const QPointF& to)
{
    press(target, from);
    moveTo(target, from + (to - from) / 2);
    moveTo(target, to);
    release(target, to);
}

void wheel(QWidget* target, const QPointF& at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent event(at, QPointF(target->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

struct Call {
    Todo todo;
    QDateTime deadline;
    int minutes = 0;
};

class WeekGridTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->resize(1000, 800);
        grid = makeGrid(buildWeek(weekTasks(), kMonday, {}, kNow, 7, true));
    }

    WeekGrid* makeGrid(WeekPlan plan)
    {
        auto* made = new WeekGrid;
        column->addWidget(made);
        made->setPlan(std::move(plan), kNow);
        made->setReschedule([this](Todo todo, QDateTime deadline, int minutes) -> QCoro::Task<> {
            calls.push_back({std::move(todo), std::move(deadline), minutes});
            if (refusal)
                throw ApiException(*refusal);
            co_return;
        });
        made->setOnOpen([this](const Todo& todo) { opened.push_back(todo.id); });
        QApplication::processEvents();
        return made;
    }

    IconButton* button(const QString& tooltip) const
    {
        for (IconButton* b : grid->findChildren<IconButton*>())
            if (b->toolTip() == tooltip)
                return b;
        return nullptr;
    }

    WeekGrid* grid = nullptr;
    std::vector<Call> calls;
    std::vector<std::int64_t> opened;
    std::optional<QString> refusal;
};

TEST_F(WeekGridTest, MovingABlockReschedulesItOnceToTheNewDayAndHour)
{
    const QRectF block = grid->blockRect(1, 0);
    ASSERT_FALSE(block.isEmpty());
    drag(grid->body(), block.center(), block.center() + QPointF(grid->columnWidth(), grid->hourHeight()));

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].todo.id, 1);
    EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 5), QTime(12, 0)));
    EXPECT_EQ(calls[0].minutes, 60);
    EXPECT_FALSE(grid->isDragging());
}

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
        {"bottom strip far up stops at five minutes", -3, -400, QTime(10, 5), 5},
    };
    for (const Case& c : cases) {
        calls.clear();
        const QRectF block = grid->blockRect(1, 0);
        const QPointF from(block.center().x(), c.fromTop >= 0 ? block.top() + c.fromTop : block.bottom() + c.fromTop);
        drag(grid->body(), from, from + QPointF(0, c.dy));
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 4), c.deadline)) << c.name;
        EXPECT_EQ(calls[0].minutes, c.minutes) << c.name;
    }
}

TEST_F(WeekGridTest, AChipCarriedToLateEveningEndsAtMidnight)
{
    grid->setScrollPosition(100000);
    const QRectF chip = grid->chipRect(2, 0);
    ASSERT_FALSE(chip.isEmpty());
    // Over Thursday at 23:35, which snaps to 23:30; the 90 minutes are held to end by midnight.
    const double y = (23 * 60 + 35) / 60.0 * grid->hourHeight() - grid->scrollPosition();
    const QPoint overBody(static_cast<int>(grid->columnLeft(3) + grid->columnWidth() / 2), static_cast<int>(y));
    const QPoint target = grid->allDayRow()->mapFromGlobal(grid->body()->mapToGlobal(overBody));
    press(grid->allDayRow(), chip.center());
    moveTo(grid->allDayRow(), chip.center() + QPointF(0, 20));
    moveTo(grid->allDayRow(), target);
    EXPECT_TRUE(grid->isDragging());
    release(grid->allDayRow(), target);

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].todo.id, 3);
    EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
    EXPECT_EQ(calls[0].minutes, 90);
}

TEST_F(WeekGridTest, AChipLetGoOutsideTheDaysIsNotRescheduled)
{
    const QRectF chip = grid->chipRect(2, 0);
    press(grid->allDayRow(), chip.center());
    moveTo(grid->allDayRow(), chip.center() + QPointF(30, 0));
    release(grid->allDayRow(), chip.center() + QPointF(30, 0));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(grid->isDragging());
}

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

TEST_F(WeekGridTest, AReloadDuringADragKeepsHoldOfTheSameTask)
{
    const QRectF block = grid->blockRect(1, 0);
    press(grid->body(), block.center());
    moveTo(grid->body(), block.center() + QPointF(0, grid->hourHeight()));
    // The poll brings an earlier task onto Tuesday: the dragged one is now second of the day.
    QList<Todo> reloaded = weekTasks();
    reloaded.prepend(task(7, QDate(2025, 3, 4), QStringLiteral("08:00"), 30));
    grid->setPlan(buildWeek(reloaded, kMonday, {}, kNow, 7, true), kNow);
    ASSERT_EQ(grid->draggedTask(), std::optional<std::int64_t>(1));
    release(grid->body(), block.center() + QPointF(0, grid->hourHeight()));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].todo.id, 1);
    EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
}

TEST_F(WeekGridTest, ReadOnlyBlocksAndChipsDoNotMove)
{
    const QRectF block = grid->blockRect(3, 0);
    ASSERT_FALSE(block.isEmpty());
    press(grid->body(), block.center());
    moveTo(grid->body(), block.center() + QPointF(0, 100));
    EXPECT_FALSE(grid->isDragging());
    release(grid->body(), block.center() + QPointF(0, 100));

    WeekGrid* readOnly = makeGrid(buildWeek({task(9, QDate(2025, 3, 5), std::nullopt, 30, QStringLiteral("read"))},
                                            kMonday, {}, kNow, 7, true));
    const QRectF chip = readOnly->chipRect(2, 0);
    press(readOnly->allDayRow(), chip.center());
    moveTo(readOnly->allDayRow(), chip.center() + QPointF(0, 200));
    EXPECT_FALSE(readOnly->isDragging());
    release(readOnly->allDayRow(), chip.center() + QPointF(0, 200));
    EXPECT_TRUE(calls.empty());
}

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
    EXPECT_EQ(opened, std::vector<std::int64_t>({3, 2, 2}));
    QTest::keyClick(grid->body(), Qt::Key_Left);
    QTest::keyClick(grid->body(), Qt::Key_Left);
    QTest::keyClick(grid->body(), Qt::Key_Enter);
    EXPECT_EQ(opened.back(), 1);
}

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
    const double hourUnder = (grid->scrollPosition() + 200) / before;
    wheel(grid->body(), QPointF(10, 200), 120);
    EXPECT_NEAR(grid->hourHeight(), before * 1.15, 1e-9);
    EXPECT_NEAR((grid->scrollPosition() + 200) / grid->hourHeight(), hourUnder, 1.0 / grid->hourHeight());

    wheel(grid->body(), QPointF(500, 200), -120, Qt::ControlModifier);
    EXPECT_NEAR(grid->hourHeight(), before, 1e-9);

    const int scroll = grid->scrollPosition();
    wheel(grid->body(), QPointF(500, 200), -120);
    EXPECT_NEAR(grid->hourHeight(), before, 1e-9);
    EXPECT_GT(grid->scrollPosition(), scroll);
}

TEST_F(WeekGridTest, ADayPlanOpensWithItsBusyRangeFillingTheBody)
{
    grid->hide();
    WeekGrid* day = makeGrid(buildWeek(weekTasks(), kMonday.addDays(1), {}, kNow, 1, true));
    const double height = day->body()->height();
    ASSERT_GT(height, 0);
    // 10:00 to 11:00 widened by a quarter of an hour each side: 90 minutes fill the body.
    EXPECT_NEAR(day->hourHeight(), height / 1.5, 1e-6);
    EXPECT_NEAR(day->scrollPosition(), 585 / 60.0 * day->hourHeight(), 1.0);

    day->hide();
    WeekGrid* empty = makeGrid(buildWeek({}, kMonday.addDays(1), {}, kNow, 1, true));
    EXPECT_NEAR(empty->hourHeight(), empty->body()->height() / 10.0, 1e-6);
    EXPECT_NEAR(empty->scrollPosition(), 8 * empty->hourHeight(), 1.0);
}

} // namespace

TEST_F(WeekGridTest, TheDraggedBlockEasesToItsDragOpacityOrJumpsThereWithoutMotion)
{
    const QRectF block = grid->blockRect(1, 0);
    press(grid->body(), block.center());
    moveTo(grid->body(), block.center() + QPointF(0, 40));
    ASSERT_EQ(grid->draggedTask(), std::optional<std::int64_t>(1));
    EXPECT_GT(grid->dragOpacity(), 0.95);
    for (int i = 0; i < 100 && grid->dragOpacity() > 0.85; ++i)
        QTest::qWait(10);
    EXPECT_DOUBLE_EQ(grid->dragOpacity(), 0.85);
    QTest::keyClick(grid->body(), Qt::Key_Escape);
    release(grid->body(), block.center() + QPointF(0, 40));

    motion::setEnabled(false);
    press(grid->body(), block.center());
    moveTo(grid->body(), block.center() + QPointF(0, 40));
    ASSERT_EQ(grid->draggedTask(), std::optional<std::int64_t>(1));
    EXPECT_DOUBLE_EQ(grid->dragOpacity(), 0.85);
}

TEST_F(WeekGridTest, TheWheelScrollsAnAllDayCellWhoseChipsOverflowTheRow)
{
    QList<Todo> tasks = weekTasks();
    for (int id = 11; id <= 14; ++id)
        tasks.append(task(id, QDate(2025, 3, 5), std::nullopt, 30));
    grid->setPlan(buildWeek(tasks, kMonday, {}, kNow, 7, true), kNow);
    QWidget* row = grid->allDayRow();
    ASSERT_EQ(row->height(), 69);
    const QList<PlacedTask>& chips = grid->plan().days[2].allDay;
    ASSERT_EQ(chips.size(), 5);
    EXPECT_GT(grid->chipRect(2, 4).bottom(), row->height());

    // An empty cell has nothing to scroll.
    const QPointF monday(grid->columnLeft(0) + grid->columnWidth() / 2, 30);
    wheel(row, monday, -120);
    EXPECT_EQ(grid->chipScroll(0), 0);

    const QPointF wednesday(grid->columnLeft(2) + grid->columnWidth() / 2, 30);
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
    EXPECT_EQ(opened[0], chips[4].todo->id);
    EXPECT_LT(grid->chipRect(2, 0).bottom(), 0);

    for (int i = 0; i < 10; ++i)
        wheel(row, wednesday, 120);
    EXPECT_EQ(grid->chipScroll(2), 0);
}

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

    const QPointF edge(block.center().x(), body->height() - 4);
    moveTo(body, edge);
    for (int i = 0; i < 100 && grid->scrollPosition() < scrollStart + 120; ++i)
        QTest::qWait(10);
    release(body, edge);
    const int scrolled = grid->scrollPosition() - scrollStart;
    ASSERT_GE(scrolled, 120);
    QTest::qWait(40);
    EXPECT_EQ(grid->scrollPosition(), scrollStart + scrolled) << "letting go stops the scrolling";

    // The block went down by the pointer's way plus the scrolled distance, snapped to 15 minutes.
    const double dy = edge.y() - block.center().y() + scrolled;
    const long top = std::min(600 + std::lround(dy / grid->hourHeight() * 60 / 15) * 15, 1440L - 60);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].deadline, QDateTime(QDate(2025, 3, 4), QTime(0, 0)).addSecs((top + 60) * 60));
    EXPECT_EQ(calls[0].minutes, 60);
}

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
    moveTo(grid->allDayRow(), target);
    for (int i = 0; i < 100 && grid->scrollPosition() > 300; ++i)
        QTest::qWait(10);
    EXPECT_LE(grid->scrollPosition(), 300);
    QTest::keyClick(grid->body(), Qt::Key_Escape);
    const int stopped = grid->scrollPosition();
    QTest::qWait(40);
    EXPECT_EQ(grid->scrollPosition(), stopped) << "a cancelled drag stops the scrolling";
}
