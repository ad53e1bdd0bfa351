// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "support/await_task.h"
#include "platform/task_cache.h"
#include "screens/page_stack.h"
#include "screens/todo_list_screen.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "ui/button.h"
#include "ui/toast.h"
#include "widgets/offline_band.h"
#include "widgets/quick_add_field.h"
#include "widgets/task_detail.h"
#include "widgets/todo_list_view.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace orvel;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));
// What a proxy says while the service behind it is down: no JSON, so no answer of the service.
const QByteArray kBadGateway = "<html><body>502 Bad Gateway</body></html>";

// The list screen over the demo account, narrow or wide, with the reload clock in the test's hand.
class OfflineList : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        PaletteContext::instance().publish(AppPalette::light(), 0.0);
        motion::setEnabled(false);
        session = std::make_unique<FixtureSession>(nullptr, kNow);
        cache = std::make_unique<TaskCache>(dir.filePath(QStringLiteral("offline/tasks.json")));
        session->todos.setCache(cache.get());
        session->auth.setCache(cache.get());
    }

    void TearDown() override
    {
        window.reset();
        session.reset();
        motion::setEnabled(true);
    }

    void showScreen()
    {
        screen = new TodoListScreen(session->app());
        screen->setPollClock(std::make_unique<ManualPollClock>());
        screen->setNow([] { return kNow; });
        screen->setViewOverride(ViewChoice::list);
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new PageStack(screen));
        window->resize(GetParam(), 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }

    void serviceDown()
    {
        for (const QString& path : {QStringLiteral("/todos/"), QStringLiteral("/categories/"),
                                    QStringLiteral("/calendar-events/"), QStringLiteral("/invitations/")})
            session->http.answer("GET", path, kBadGateway, 502);
    }

    void serviceBack()
    {
        session->serveTasks(FixtureSession::demoTasks(kNow));
        session->serveGroups(FixtureSession::demoGroups());
        session->serveEvents(FixtureSession::demoEvents(kNow));
        session->serveInvitations("[]");
    }

    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !session->todos.loading(); }, 5000));
        QTest::qWait(1);
    }

    void poll()
    {
        static_cast<ManualPollClock*>(screen->pollClock())->tick();
        settle();
    }

    QStringList changesSent() const
    {
        QStringList changes;
        for (const QString& request : session->http.requests()) {
            if (!request.startsWith(QLatin1String("GET ")))
                changes << request;
        }
        return changes;
    }

    QTemporaryDir dir;
    std::unique_ptr<FixtureSession> session;
    std::unique_ptr<TaskCache> cache;
    std::unique_ptr<QMainWindow> window;
    TodoListScreen* screen = nullptr;
};

TEST_P(OfflineList, TwoFailedPollsShowTheBandAndTheNextSuccessRemovesIt)
{
    session->signIn();
    showScreen();
    const int shown = int(screen->list()->todos().size());
    ASSERT_GT(shown, 0);
    EXPECT_EQ(screen->offlineBand(), nullptr);

    serviceDown();
    poll();
    EXPECT_EQ(screen->offlineBand(), nullptr) << "one failed poll is no reason to go offline";
    poll();
    OfflineBand* band = screen->offlineBand();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->text().startsWith(QStringLiteral("Offline · last updated ")));
    EXPECT_EQ(screen->list()->todos().size(), shown) << "the loaded list stays";
    ASSERT_NE(screen->addButton(), nullptr);
    EXPECT_FALSE(screen->addButton()->isEnabled());
    EXPECT_EQ(screen->addButton()->toolTip(), offlineChangesText);
    EXPECT_FALSE(screen->quickAdd()->isEnabled());

    // Retry while still down keeps the band; once the service is back it goes.
    band->retryButton()->click();
    EXPECT_TRUE(band->isBusy());
    settle();
    EXPECT_NE(screen->offlineBand(), nullptr);
    EXPECT_FALSE(band->isBusy());

    serviceBack();
    band->retryButton()->click();
    settle();
    EXPECT_EQ(screen->offlineBand(), nullptr);
    EXPECT_TRUE(screen->addButton()->isEnabled());
    EXPECT_TRUE(screen->quickAdd()->isEnabled());
}

