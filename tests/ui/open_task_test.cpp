// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "list_screen_fixture.h"
#include "screens/todo_list_screen.h"
#include "ui/toast.h"
#include "widgets/task_detail.h"
#include "widgets/todo_list_view.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The list screen asked, from outside, to open a task: before its first load or after it.
class OpenTask : public test::ListScreenTest<> {
protected:
    void SetUp() override
    {
        ListScreenTest::SetUp();
        session->signIn();
        makeScreen(std::nullopt);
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
};

} // namespace

TEST_F(OpenTask, AskedBeforeTheFirstLoadItOpensInTheDockedDetailOnceLoaded)
{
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDetails() == QList<std::int64_t>{101}; }, 2000)) << openDetails().size();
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
    session->http.answer("GET", QStringLiteral("/todos/"), R"({"detail":"Down for maintenance."})", 503);
    screen->openTask(104);
    showScreen(1280);
    EXPECT_TRUE(notice().isEmpty());
    EXPECT_EQ(screen->selectedTaskId(), std::nullopt);

    session->serveTasks(FixtureSession::demoTasks(test::kListNow));
    session->reload();
    settle();
    EXPECT_EQ(screen->selectedTaskId(), 104);
}
