// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "list_screen_fixture.h"
#include "support/await_task.h"
#include "platform/task_cache.h"
#include "screens/todo_list_screen.h"
#include "providers/undo_queue.h"
#include "screens/todo_editor.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "theme/tones.h"
#include "ui/avatar.h"
#include "ui/button.h"
#include "ui/icon_button.h"
#include "ui/menu.h"
#include "ui/toast.h"
#include "widgets/invitation_card.h"
#include "widgets/offline_band.h"
#include "widgets/quick_add_field.h"
#include "widgets/task_detail.h"
#include "widgets/todo_list_view.h"
#include "widgets/week_grid.h"
#include "widgets/week_view.h"
#include "widgets/wide_planner.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace orvel;

namespace {

// What a proxy says while the service behind it is down: no JSON, so no answer of the service.
const QByteArray kBadGateway = "<html><body>502 Bad Gateway</body></html>";

// The list screen over the demo account with a local copy, narrow or wide.
class OfflineList : public test::ListScreenTest<::testing::TestWithParam<int>> {
protected:
    // The cache is attached before a test signs in, so the first load can already be kept in it.
    // The task list and the account share the one copy.
    void SetUp() override
    {
        ListScreenTest::SetUp();
        cache = std::make_unique<TaskCache>(dir.filePath(QStringLiteral("offline/tasks.json")));
        session->todos.setCache(cache.get());
        session->auth.setCache(cache.get());
    }

    // The session was given plain pointers to the caches, so the base class takes its things down
    // first, while the caches still exist.
    void TearDown() override
    {
        ListScreenTest::TearDown();
        restarted.reset();
        cache.reset();
    }

    // The next start of a session that loaded once and kept its lists, with the service down,
    // the "who am I" call included; the account counts as signed in from the kept copy.
    void restartWithServiceDown()
    {
        // Written out before the new cache opens the same file, or the last lists could be missing
        // from what it reads.
        cache->flush();
        session.reset();
        session = std::make_unique<FixtureSession>(nullptr, test::kListNow);
        // A second object on the same path, so that what the new session shows comes from the file
        // and not from the old object's memory.
        restarted = std::make_unique<TaskCache>(cache->path());
        session->todos.setCache(restarted.get());
        session->auth.setCache(restarted.get());
        // The new session never calls signIn(), so the tokens are put in place by hand, as if kept
        // from the last run.
        session->secrets.setValue(kAccessTokenKey, QStringLiteral("fixture-access"));
        session->secrets.setValue(kRefreshTokenKey, QStringLiteral("fixture-refresh"));
        serviceDown();
        // serviceDown() covers the lists only, so the account call needs its own failing answer.
        session->http.answer("GET", QStringLiteral("/auth/me/"), kBadGateway, 502);
        test::awaitTask(session->auth.bootstrap());
        // A failed ASSERT leaves only this helper and not the test that called it.
        ASSERT_EQ(session->auth.status(), AuthStatus::authenticated);
    }

    // The name hides the base class's version, which takes a width, so that one has to be called
    // with its class name.
    void showScreen() { ListScreenTest::showScreen(GetParam()); }

    void serviceDown()
    {
        for (const QString& path : {QStringLiteral("/todos/"), QStringLiteral("/categories/"),
                                    QStringLiteral("/calendar-events/"), QStringLiteral("/invitations/")})
            session->http.answer("GET", path, kBadGateway, 502);
    }

    // Invitations come back as an empty list. A test that needs invitation cards has to serve them
    // again after this call, and the same goes for tasks that differ from the demo ones.
    void serviceBack()
    {
        session->serveTasks(FixtureSession::demoTasks(test::kListNow));
        session->serveGroups(FixtureSession::demoGroups());
        session->serveEvents(FixtureSession::demoEvents(test::kListNow));
        session->serveInvitations("[]");
    }

    // Two failed reloads in a row.
    void goOffline()
    {
        serviceDown();
        poll();
        poll();
        ASSERT_TRUE(session->todos.offline());
    }