TEST_P(OfflineList, AStartWithoutTheServiceShowsTheKeptListAndRefusesChangesWithTheReason)
{
    // A session that loaded once and kept its lists.
    session->signIn();
    cache->flush();
    const QList<Todo> kept = session->todos.todos();
    ASSERT_FALSE(kept.isEmpty());

    // The next start, with the service down.
    session.reset();
    session = std::make_unique<FixtureSession>(nullptr, kNow);
    TaskCache restarted(cache->path());
    session->todos.setCache(&restarted);
    session->auth.setCache(&restarted);
    session->secrets.setValue(kAccessTokenKey, QStringLiteral("fixture-access"));
    session->secrets.setValue(kRefreshTokenKey, QStringLiteral("fixture-refresh"));
    serviceDown();
    session->http.answer("GET", QStringLiteral("/auth/me/"), kBadGateway, 502);
    test::awaitTask(session->auth.bootstrap());
    ASSERT_EQ(session->auth.status(), AuthStatus::authenticated);
    showScreen();

    EXPECT_EQ(screen->list()->todos(), kept);
    OfflineBand* band = screen->offlineBand();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->text().startsWith(QStringLiteral("Offline · last updated ")));
    session->http.clearRequests();

    // Delete on a row and a click on its tick box say why and send nothing.
    const auto editable = std::find_if(kept.cbegin(), kept.cend(), [](const Todo& todo) { return todo.canEdit(); });
    ASSERT_NE(editable, kept.cend());
    const Todo first = *editable;
    screen->list()->setFocus();
    screen->list()->setCurrentTaskId(first.id);
    QTest::keyClick(screen->list(), Qt::Key_Delete);
    Toast* toast = Toast::current(screen);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), offlineChangesText);
    QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, screen->list()->tickBoxRect(first.id).center());
    EXPECT_EQ(screen->list()->todos(), kept);
    EXPECT_TRUE(changesSent().isEmpty()) << changesSent().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, OfflineList, ::testing::Values(420, 1280),
                         [](const ::testing::TestParamInfo<int>& layout) {
                             return layout.param < TodoListScreen::wideFrom ? "narrow" : "wide";
                         });

TEST(OfflineDetail, TheDetailsActionsAreGreyedOutAndSayWhy)
{
    PaletteContext::instance().publish(AppPalette::light(), 0.0);
    FixtureSession session(nullptr, kNow);
    QTemporaryDir folder;
    TaskCache cache(folder.filePath(QStringLiteral("tasks.json")));
    session.todos.setCache(&cache);
    session.auth.setCache(&cache);
    session.signIn();
    const Todo todo = session.todos.todos().front();
    TaskDetail detail(session.app(), todo, {}, true);
    const auto actions = [&detail] {
        QList<Button*> found;
        for (Button* button : detail.findChildren<Button*>()) {
            if (button->text() == QStringLiteral("Edit") || button->text() == QStringLiteral("Delete"))
                found << button;
        }
        return found;
    };
    ASSERT_EQ(actions().size(), 2);
    for (Button* button : actions())
        EXPECT_TRUE(button->isEnabled());

    for (const QString& path : {QStringLiteral("/todos/"), QStringLiteral("/categories/")})
        session.http.answer("GET", path, kBadGateway, 502);
    session.reload();
    session.reload();
    ASSERT_TRUE(session.todos.offline());
    for (Button* button : actions()) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        EXPECT_EQ(button->toolTip(), offlineChangesText);
    }

    session.serveTasks(FixtureSession::demoTasks(kNow));
    session.serveGroups(FixtureSession::demoGroups());
    session.reload();
    for (Button* button : actions())
        EXPECT_TRUE(button->isEnabled());
}

} // namespace
