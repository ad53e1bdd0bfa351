// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "screens/page_stack.h"
#include "screens/todo_list_screen.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "ui/toast.h"
#include "widgets/search_bar.h"
#include "widgets/task_detail.h"
#include "widgets/todo_list_view.h"

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvel;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

// The list screen asked, from outside, to open a task: before its first load or after it.
class OpenTask : public ::testing::Test {
protected:
    void SetUp() override
    {
        PaletteContext::instance().publish(AppPalette::light(), 0.0);
        motion::setEnabled(false);
        session = std::make_unique<FixtureSession>(nullptr, kNow);
        session->signIn();
        screen = new TodoListScreen(session->app());
        screen->setPollClock(std::make_unique<ManualPollClock>());
        screen->setNow([] { return kNow; });
    }

    void TearDown() override
    {
        window.reset();
        session.reset();
        motion::setEnabled(true);
    }

    void show(int width)
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new PageStack(screen));
        window->resize(width, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }

    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            QTest::qWait(1);
            static_cast<void>(QTest::qWaitFor([&] { return !session->todos.loading(); }, 2000));
        }
    }

    [[nodiscard]] QList<std::int64_t> openDetails() const
    {
        QList<std::int64_t> ids;
        for (const TaskDetail* detail : window->findChildren<TaskDetail*>()) {
            if (detail->isVisible())
                ids << detail->taskId();
        }
        return ids;
    }

    [[nodiscard]] QString notice() const
    {
        Toast* toast = Toast::current(screen);
        return toast ? toast->text() : QString();
    }

    std::unique_ptr<FixtureSession> session;
    std::unique_ptr<QMainWindow> window;
    TodoListScreen* screen = nullptr;
};

} // namespace

TEST_F(OpenTask, AskedBeforeTheFirstLoadItOpensInTheDockedDetailOnceLoaded)
{
    screen->openTask(104);
    show(1280);
    ASSERT_TRUE(screen->isWide());
    EXPECT_EQ(screen->selectedTaskId(), 104);
    EXPECT_EQ(screen->list()->currentTaskId(), 104);
    ASSERT_NE(screen->dockedDetail(), nullptr);
    EXPECT_EQ(screen->dockedDetail()->taskId(), 104);
    EXPECT_TRUE(notice().isEmpty());
}

TEST_F(OpenTask, InTheNarrowLayoutItOpensTheDetailSheet)
{
    show(420);
    ASSERT_FALSE(screen->isWide());
    screen->openTask(101);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDetails() == QList<std::int64_t>{101}; }, 2000)) << openDetails().size();
    EXPECT_EQ(screen->dockedDetail(), nullptr);
}

TEST_F(OpenTask, ATaskThatIsGoneIsSaidSoAndNothingOpens)
{
    show(1280);
    screen->openTask(999);
    EXPECT_EQ(notice(), QStringLiteral("This task is no longer available."));
    EXPECT_EQ(screen->selectedTaskId(), std::nullopt);
    EXPECT_TRUE(openDetails().isEmpty());
}

TEST_F(OpenTask, AFailedLoadKeepsTheRequestForTheNextOne)
{
    session->http.answer("GET", QStringLiteral("/todos/"), R"({"detail":"Down for maintenance."})", 503);
    screen->openTask(104);
    show(1280);
    EXPECT_TRUE(notice().isEmpty());
    EXPECT_EQ(screen->selectedTaskId(), std::nullopt);

    session->serveTasks(FixtureSession::demoTasks(kNow));
    session->reload();
    settle();
    EXPECT_EQ(screen->selectedTaskId(), 104);
}

namespace {

// The demo account's tasks of the "Home" group, as the service answers for that group alone.
const QByteArray kHomeTasks = QByteArrayLiteral(
    R"([{"id":103,"title":"Book the dentist","priority":1,"due_date":"2026-03-06","category":2,)"
    R"("category_name":"Home","category_color":"#10b981","access":"owner"}])");

QList<std::int64_t> idsOf(const QList<Todo>& todos)
{
    QList<std::int64_t> ids;
    for (const Todo& todo : todos)
        ids << todo.id;
    return ids;
}

} // namespace

TEST_F(OpenTask, ATaskHiddenByTheFilterOrASearchIsShownAndSelected)
{
    struct Case {
        const char* hiddenBy;
        std::function<void()> hide;
    };
    const Case cases[] = {
        {"the completed filter", [&] { session->todos.setFilter(TodoFilter::completed); }},
        {"the today filter", [&] { session->todos.setFilter(TodoFilter::today); }},
        {"a search",
         [&] {
             screen->openSearch();
             screen->searchBar()->setQuery(QStringLiteral("dentist"));
         }},
    };
    show(1280);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hiddenBy);
        screen->selectTask(std::nullopt);
        c.hide();
        ASSERT_FALSE(idsOf(screen->list()->todos()).contains(104));

        screen->openTask(104);
        EXPECT_TRUE(notice().isEmpty());
        EXPECT_EQ(session->todos.filter(), TodoFilter::all);
        EXPECT_FALSE(screen->searchBar()->isOpen());
        EXPECT_TRUE(idsOf(screen->list()->todos()).contains(104));
        EXPECT_EQ(screen->list()->currentTaskId(), 104);
        ASSERT_NE(screen->dockedDetail(), nullptr);
        EXPECT_EQ(screen->dockedDetail()->taskId(), 104);
    }
}

TEST_F(OpenTask, InTheNarrowLayoutAFilteredOutTaskIsSelectedUnderItsSheet)
{
    show(420);
    session->todos.setFilter(TodoFilter::completed);
    screen->openTask(101);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDetails() == QList<std::int64_t>{101}; }, 2000));
    EXPECT_EQ(session->todos.filter(), TodoFilter::all);
    EXPECT_EQ(screen->list()->currentTaskId(), 101);
}

TEST_F(OpenTask, ATaskOfAnotherGroupIsFoundByLoadingEveryGroup)
{
    session->http.answer("GET", QStringLiteral("/todos/?category=2"), kHomeTasks);
    show(1280);
    session->todos.setCategoryFilter(2);
    settle();
    ASSERT_EQ(idsOf(screen->list()->todos()), QList<std::int64_t>{103});

    screen->openTask(104);
    settle();
    EXPECT_TRUE(notice().isEmpty());
    EXPECT_EQ(session->todos.categoryFilter(), std::nullopt);
    EXPECT_EQ(screen->list()->currentTaskId(), 104);
    ASSERT_NE(screen->dockedDetail(), nullptr);
    EXPECT_EQ(screen->dockedDetail()->taskId(), 104);
}

TEST_F(OpenTask, ATaskInNoGroupIsSaidGoneAndTheGroupStaysSelected)
{
    session->http.answer("GET", QStringLiteral("/todos/?category=2"), kHomeTasks);
    show(1280);
    session->todos.setCategoryFilter(2);
    settle();

    screen->openTask(999);
    settle();
    EXPECT_EQ(notice(), QStringLiteral("This task is no longer available."));
    EXPECT_EQ(session->todos.categoryFilter(), 2);
    EXPECT_EQ(idsOf(screen->list()->todos()), QList<std::int64_t>{103});
    EXPECT_EQ(screen->selectedTaskId(), std::nullopt);
}
