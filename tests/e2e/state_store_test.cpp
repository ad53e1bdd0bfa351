// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The task store, the widget feed and the reminders against a real orvel-server.
#include "services/auth_service.h"
#include "services/share_service.h"
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// Checks what the task store passes on after talking to the server: the keys the widget reads, the
// reminders handed to the scheduler and the change notices sent to listeners. Kim is signed up in
// SetUp; a test then creates tasks directly on the service and loads the store to bring them in.
// Loading is also what rewrites the widget keys and schedules reminders, so checks on either
// follow a load, a toggle or the widget callback.
const QDateTime kNow(QDate(2025, 3, 4), QTime(12, 0));

class StateStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.available()) {
            GTEST_SKIP() << server.error().toStdString();
        }
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        // Comes after the two checks because it needs a server that answers.
        signUp(kim, QStringLiteral("kim"));
    }

    // Static and given the state, so a test can sign up a second person on the same server.
    // AuthProvider takes the user name before the display name: "ana" gives the user name ana and
    // the name ANA.
    static void signUp(AppState& app, const QString& who)
    {
        awaitTask(app.auth.registerUser(who + QStringLiteral("@example.com"), who, who.toUpper(),
                                        QStringLiteral("correct horse battery")));
    }

    Todo create(AppState& app, const QString& title, int priority = 2, std::optional<std::int64_t> group = std::nullopt,
                QList<QDateTime> reminders = {})
    {
        NewTodo todo;
        todo.title = title;
        todo.priority = priority;
        todo.categoryId = group;
        todo.reminderTimes = std::move(reminders);
        return awaitTask(TodoService(app.api).createTodo(todo));
    }

    // Returns the first task with that title and throws if there is none, which fails the test at
    // once. The result is a reference, so a task still needed after a load or toggle is copied by
    // the caller.
    const Todo& held(const AppState& app, const QString& title)
    {
        for (const Todo& todo : app.todos.todos()) {
            if (todo.title == title) {
                return todo;
            }
        }
        throw std::out_of_range("no such task");
    }

    // Must stay declared before kim, whose initialiser asks it for the address.
    ServerFixture server;
    AppState kim{server.baseUrl(), kNow};
};

} // namespace

TEST_F(StateStore, LoadWritesTheWidgetKeysForTheOpenTasks)
{
    const Category home = awaitTask(kim.todos.addCategory(QStringLiteral("Home"), QStringLiteral("#14b8a6"), std::nullopt));
    create(kim, QStringLiteral("Water plants"), 1, home.id);
    create(kim, QStringLiteral("Fix sink"), 3, home.id);
    create(kim, QStringLiteral("Call bank"), 2);
    const Todo done = create(kim, QStringLiteral("Old thing"), 3);
    // Completed on the service, so of the four tasks created three remain open.
    awaitTask(TodoService(kim.api).updateTodo(done.id, TodoChanges{.completed = true}));

    awaitTask(kim.todos.load());

    const auto text = [&](const char* key) { return kim.store.readText(QString::fromLatin1(key)); };
    const auto number = [&](const char* key) { return kim.store.readInteger(QString::fromLatin1(key)); };
    EXPECT_EQ(number("open_count"), qint64(3));
    // The three are All, Home and Ungrouped; the last holds Call bank, which has no group.
    EXPECT_EQ(number("group_count"), qint64(3));
    EXPECT_EQ(text("group_0_name"), QStringLiteral("All"));
    // Higher priority comes first: Fix sink has 3, Call bank 2 and Water plants 1.
    EXPECT_EQ(text("group_0_item_0_title"), QStringLiteral("Fix sink"));
    EXPECT_EQ(text("group_0_item_1_title"), QStringLiteral("Call bank"));
    EXPECT_EQ(text("group_0_item_0_sub"), QStringLiteral("Home"));
    EXPECT_EQ(number("group_0_item_0_id"), qint64(held(kim, QStringLiteral("Fix sink")).id));
    EXPECT_EQ(number("group_0_item_0_priority"), qint64(3));
    EXPECT_EQ(text("group_1_name"), QStringLiteral("Home"));
    // Fix sink and Water plants; the same tasks are also listed under All.
    EXPECT_EQ(number("group_1_count"), qint64(2));
    EXPECT_EQ(text("group_2_name"), QStringLiteral("Ungrouped"));
    // Slots past the last group read as an empty name and an id of -1, so nothing from an earlier,
    // longer list can linger there.
    EXPECT_EQ(text("group_3_name"), QString());
    EXPECT_EQ(number("group_3_item_0_id"), qint64(-1));
    // Pins the number of keys held, so a key added to or dropped from the widget's layout shows up
    // here.
    EXPECT_EQ(kim.store.values().size(), 146);
    EXPECT_GE(kim.store.redrawCount(), 1);
}

TEST_F(StateStore, ToggleLinkCompletesTheTaskAndRewritesTheWidget)
{
    const Todo sink = create(kim, QStringLiteral("Fix sink"), 3);
    create(kim, QStringLiteral("Call bank"), 2);
    awaitTask(kim.todos.load());
    ASSERT_EQ(kim.store.readInteger(QStringLiteral("open_count")), qint64(2));

    // The callback is given the secrets, the widget and the address but not the store, so it has
    // to work from the stored tokens alone.
    awaitTask(widgetInteractionCallback(QUrl(kim.widget.toggleLink(sink.id)), kim.secrets,
                                        kim.widget, server.baseUrl()));

    EXPECT_EQ(kim.store.readInteger(QStringLiteral("open_count")), qint64(1));
    // Call bank moves up into the first slot because the completed task is no longer listed.
    EXPECT_EQ(kim.store.readText(QStringLiteral("group_0_item_0_title")), QStringLiteral("Call bank"));
    // The running store sees the change only at its next load.
    EXPECT_FALSE(held(kim, QStringLiteral("Fix sink")).completed);
    awaitTask(kim.todos.load());
    EXPECT_TRUE(held(kim, QStringLiteral("Fix sink")).completed);

    // Signed out, the link does nothing.
    const Todo bank = held(kim, QStringLiteral("Call bank"));
    awaitTask(kim.auth.logout());
    awaitTask(widgetInteractionCallback(QUrl(kim.widget.toggleLink(bank.id)), kim.secrets,
                                        kim.widget, server.baseUrl()));
    // Had the link still worked, Call bank would be completed too and the count would be 0.
    EXPECT_EQ(kim.store.readInteger(QStringLiteral("open_count")), qint64(1));
}

