// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// End to end: a line typed into the quick add field against a real orvel-server is stored
// with the date, time, length, priority, group and reminder read out of it.
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/server_fixture.h"
#include "widgets/quick_add_field.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

const QDateTime kNow(QDate(2025, 3, 5), QTime(8, 0)); // a Wednesday

// Runs against a real server. Without one available the tests are skipped, while a server that is
// there but did not start is a failure. Both checks return from SetUp before the window is built.
class QuickAddEndToEnd : public WindowTest {
protected:
    void SetUp() override
    {
        if (!server.available())
            GTEST_SKIP() << server.error().toStdString();
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        WindowTest::SetUp();
    }

    ServerFixture server;
};

TEST_F(QuickAddEndToEnd, TheStoredTaskHasEveryFieldTheLineNamed)
{
    AppState kim(server.baseUrl(), kNow);
    awaitTask(kim.auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("kim"), QStringLiteral("Kim"),
                                    QStringLiteral("correct horse battery")));
    // The group is created before the store loads, so the field can match the typed "#work" to
    // "Work" despite the different case.
    const Category work =
        awaitTask(TodoService(kim.api).createCategory(QStringLiteral("#3b82f6"), QStringLiteral("Work"), std::nullopt));
    awaitTask(kim.todos.load());

    auto* field = new QuickAddField(&kim.todos);
    // The fixed clock settles what "friday" means: the 7th, two days after Wednesday the 5th.
    field->setClock([] { return kNow; });
    column->addWidget(field);
    field->focusField();
    QSignalSpy created(field, &QuickAddField::created);
    // Read out of the line: 1h30 becomes 90 minutes, !high priority 3, and 30 minutes before 09:00
    // a reminder at 08:30. What is left, "Send invoices", is the title.
    QTest::keyClicks(field->editor(), QStringLiteral("Send invoices friday 9am for 1h30 #work !high remind 30m before"));
    QTest::keyClick(field->editor(), Qt::Key_Return);
    // The signal may already have come while the keys were sent, and wait() would miss it, so the
    // count is tested first.
    ASSERT_TRUE(created.count() > 0 || created.wait(20000));
    EXPECT_TRUE(field->editor()->text().isEmpty());

    // A fresh client reads what the service stored.
    AppState again(server.baseUrl(), kNow);
    // Takes over the first client's tokens in place of a second login; bootstrap then restores the
    // session from them, which has to happen before the load.
    again.storeTokens(kim.secrets.value(kAccessTokenKey).value_or(QString()),
                      kim.secrets.value(kRefreshTokenKey).value_or(QString()));
    awaitTask(again.auth.bootstrap());
    awaitTask(again.todos.load());
    ASSERT_EQ(again.todos.todos().size(), 1);
    const Todo stored = again.todos.todos().front();
    EXPECT_EQ(stored.title, QStringLiteral("Send invoices"));
    EXPECT_EQ(stored.dueDate, QDate(2025, 3, 7));
    EXPECT_EQ(stored.dueTimeLabel(), std::optional<QString>(QStringLiteral("09:00")));
    EXPECT_EQ(stored.estimatedMinutes, std::optional<int>(90));
    EXPECT_EQ(stored.priority, 3);
    EXPECT_EQ(stored.category, std::optional<std::int64_t>(work.id));
    ASSERT_EQ(stored.reminders.size(), 1);
    EXPECT_EQ(stored.reminders.front().remindAt, QDateTime(QDate(2025, 3, 7), QTime(8, 30)));
}

// No group is created here, so "#Garden" matches nothing and must stay readable in the title
// instead of being dropped.
TEST_F(QuickAddEndToEnd, ALineWithAnUnknownGroupKeepsTheGroupInTheTitle)
{
    AppState kim(server.baseUrl(), kNow);
    awaitTask(kim.auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("kim"), QStringLiteral("Kim"),
                                    QStringLiteral("correct horse battery")));
    awaitTask(kim.todos.load());

    auto* field = new QuickAddField(&kim.todos);
    field->setClock([] { return kNow; });
    column->addWidget(field);
    field->focusField();
    QSignalSpy created(field, &QuickAddField::created);
    QTest::keyClicks(field->editor(), QStringLiteral("Repot the basil tomorrow #Garden"));
    QTest::keyClick(field->editor(), Qt::Key_Return);
    ASSERT_TRUE(created.count() > 0 || created.wait(20000));

    // Loads again so that the checks see the task as the service returns it.
    awaitTask(kim.todos.load());
    ASSERT_EQ(kim.todos.todos().size(), 1);
    const Todo stored = kim.todos.todos().front();
    // "tomorrow" was understood and leaves the title, giving 6 March, while the unknown group
    // stays and no category is set.
    EXPECT_EQ(stored.title, QStringLiteral("Repot the basil #Garden"));
    EXPECT_EQ(stored.dueDate, QDate(2025, 3, 6));
    EXPECT_FALSE(stored.category.has_value());
}

} // namespace