    // Declared before the caches, so the folder is removed only after they are gone.
    QTemporaryDir dir;
    std::unique_ptr<TaskCache> cache;
    // Null until restartWithServiceDown() makes it. From then on the session uses this one and no
    // longer the first cache.
    std::unique_ptr<TaskCache> restarted;
};

TEST_P(OfflineList, TwoFailedPollsShowTheBandAndTheNextSuccessRemovesIt)
{
    session->signIn();
    showScreen();
    // Counted before the outage, to show later that failed loads do not empty the list.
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
    // click() returns before the answer has been handled, so the busy state can still be seen
    // here. settle() then lets the retry finish.
    EXPECT_TRUE(band->isBusy());
    settle();
    EXPECT_NE(screen->offlineBand(), nullptr);
    // Read through the pointer taken before the retry, so a failed retry must keep the same band
    // and not build a new one.
    EXPECT_FALSE(band->isBusy());

    serviceBack();
    band->retryButton()->click();
    settle();
    // From here on the old band pointer must not be used, since the band has been taken away. The
    // checks ask the screen instead.
    EXPECT_EQ(screen->offlineBand(), nullptr);
    EXPECT_TRUE(screen->addButton()->isEnabled());
    EXPECT_TRUE(screen->quickAdd()->isEnabled());
}

TEST_P(OfflineList, AStartWithoutTheServiceShowsTheKeptListAndRefusesChangesWithTheReason)
{
    session->signIn();
    // A copy, because the restart destroys the session it came from.
    const QList<Todo> kept = session->todos.todos();
    ASSERT_FALSE(kept.isEmpty());
    restartWithServiceDown();
    showScreen();

    EXPECT_EQ(screen->list()->todos(), kept);
    OfflineBand* band = screen->offlineBand();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->text().startsWith(QStringLiteral("Offline · last updated ")));
    // The start has sent its own requests, and these are forgotten so that only what the user's
    // actions cause is looked at.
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

// Pixels of the open tick box's teal in the row's tick box.
int tealPixels(TodoListView* list, std::int64_t id)
{
    const QImage image = list->viewport()->grab(list->tickBoxRect(id)).toImage();
    const QColor teal = QColor::fromRgba(tone::teal);
    int found = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up and the sum has to stay below 60: 20 + 20
            // + 19 = 59 counts, 20 + 20 + 20 does not. The comparison adds 1 or 0, as + binds
            // tighter than < and < tighter than +=.
            found += std::abs(c.red() - teal.red()) + std::abs(c.green() - teal.green())
                         + std::abs(c.blue() - teal.blue())
                     < 60;
        }
    }
    return found;
}

// The entries of the row's context menu, by their value.
QHash<QString, QAction*> menuEntries(Menu* menu)
{
    // The value is used as the key because it does not change with the label. Separators are left
    // out, since they are not choices.
    QHash<QString, QAction*> entries;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            entries.insert(action->data().toString(), action);
    }
    return entries;
}

TEST_P(OfflineList, RowsShowThatChangesAreOffAndTakeThemBackWithTheNextLoad)
{
    session->signIn();
    showScreen();
    const std::int64_t open = 101;
    // These two checks guard what follows: on a task that is completed or not editable, the grey
    // box and the refused click would prove nothing.
    ASSERT_TRUE(stored(open).canEdit());
    ASSERT_FALSE(stored(open).completed);
    TodoListView* list = screen->list();
    // The count while online is the yardstick. Without it, the zero expected offline could also
    // mean that the box is never teal.
    EXPECT_GT(tealPixels(list, open), 20);

    goOffline();
    session->http.clearRequests();
    EXPECT_EQ(tealPixels(list, open), 0) << "the tick box is greyed";
    EXPECT_EQ(screen->quickAdd()->toolTip(), offlineChangesText);

    // A click on the tick box ticks nothing and says why where the pointer is.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->tickBoxRect(open).center());
    EXPECT_FALSE(stored(open).completed);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), offlineChangesText);
    QToolTip::hideText();

    // A swipe does not take the row away.
    const QPoint start(list->rowRect(open).right() - 40, list->rowRect(open).top() + 20);
    // Negative, because the swipe goes to the left, over 60 percent of the width: -240 for a
    // viewport of 400.
    const int far = -static_cast<int>(list->viewport()->width() * 0.6);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
    // Ten small moves instead of one jump, as a hand would make them. Multiplying before dividing
    // keeps the whole-number result exact to the pixel, and the last step lands on the full
    // distance.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(list->viewport(), start + QPoint(far * step / 10, 0));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start + QPoint(far, 0));
    EXPECT_TRUE(rows().contains(open));
    EXPECT_NE(notice(), QStringLiteral("Task deleted"));

    // The menu keeps its entries in place; those that change the task are off and say why.
    Menu* menu = list->showContextMenu(open, list->viewport()->mapToGlobal(list->rowRect(open).center()));
    ASSERT_NE(menu, nullptr);
    const QHash<QString, QAction*> entries = menuEntries(menu);
    ASSERT_TRUE(entries.contains(QStringLiteral("open")));
    // Opening a task only shows it, so this entry stays on while those that change the task go
    // off.
    EXPECT_TRUE(entries[QStringLiteral("open")]->isEnabled());
    for (const QString& changing : {QStringLiteral("edit"), QStringLiteral("toggle"), QStringLiteral("delete")}) {
        SCOPED_TRACE(changing.toStdString());
        ASSERT_TRUE(entries.contains(changing));
        EXPECT_FALSE(entries[changing]->isEnabled());
        EXPECT_EQ(entries[changing]->toolTip(), offlineChangesText);
    }
    // A Qt menu shows the tool tips of its entries only when this is switched on. Without it the
    // reasons would be set but never seen.
    EXPECT_TRUE(menu->toolTipsVisible());
    menu->close();
    EXPECT_TRUE(changesSent().isEmpty()) << changesSent().join(QLatin1Char('\n')).toStdString();

    // The next successful load turns changes back on.
    serviceBack();
    poll();
    ASSERT_FALSE(session->todos.offline());
    EXPECT_GT(tealPixels(list, open), 20);
    // The same click that was refused above has to work now, which shows that the list itself
    // changed its mind and not just its colours.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->tickBoxRect(open).center());
    EXPECT_TRUE(stored(open).completed);
}

