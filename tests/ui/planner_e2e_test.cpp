// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// End to end: a block dragged on the wide planner against a real orvel-server is stored with
// its new deadline and estimate.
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

class PlannerEndToEnd : public WindowTest {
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

TEST_F(PlannerEndToEnd, ADraggedTaskKeepsItsNewDayHourAndLengthAfterAReload)
{
    AppState kim(server.baseUrl(), kNow);
    awaitTask(kim.auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("kim"), QStringLiteral("Kim"),
                                    QStringLiteral("correct horse battery")));
    NewTodo draft;
    draft.title = QStringLiteral("Draft the newsletter");
    draft.dueDate = QDate(2025, 3, 4);
    draft.dueTime = QStringLiteral("11:00");
    draft.estimatedMinutes = 60;
    const Todo created = awaitTask(TodoService(kim.api).createTodo(draft));
    awaitTask(kim.todos.load());

    AppContext app;
    app.auth = &kim.auth;
    app.todos = &kim.todos;
    auto* planner = new WidePlanner(app, {});
    planner->setClock([] { return kNow; });
    column->addWidget(planner);
    QApplication::processEvents();

    // The week starts on Monday 3 March; the task sits on Tuesday from 10:00 to 11:00.
    WeekGrid* grid = planner->grid();
    ASSERT_EQ(grid->plan().days.size(), 5);
    ASSERT_EQ(grid->plan().days[1].timed.size(), 1);
    // Room above the block: a pointer let go above the body would cancel the move.
    grid->setScrollPosition(static_cast<int>(7 * grid->hourHeight()));
    const QRectF block = grid->blockRect(1, 0);
    // Two days later and an hour and a half earlier, stretched by half an hour from the bottom.
    const QPointF from = block.center();
    const QPointF to = from + QPointF(2 * grid->columnWidth(), -1.5 * grid->hourHeight());
    QSignalSpy finished(grid, &WeekGrid::rescheduleFinished);
    mouse(grid->body(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(grid->body(), QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(grid->body(), QEvent::MouseMove, to, Qt::LeftButton);
    mouse(grid->body(), QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
    ASSERT_EQ(finished.first().first().toBool(), true);

    grid->setScrollPosition(0);
    const QRectF moved = grid->blockRect(3, 0);
    ASSERT_FALSE(moved.isEmpty());
    const QPointF bottom(moved.center().x(), moved.bottom() - 3);
    finished.clear();
    mouse(grid->body(), QEvent::MouseButtonPress, bottom, Qt::LeftButton);
    mouse(grid->body(), QEvent::MouseMove, bottom + QPointF(0, 10), Qt::LeftButton);
    mouse(grid->body(), QEvent::MouseMove, bottom + QPointF(0, grid->hourHeight() / 2), Qt::LeftButton);
    mouse(grid->body(), QEvent::MouseButtonRelease, bottom + QPointF(0, grid->hourHeight() / 2), Qt::NoButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));

    // A fresh client reads what the service stored.
    AppState again(server.baseUrl(), kNow);
    again.storeTokens(kim.secrets.value(kAccessTokenKey).value_or(QString()),
                      kim.secrets.value(kRefreshTokenKey).value_or(QString()));
    awaitTask(again.auth.bootstrap());
    awaitTask(again.todos.load());
    ASSERT_EQ(again.todos.todos().size(), 1);
    const Todo stored = again.todos.todos().front();
    EXPECT_EQ(stored.id, created.id);
    EXPECT_EQ(stored.dueDate, QDate(2025, 3, 6));
    EXPECT_EQ(stored.dueTimeLabel(), std::optional<QString>(QStringLiteral("10:00")));
    EXPECT_EQ(stored.estimatedMinutes, std::optional<int>(90));
}

} // namespace
