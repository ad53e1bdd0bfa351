// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "list_screen_fixture.h"
#include "screens/todo_list_screen.h"
#include "ui/toast.h"
#include "widgets/search_bar.h"
#include "widgets/task_detail.h"
#include "widgets/todo_list_view.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace orvel;

namespace {

// The list screen asked, from outside, to open a task: before its first load or after it.
class OpenTask : public test::ListScreenTest<> {
protected:
    // Signs in before building the screen and leaves it unshown. Each test calls showScreen
    // itself, which sets the width and lets openTask be called either before or after the screen
    // is first shown.
    void SetUp() override
    {
        ListScreenTest::SetUp();
        session->signIn();
        makeScreen(std::nullopt);
    }

    // Searches the whole window, so a docked detail and one in a sheet count alike. Hidden details
    // are skipped. Callers compare the entire list, so a second visible detail fails the check as
    // well as a wrong id.
    [[nodiscard]] QList<std::int64_t> openDetails() const
    {
        QList<std::int64_t> ids;
        for (const TaskDetail* detail : window->findChildren<TaskDetail*>()) {
            if (detail->isVisible())
                ids << detail->taskId();
        }
        return ids;
    }
};

} // namespace

TEST_F(OpenTask, AskedBeforeTheFirstLoadItOpensInTheDockedDetailOnceLoaded)
{
    // The request comes before showScreen, so the screen has to hold on to the id until there are
    // tasks to look it up in.
    screen->openTask(104);
    showScreen(1280);
    ASSERT_TRUE(screen->isWide());
    EXPECT_EQ(screen->selectedTaskId(), 104);
    EXPECT_EQ(screen->list()->currentTaskId(), 104);
    ASSERT_NE(screen->dockedDetail(), nullptr);
    EXPECT_EQ(screen->dockedDetail()->taskId(), 104);
    EXPECT_TRUE(notice().isEmpty());
}

TEST_F(OpenTask, InTheNarrowLayoutItOpensTheDetailSheet)
{
    showScreen(420);
    ASSERT_FALSE(screen->isWide());
    screen->openTask(101);
    // The sheet may take some turns of the event loop to appear, hence the polling for up to two
    // seconds. On failure the message gives the number of visible details.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDetails() == QList<std::int64_t>{101}; }, 2000)) << openDetails().size();
    // With no docked detail, the one found above must belong to the sheet.
    EXPECT_EQ(screen->dockedDetail(), nullptr);
}

TEST_F(OpenTask, ATaskThatIsGoneIsSaidSoAndNothingOpens)
{
    showScreen(1280);
    screen->openTask(999);
    EXPECT_EQ(notice(), QStringLiteral("This task is no longer available."));
    EXPECT_EQ(screen->selectedTaskId(), std::nullopt);
    EXPECT_TRUE(openDetails().isEmpty());
}

TEST_F(OpenTask, AFailedLoadKeepsTheRequestForTheNextOne)
{
    // The failing answer has to be in place before showScreen, or the first load would succeed.
    session->http.answer("GET", QStringLiteral("/todos/"), R"({"detail":"Down for maintenance."})", 503);
    screen->openTask(104);
    showScreen(1280);
    // A failed load does not prove that the task is gone, so the notice for missing tasks must not
    // appear and the request stays pending.
    EXPECT_TRUE(notice().isEmpty());
    EXPECT_EQ(screen->selectedTaskId(), std::nullopt);

    // Replaces the failing answer and loads again. openTask is not called a second time, so
    // selecting 104 can only come from the request that was kept.
    session->serveTasks(FixtureSession::demoTasks(test::kListNow));
    session->reload();
    settle();
    EXPECT_EQ(screen->selectedTaskId(), 104);
}

namespace {

// The demo account's tasks of the "Home" group, as the service answers for that group alone.
const QByteArray kHomeTasks = QByteArrayLiteral(
    R"([{"id":103,"title":"Book the dentist","priority":1,"due_date":"2026-03-06","category":2,)"
    R"("category_name":"Home","category_color":"#10b981","access":"owner"}])");

// Keeps the order of the list, so comparing the result with a literal list checks order as well as
// content.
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
    // The lambdas run inside the loop below, after showScreen. Each one must leave 104 out of the
    // list while the task itself stays loaded.
    const Case cases[] = {
        {"the completed filter", [&] { session->todos.setFilter(TodoFilter::completed); }},
        {"the today filter", [&] { session->todos.setFilter(TodoFilter::today); }},
        {"a search",
         [&] {
             screen->openSearch();
             screen->searchBar()->setQuery(QStringLiteral("dentist"));
         }},
    };
    showScreen(1280);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hiddenBy);
        // Drops the selection left by the previous case. Otherwise 104 would still be current and
        // the checks could pass without openTask doing anything.
        screen->selectTask(std::nullopt);
        c.hide();
        ASSERT_FALSE(idsOf(screen->list()->todos()).contains(104));

        // There is no settle() before the checks, so a task that is already loaded must be
        // revealed within the call itself.
        screen->openTask(104);
        EXPECT_TRUE(notice().isEmpty());
        EXPECT_EQ(session->todos.filter(), TodoFilter::all);
        // Only the search case opens the bar. For the two filter cases this merely confirms that
        // it stayed closed.
        EXPECT_FALSE(screen->searchBar()->isOpen());
        EXPECT_TRUE(idsOf(screen->list()->todos()).contains(104));
        EXPECT_EQ(screen->list()->currentTaskId(), 104);
        ASSERT_NE(screen->dockedDetail(), nullptr);
        EXPECT_EQ(screen->dockedDetail()->taskId(), 104);
    }
}

TEST_F(OpenTask, InTheNarrowLayoutAFilteredOutTaskIsSelectedUnderItsSheet)
{
    showScreen(420);
    session->todos.setFilter(TodoFilter::completed);
    screen->openTask(101);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDetails() == QList<std::int64_t>{101}; }, 2000));
    EXPECT_EQ(session->todos.filter(), TodoFilter::all);
    EXPECT_EQ(screen->list()->currentTaskId(), 101);
}

TEST_F(OpenTask, ATaskOfAnotherGroupIsFoundByLoadingEveryGroup)
{
    // Must be registered before setCategoryFilter(2) asks for the group. The answer holds only
    // task 103, so 104 cannot be found without a wider load.
    session->http.answer("GET", QStringLiteral("/todos/?category=2"), kHomeTasks);
    showScreen(1280);
    session->todos.setCategoryFilter(2);
    settle();
    ASSERT_EQ(idsOf(screen->list()->todos()), QList<std::int64_t>{103});

    screen->openTask(104);
    // Unlike a task hidden by a filter or a search, this one has to be fetched, so the result is
    // there only after the load has settled.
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
    showScreen(1280);
    session->todos.setCategoryFilter(2);
    settle();

    screen->openTask(999);
    settle();
    EXPECT_EQ(notice(), QStringLiteral("This task is no longer available."));
    // Looking through every group must not disturb the view when it finds nothing: the filter is
    // still 2 and the list is still just 103.
    EXPECT_EQ(session->todos.categoryFilter(), 2);
    EXPECT_EQ(idsOf(screen->list()->todos()), QList<std::int64_t>{103});
    EXPECT_EQ(screen->selectedTaskId(), std::nullopt);
}