TEST_P(OfflineList, ADeleteOrTickIsRefusedUpFrontWhereverItComesFrom)
{
    session->signIn();
    showScreen();
    goOffline();
    session->http.clearRequests();
    const QList<std::int64_t> before = rows();
    // A copy of the task, which the cases below share. It also serves as the unchanged state to
    // act on, since none of them may alter it.
    const Todo task = stored(102);
    ASSERT_TRUE(task.canEdit());

    // The list's keys, and the way the detail, the planners and the immersive screen take.
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Delete key", [&] { deleteByKey(task.id); }},
        {"Space key",
         [&] {
             screen->list()->setCurrentTaskId(task.id);
             QTest::keyClick(screen->list(), Qt::Key_Space);
         }},
        {"delete from a view", [&] { session->app().deleteTask(screen, task); }},
        {"tick from a view", [&] { session->app().toggleTask(screen, task); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The toast of the previous case is removed first. Otherwise notice() could find its text,
        // which is the same, and the case would pass without a refusal.
        Toast::dismissCurrent(screen);
        c.act();
        EXPECT_EQ(notice(), offlineChangesText);
        EXPECT_EQ(toastButton(), nullptr) << "nothing to undo";
        EXPECT_EQ(rows(), before) << "the row stays";
        EXPECT_FALSE(session->todos.isHeld(task.id));
        EXPECT_FALSE(stored(task.id).completed);
    }
    // A refusal comes before any undo is prepared, so neither a held task nor a waiting undo may
    // be left behind by any of the four ways.
    EXPECT_FALSE(UndoQueue::of(session->todos).pending().has_value());
    // Gives delayed work the chance to run, so that a change sent late is counted as well.
    settle();
    EXPECT_TRUE(changesSent().isEmpty()) << changesSent().join(QLatin1Char('\n')).toStdString();
}

TEST_P(OfflineList, ThePlannerNeitherMovesNorStretchesBlocksWhileOffline)
{
    session->signIn();
    showScreen();
    screen->setViewOverride(ViewChoice::week);
    settle();
    WeekGrid* grid = plannerGrid();
    ASSERT_NE(grid, nullptr);
    // The first block of a task the user may change.
    std::optional<std::pair<int, int>> found;
    // Both loops stop at the first hit through the test on found. The pair holds the day and the
    // place within that day's timed tasks, which is how blockRect() addresses a block. An entry
    // may have no task, so the pointer is tested before it is used.
    for (int day = 0; day < grid->plan().days.size() && !found; ++day) {
        const QList<PlacedTask>& timed = grid->plan().days[day].timed;
        for (int i = 0; i < timed.size() && !found; ++i) {
            if (timed[i].todo && timed[i].todo->canEdit())
                found = std::pair{day, i};
        }
    }
    ASSERT_TRUE(found.has_value());
    const auto [day, index] = *found;
    QWidget* body = grid->body();
    const auto cursorOver = [&](const QPointF& at) {
        // A move with no button down is a hover. sendEvent delivers it before returning, so the
        // cursor can be read straight after.
        QMouseEvent hover(QEvent::MouseMove, at, QPointF(body->mapToGlobal(at.toPoint())), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(body, &hover);
        return body->cursor().shape();
    };
    // Plays a whole drag: press, a move to the halfway point, a move to the end, release. The
    // release carries no pressed buttons, as Qt reports it once the only button is up.
    const auto dragBy = [&](const QPointF& from, const QPointF& by) {
        const auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, QPointF(body->mapToGlobal(at.toPoint())), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(body, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, from + by / 2, Qt::LeftButton);
        send(QEvent::MouseMove, from + by, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
    };
    // The open hand is what a movable block shows while online, so the pointing hand below is a
    // real change.
    EXPECT_EQ(cursorOver(grid->blockRect(day, index).center()), Qt::OpenHandCursor);

    goOffline();
    session->http.clearRequests();
    // Taken after going offline, as the place the block must still have once the drag is over.
    const QRectF block = grid->blockRect(day, index);
    EXPECT_TRUE(grid->changesOff());
    EXPECT_EQ(cursorOver(block.center()), Qt::PointingHandCursor);
    // Two pixels above the lower edge is where a stretch would begin, so the cursor there must not
    // offer one.
    EXPECT_EQ(cursorOver(QPointF(block.center().x(), block.bottom() - 2)), Qt::PointingHandCursor)
        << "no stretching at the edge";
    const auto detailsOpen = [&] { return window->findChildren<TaskDetail*>().size(); };
    // Counted before the drag and compared after it, so details that were open already do not
    // matter.
    const qsizetype detailsBefore = detailsOpen();
    // Two hours down the grid, far enough that a block that did move would clearly change its
    // rectangle.
    dragBy(block.center(), QPointF(0, 2 * grid->hourHeight()));
    EXPECT_FALSE(grid->isDragging());
    EXPECT_EQ(grid->blockRect(day, index), block);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), offlineChangesText);
    EXPECT_EQ(detailsOpen(), detailsBefore) << "a drag that could not move the block opens nothing";
    QToolTip::hideText();
    // The same, but from the lower edge and by one hour: a stretch and not a move. Only the lack
    // of a request is checked for this one.
    dragBy(QPointF(block.center().x(), block.bottom() - 2), QPointF(0, grid->hourHeight()));
    settle();
    EXPECT_TRUE(changesSent().isEmpty()) << changesSent().join(QLatin1Char('\n')).toStdString();

    serviceBack();
    poll();
    EXPECT_FALSE(grid->changesOff());
    // The rectangle is asked for again, because the load may have laid the day out anew.
    EXPECT_EQ(cursorOver(grid->blockRect(day, index).center()), Qt::OpenHandCursor);
}

TEST_P(OfflineList, TheEditorKeepsWhatWasTypedButItsSaveIsOffWhileOffline)
{
    session->signIn();
    showScreen();
    session->app().editTask(screen, stored(101));
    auto* editor = window->findChild<TodoEditor*>();
    ASSERT_NE(editor, nullptr);
    Button* save = nullptr;
    // The button is found by its label, so a new wording shows up at the null check below. The
    // pointer is kept through the outage, which means that the open form has to update the button
    // it already has.
    for (Button* button : editor->findChildren<Button*>()) {
        if (button->text() == QStringLiteral("Save changes"))
            save = button;
    }
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled());

    goOffline();
    session->http.clearRequests();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), offlineChangesText);
    // Ctrl+Enter, the form's other way to save, says why in the form and sends nothing.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    // error() may hold no value, so the expected text is wrapped in an optional as well, and a
    // form without a message fails.
    EXPECT_EQ(editor->error(), std::optional<QString>(offlineChangesText));
    // Comparing pointers shows that it is the very same form with its typed text, and not one
    // opened anew.
    EXPECT_EQ(window->findChild<TodoEditor*>(), editor) << "the form stays open";
    EXPECT_TRUE(changesSent().isEmpty());

    // Both the state and the tool tip have to go back, or an enabled button would still say that
    // changes are off.
    serviceBack();
    poll();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(save->toolTip().isEmpty());
}

