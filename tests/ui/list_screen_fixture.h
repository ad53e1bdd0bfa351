// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "app/fixture_session.h"
#include "screens/page_stack.h"
#include "screens/todo_list_screen.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "ui/button.h"
#include "ui/toast.h"
#include "widgets/todo_list_view.h"
#include "widgets/week_grid.h"
#include "widgets/week_view.h"
#include "widgets/wide_planner.h"

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvel::test {

// The moment the list screen's tests take as now.
inline const QDateTime kListNow(QDate(2026, 3, 5), QTime(10, 0));

// The task list screen over the demo account (FixtureSession) in a main window of its own, with
// the reload clock in the test's hand and now pinned to kListNow. Base is ::testing::Test, or
// ::testing::TestWithParam<int> for tests that run at several window widths.
//
// SetUp makes the session, not signed in: a test signs in (or sets up a start from the cache)
// first, then makes the screen and shows it.
template <typename Base = ::testing::Test>
class ListScreenTest : public Base {
protected:
    void SetUp() override
    {
        PaletteContext::instance().publish(AppPalette::light(), 0.0);
        motion::setEnabled(false);
        session = std::make_unique<FixtureSession>(nullptr, kListNow);
    }

    void TearDown() override
    {
        window.reset();
        session.reset();
        motion::setEnabled(true);
    }

    // A new screen over the session, not yet shown; view sets the list or planner choice.
    TodoListScreen* makeScreen(std::optional<ViewChoice> view = ViewChoice::list)
    {
        screen = new TodoListScreen(session->app());
        screen->setPollClock(std::make_unique<ManualPollClock>());
        screen->setNow([] { return kListNow; });
        if (view)
            screen->setViewOverride(*view);
        return screen;
    }

    // Shows the screen (made first when there is none) in an active window of this width and
    // waits until the loads it started have finished.
    void showScreen(int width)
    {
        if (!screen)
            makeScreen();
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new PageStack(screen));
        window->resize(width, 800);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }

    // Lets the event loop run until no load is under way, a few times over: one load's end can
    // start the next (events after tasks, a retry).
    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            QTest::qWait(1);
            static_cast<void>(
                QTest::qWaitFor([this] { return !session->todos.loading() && !session->todos.polling(); }, 3000));
        }
        EXPECT_FALSE(session->todos.loading() || session->todos.polling()) << "a load is still under way";
    }

    // The one reload of the screen's clock, and what it loaded.
    void poll()
    {
        static_cast<ManualPollClock*>(screen->pollClock())->tick();
        settle();
    }

    // The ids of the list's rows, in order.
    [[nodiscard]] QList<std::int64_t> rows() const
    {
        QList<std::int64_t> ids;
        for (const Todo& todo : screen->list()->todos())
            ids << todo.id;
        return ids;
    }

    // Every request that would change something at the service, oldest first.
    [[nodiscard]] QStringList changesSent() const
    {
        QStringList sent;
        for (const QString& request : session->http.requests()) {
            if (!request.startsWith(QLatin1String("GET ")))
                sent << request;
        }
        return sent;
    }

    // The task as the store holds it now; an empty record when it is not there.
    [[nodiscard]] Todo stored(std::int64_t id) const
    {
        for (const Todo& todo : session->todos.todos()) {
            if (todo.id == id)
                return todo;
        }
        return {};
    }

    [[nodiscard]] Toast* toast() const { return Toast::current(screen); }
    // The text of the notice showing; empty when none shows.
    [[nodiscard]] QString notice() const
    {
        Toast* shown = toast();
        return shown ? shown->text() : QString();
    }
    // The notice's action button (Undo), when it has one.
    [[nodiscard]] Button* toastButton() const
    {
        Toast* shown = toast();
        return shown ? shown->findChild<Button*>() : nullptr;
    }

    // The planner's grid, wide or narrow; nullptr while the list shows.
    [[nodiscard]] WeekGrid* plannerGrid() const
    {
        if (auto* planner = qobject_cast<WidePlanner*>(screen->body()))
            return planner->grid();
        if (auto* week = qobject_cast<WeekView*>(screen->body()))
            return week->grid();
        return nullptr;
    }

    // Makes the row of id current and presses Delete on the list.
    void deleteByKey(std::int64_t id)
    {
        screen->list()->setFocus();
        screen->list()->setCurrentTaskId(id);
        QTest::keyClick(screen->list(), Qt::Key_Delete);
    }

    std::unique_ptr<FixtureSession> session;
    std::unique_ptr<QMainWindow> window;
    TodoListScreen* screen = nullptr;
};

} // namespace orvel::test
