// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// End to end: a block dragged and stretched on the wide planner takes its reminders along, each
// as far before the new deadline as it was before the old one.
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/server_fixture.h"
#include "widgets/week_grid.h"
#include "widgets/wide_planner.h"
#include "window_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

const QDateTime kNow(QDate(2025, 3, 5), QTime(8, 0));

void mouse(QWidget* target, QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, QPointF(target->mapToGlobal(pos.toPoint())), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses at from, moves in two steps to to and lets go; true once the change was stored.
bool dragOnGrid(WeekGrid* grid, QPointF from, QPointF to)
{
    QSignalSpy finished(grid, &WeekGrid::rescheduleFinished);
    mouse(grid->body(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(grid->body(), QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(grid->body(), QEvent::MouseMove, to, Qt::LeftButton);
    mouse(grid->body(), QEvent::MouseButtonRelease, to, Qt::NoButton);
    return (finished.count() > 0 || finished.wait(20000)) && finished.first().first().toBool();
}

class PlannerReminders : public WindowTest {
protected:
    void SetUp() override
    {
        if (!server.available())
            GTEST_SKIP() << server.error().toStdString();
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        WindowTest::SetUp();
        window->resize(1100, 800);
    }

    ServerFixture server;
};

TEST_F(PlannerReminders, DraggedAndStretchedBlocksKeepTheirRemindersAtTheSameDistance)
{
    AppState kim(server.baseUrl(), kNow);
    awaitTask(kim.auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("kim"), QStringLiteral("Kim"),
                                    QStringLiteral("correct horse battery")));
    NewTodo draft;
    draft.title = QStringLiteral("Draft the newsletter");
    draft.dueDate = QDate(2025, 3, 4);
    draft.dueTime = QStringLiteral("11:00");
    draft.estimatedMinutes = 60;
    // Ten minutes and a day before the deadline.
    draft.reminderTimes = {QDateTime(QDate(2025, 3, 4), QTime(10, 50)), QDateTime(QDate(2025, 3, 3), QTime(11, 0))};
    awaitTask(TodoService(kim.api).createTodo(draft));
    awaitTask(kim.todos.load());

    AppContext app;
    app.auth = &kim.auth;
    app.todos = &kim.todos;
    auto* planner = new WidePlanner(app, {});
    planner->setClock([] { return kNow; });
    column->addWidget(planner);
    QApplication::processEvents();

    // Tuesday 10:00-11:00 to Thursday 08:30-09:30: two days later, an hour and a half earlier.
    WeekGrid* grid = planner->grid();
    ASSERT_EQ(grid->plan().days[1].timed.size(), 1);
    // Room above the block: a pointer let go above the body would cancel the move.
    grid->setScrollPosition(static_cast<int>(7 * grid->hourHeight()));
    const QPointF from = grid->blockRect(1, 0).center();
    ASSERT_TRUE(dragOnGrid(grid, from, from + QPointF(2 * grid->columnWidth(), -1.5 * grid->hourHeight())));
    ASSERT_EQ(kim.todos.todos().size(), 1);
    // The reminder a day before would now fall on Wednesday 09:30, after now: it stays.
    QList<QDateTime> times;
    for (const Reminder& reminder : kim.todos.todos().front().reminders)
        times << reminder.remindAt;
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (QList<QDateTime>{QDateTime(QDate(2025, 3, 5), QTime(9, 30)),
                                       QDateTime(QDate(2025, 3, 6), QTime(9, 20))}));

    // Stretched by half an hour at the bottom: the deadline, and so the reminders, move too.
    grid->setScrollPosition(0);
    const QRectF moved = grid->blockRect(3, 0);
    ASSERT_FALSE(moved.isEmpty());
    const QPointF bottom(moved.center().x(), moved.bottom() - 3);
    ASSERT_TRUE(dragOnGrid(grid, bottom, bottom + QPointF(0, grid->hourHeight() / 2)));
    times.clear();
    for (const Reminder& reminder : kim.todos.todos().front().reminders)
        times << reminder.remindAt;
    std::sort(times.begin(), times.end());
    EXPECT_EQ(kim.todos.todos().front().dueTimeLabel(), std::optional<QString>(QStringLiteral("10:00")));
    EXPECT_EQ(times, (QList<QDateTime>{QDateTime(QDate(2025, 3, 5), QTime(10, 0)),
                                       QDateTime(QDate(2025, 3, 6), QTime(9, 50))}));
}

} // namespace