TEST_P(OfflineList, BackOnlineTheAccountIsAskedForAgainOnce)
{
    // The last session kept an account name the service has since changed.
    session->signIn();
    const QList<Todo> kept = session->todos.todos();
    restartWithServiceDown();
    showScreen();
    ASSERT_NE(screen->offlineBand(), nullptr);
    ASSERT_TRUE(session->auth.user().has_value());
    // This name can only come from the kept copy, because the account call failed during the
    // restart.
    EXPECT_EQ(session->auth.user()->name, QStringLiteral("Alex Morgan"));

    serviceBack();
    session->serveUser(QByteArrayLiteral(R"({"id":1,"email":"alex@example.com","username":"alex",)"
                                         R"("name":"Robin Park","week_starts_on":0,"show_weekend":true})"));
    // Forgets the requests made up to now, so the count at the end covers the retry and the two
    // polls and nothing before them.
    session->http.clearRequests();
    screen->offlineBand()->retryButton()->click();
    settle();
    ASSERT_EQ(screen->offlineBand(), nullptr);
    // The account is asked for only after the lists have loaded, so its answer can arrive later
    // than settle() waits. Up to 3000 ms are allowed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->auth.user()->name == QStringLiteral("Robin Park"); }, 3000));
    // The new name has to reach the screen as well as the provider. The initials are the first two
    // letters of the name.
    EXPECT_EQ(screen->avatar()->initials(), QStringLiteral("RO"));
    // The new name must also be written to the cache the session uses since the restart, so that
    // the next offline start shows it.
    EXPECT_EQ(restarted->account()->name, QStringLiteral("Robin Park")) << "the copy is kept for this account";

    // Later loads do not ask again.
    poll();
    poll();
    // Three loads in all, the retry and two polls, but only the first of them may ask for the
    // account.
    EXPECT_EQ(session->http.requests().count(QStringLiteral("GET /auth/me/")), 1);
}