TEST_F(StateStore, RefusedTickOnAShareMadeReadOnlyIsRolledBack)
{
    const Category club = awaitTask(kim.todos.addCategory(QStringLiteral("Club"), QStringLiteral("#f59e0b"), std::nullopt));
    create(kim, QStringLiteral("Bring chairs"), 2, club.id);
    AppState ana(server.baseUrl(), kNow);
    signUp(ana, QStringLiteral("ana"));
    ShareService kimShares(kim.api);
    const Share share = awaitTask(kimShares.invite(QStringLiteral("write"), club.id, QStringLiteral("ana@example.com"),
                                                   std::nullopt));
    awaitTask(ana.todos.load());
    ASSERT_EQ(ana.todos.invitations().size(), 1);
    // Accepting also brings the shared tasks into the store: the lookup below finds the task
    // without another load.
    awaitTask(ana.todos.acceptInvitation(ana.todos.invitations().first()));
    // A copy from before the tick, still marked editable. It is both what gets toggled and what
    // the rollback must restore exactly.
    const Todo chairs = held(ana, QStringLiteral("Bring chairs"));
    ASSERT_TRUE(chairs.canEdit());

    // Kim takes the write access back while Ana's list still says she may tick.
    awaitTask(kimShares.setAccess(share.id, QStringLiteral("read")));
    QSignalSpy changed(&ana.todos, &TodoProvider::changed);
    awaitTask(ana.todos.toggle(chairs));

    // One notice for the tick shown at once and one for taking it back after the refusal.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(held(ana, QStringLiteral("Bring chairs")), chairs);
    // The refusal neither throws out of toggle nor leaves an error behind in the store.
    EXPECT_FALSE(ana.todos.error().has_value());
    // Kim's own load shows that the server did not take the tick either.
    awaitTask(kim.todos.load());
    EXPECT_FALSE(held(kim, QStringLiteral("Bring chairs")).completed);

    // A task now known to be read-only is not even sent.
    awaitTask(ana.todos.load());
    ASSERT_FALSE(held(ana, QStringLiteral("Bring chairs")).canEdit());
    // The load above has sent notices of its own, so counting starts again from zero.
    changed.clear();
    awaitTask(ana.todos.toggle(held(ana, QStringLiteral("Bring chairs"))));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(StateStore, TwoOverlappingLoadsBothFinishAndTheFirstToEndClearsLoading)
{
    create(kim, QStringLiteral("One"));
    create(kim, QStringLiteral("Two"));
    QList<bool> loadingAtNotice;
    QObject::connect(&kim.todos, &TodoProvider::changed, &kim.todos,
                     [&] { loadingAtNotice.append(kim.todos.loading()); });

    // A QCoro task starts running when it is called, so both loads are under way before the first
    // is awaited.
    QCoro::Task<> first = kim.todos.load();
    QCoro::Task<> second = kim.todos.load();
    awaitTask(first);
    awaitTask(second);

    // Each start reports true and each end false. The first to end already clears the flag while
    // the other is still running, so loading() being false does not prove that no load is left.
    EXPECT_EQ(loadingAtNotice, (QList<bool>{true, true, false, false}));
    EXPECT_FALSE(kim.todos.loading());
    EXPECT_FALSE(kim.todos.error().has_value());
    EXPECT_EQ(kim.todos.todos().size(), 2);
}

TEST_F(StateStore, RemindersAreScheduledForTomorrowAndSkippedForYesterday)
{
    const QDateTime yesterday = kNow.addDays(-1);
    const QDateTime tomorrow = kNow.addDays(1);
    create(kim, QStringLiteral("Renew passport"), 2, std::nullopt, {yesterday, tomorrow});

    awaitTask(kim.todos.load());

    const Todo passport = held(kim, QStringLiteral("Renew passport"));
    ASSERT_EQ(passport.reminders.size(), 2);
    // Picks the reminder by its time, so the test does not depend on the order in which the
    // service returns the two.
    const Reminder& late = passport.reminders[0].remindAt == tomorrow ? passport.reminders[0] : passport.reminders[1];
    const auto& scheduled = kim.scheduler.scheduled();
    // Two reminders were created, but yesterday's lies before kNow and is not handed over.
    ASSERT_EQ(scheduled.size(), 1);
    const PendingNotice notice = scheduled.first();
    // The notice id is derived from the reminder's id: a reminder with id 5 would be expected as
    // notice 11.
    EXPECT_EQ(notice.notice.id, 2 * late.id + 1);
    EXPECT_EQ(notice.at, tomorrow);
    EXPECT_EQ(notice.notice.title, QStringLiteral("Final reminder"));
    EXPECT_EQ(notice.notice.body, QStringLiteral("Renew passport"));

    // Completing the task withdraws its reminder at the next hand-off.
    awaitTask(kim.todos.toggle(passport));
    // Asks the scheduler after the toggle alone, so the withdrawal does not wait for another load.
    EXPECT_TRUE(kim.scheduler.scheduled().isEmpty());
}