TEST_P(OfflineList, AStartFromTheCopyAsksForTheAccountOnceTheFirstLoadWorks)
{
    session->signIn();
    restartWithServiceDown();
    // The service is back before the list's first load: no band ever shows.
    serviceBack();
    // This has to be in place before the screen is shown, since the first good load sets off the
    // request for the account.
    session->serveUser(QByteArrayLiteral(R"({"id":1,"email":"alex@example.com","username":"alex",)"
                                         R"("name":"Robin Park","week_starts_on":0,"show_weekend":true})"));
    showScreen();
    EXPECT_EQ(screen->offlineBand(), nullptr);
    // The other test comes here through a retry on the band. This one shows that the request
    // depends on the first good load and not on the band going away.
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->auth.user()->name == QStringLiteral("Robin Park"); }, 3000));
}

INSTANTIATE_TEST_SUITE_P(Layouts, OfflineList, ::testing::Values(420, 1280),
                         [](const ::testing::TestParamInfo<int>& layout) {
                             // The run is named after the screen's own limit. If that limit moved
                             // so that 420 and 1280 fell on the same side, the two names would be
                             // equal, which GoogleTest refuses.
                             return layout.param < TodoListScreen::wideFrom ? "narrow" : "wide";
                         });

TEST(OfflineDetail, TheDetailsActionsAreGreyedOutAndSayWhy)
{
    // This test does not use the list screen fixture, so it publishes a palette itself before any
    // widget is made.
    PaletteContext::instance().publish(AppPalette::light(), 0.0);
    FixtureSession session(nullptr, test::kListNow);
    QTemporaryDir folder;
    TaskCache cache(folder.filePath(QStringLiteral("tasks.json")));
    session.todos.setCache(&cache);
    session.auth.setCache(&cache);
    session.signIn();
    const Todo todo = session.todos.todos().front();
    TaskDetail detail(session.app(), todo, {}, true);
    // The buttons are looked up on each call and not kept, so the checks still hold if the detail
    // replaces them when the state changes.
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

    // Failing these two reads is enough to count as offline, and the session's other answers stay
    // as they are.
    for (const QString& path : {QStringLiteral("/todos/"), QStringLiteral("/categories/")})
        session.http.answer("GET", path, kBadGateway, 502);
    // Two failures in a row are needed, as with the polls of the list screen. One alone would
    // leave the buttons on.
    session.reload();
    session.reload();
    ASSERT_TRUE(session.todos.offline());
    for (Button* button : actions()) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        EXPECT_EQ(button->toolTip(), offlineChangesText);
    }

    // Both failing answers have to be replaced before the reload, and a single good load is then
    // enough to turn the actions back on.
    session.serveTasks(FixtureSession::demoTasks(test::kListNow));
    session.serveGroups(FixtureSession::demoGroups());
    session.reload();
    for (Button* button : actions())
        EXPECT_TRUE(button->isEnabled());
}

// The demo tasks with one file on the quarterly report.
QByteArray withAFile(QByteArray tasks)
{
    // The array is this function's own copy, so the caller's data stays as it was. The file is
    // slipped in right behind the id, which only works while the demo data writes that id first
    // and without blanks. If the text is not found, the tasks come back unchanged.
    return tasks.replace(R"({"id":101,)", R"({"id":101,"attachments":[{"id":7,"name":"numbers.pdf","size_bytes":1200,)"
                                          R"("size_label":"1.2 KB","url":"/media/7/numbers.pdf"}],)");
}

TEST_P(OfflineList, RemovingAFileIsGreyedOutAndSaysWhyWhileSavingACopyStaysOn)
{
    // Served before signing in, because the sign-in already loads the tasks.
    session->serveTasks(withAFile(FixtureSession::demoTasks(test::kListNow)));
    session->signIn();
    showScreen();
    session->app().showTask(screen, stored(101));
    // Goes through the details open in the window and returns null when no button has this
    // accessible name. It is called afresh for each check, so no pointer is kept across a load
    // that may rebuild the detail.
    const auto button = [this](const QString& name) -> IconButton* {
        for (TaskDetail* detail : window->findChildren<TaskDetail*>()) {
            for (IconButton* found : detail->findChildren<IconButton*>()) {
                if (found->accessibleName() == name)
                    return found;
            }
        }
        return nullptr;
    };
    ASSERT_NE(button(QStringLiteral("Remove")), nullptr);
    ASSERT_NE(button(QStringLiteral("Save a copy")), nullptr);
    EXPECT_TRUE(button(QStringLiteral("Remove"))->isEnabled());

    serviceDown();
    poll();
    poll();
    ASSERT_TRUE(session->todos.offline());
    EXPECT_FALSE(button(QStringLiteral("Remove"))->isEnabled());
    EXPECT_EQ(button(QStringLiteral("Remove"))->toolTip(), offlineChangesText);
    // Saving a copy does not change the task, so it stays available while removing does not.
    EXPECT_TRUE(button(QStringLiteral("Save a copy"))->isEnabled());

    serviceBack();
    // serviceBack() serves the plain demo tasks. Without putting the file back before the poll,
    // the load would remove it and its buttons with it.
    session->serveTasks(withAFile(FixtureSession::demoTasks(test::kListNow)));
    poll();
    ASSERT_NE(button(QStringLiteral("Remove")), nullptr);
    EXPECT_TRUE(button(QStringLiteral("Remove"))->isEnabled());
    // Back online the tool tip is the button's own name again and no longer the reason for being
    // off.
    EXPECT_EQ(button(QStringLiteral("Remove"))->toolTip(), QStringLiteral("Remove"));
}

TEST_P(OfflineList, AttachingAndAnsweringInvitationsAreGreyedOutAndSayWhy)
{
    // Served before signing in, so that the first load brings the invitations and the cards exist.
    session->serveInvitations(FixtureSession::demoInvitations());
    session->signIn();
    showScreen();
    session->app().showTask(screen, stored(101));
    const auto attach = [this]() -> Button* {
        for (TaskDetail* detail : window->findChildren<TaskDetail*>()) {
            for (Button* button : detail->findChildren<Button*>()) {
                if (button->text() == QStringLiteral("Attach a file"))
                    return button;
            }
        }
        return nullptr;
    };
    const auto answers = [this] {
        QList<Button*> found;
        // Accept and decline are added for each card, so a card with only one of them switched off
        // fails the checks.
        for (InvitationCard* card : screen->invitationCards())
            found << card->acceptButton() << card->declineButton();
        return found;
    };
    ASSERT_NE(attach(), nullptr);
    ASSERT_FALSE(answers().isEmpty());

    serviceDown();
    // serviceDown() makes this read fail too. It is answered again so that the cards stay on the
    // screen, and the failing task reads alone take the list offline.
    session->http.answer("GET", QStringLiteral("/invitations/"), FixtureSession::demoInvitations());
    poll();
    poll();
    ASSERT_TRUE(session->todos.offline());
    // Gathered as plain widgets, so that one loop can check the attach button and the answers in
    // the same way.
    QList<QWidget*> greyed{attach()};
    for (Button* button : answers())
        greyed << button;
    for (QWidget* control : greyed) {
        EXPECT_FALSE(control->isEnabled());
        EXPECT_EQ(control->toolTip(), offlineChangesText);
    }

    serviceBack();
    // serviceBack() has just set an empty list, which would take the cards away with the next
    // poll.
    session->serveInvitations(FixtureSession::demoInvitations());
    poll();
    EXPECT_TRUE(attach()->isEnabled());
    for (Button* button : answers())
        EXPECT_TRUE(button->isEnabled());
}

} // namespace
