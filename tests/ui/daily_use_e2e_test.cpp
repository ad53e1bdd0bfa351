// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Everyday journeys on the task list against a real orvel-server behind a proxy that can cut
// the line: each drives the real gesture or key and reads the service's state afterwards.
#include "platform/task_cache.h"
#include "providers/undo_queue.h"
#include "screens/navigation.h"
#include "screens/page_stack.h"
#include "screens/share_screen.h"
#include "screens/todo_editor.h"
#include "screens/todo_list_screen.h"
#include "services/error_text.h"
#include "services/share_service.h"
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "ui/button.h"
#include "ui/empty_state.h"
#include "ui/text_field.h"
#include "ui/toast.h"
#include "widgets/group_tree.h"
#include "widgets/offline_band.h"
#include "widgets/quick_add_field.h"
#include "widgets/session_band.h"
#include "widgets/side_panel.h"
#include "widgets/task_detail.h"
#include "widgets/todo_list_model.h"
#include "widgets/todo_list_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

const QString kPassword = QStringLiteral("correct horse battery");
constexpr int kWide = 1280;
constexpr int kNarrow = 420;

// Each test prepares data through the service, opens the screen on a window of a chosen width,
// acts with mouse or keyboard, and then compares what the screen says with what the service holds.
// The client knows the proxy's address and not the server's, so a test can cut the line or count
// requests without touching either end.
class DailyUse : public ::testing::Test {
protected:
    // A server that isn't available skips the test, while one that is there but doesn't start
    // fails it. Animations are switched off so that the checks needn't wait for them.
    void SetUp() override
    {
        PaletteContext::instance().publish(AppPalette::light(), 0.0);
        motion::setEnabled(false);
        if (!server.available())
            GTEST_SKIP() << server.error().toStdString();
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        proxy = std::make_unique<FaultProxy>(server.baseUrl());
        cache = std::make_unique<TaskCache>(dir.filePath(QStringLiteral("tasks.json")));
        ada = std::make_unique<AppState>(proxy->baseUrl(), QDateTime::currentDateTime());
        // Both parts of the client share one cache through a plain pointer, so the cache has to
        // outlive them.
        ada->auth.setCache(cache.get());
        ada->todos.setCache(cache.get());
        awaitTask(ada->auth.registerUser(QStringLiteral("ada@example.com"), QStringLiteral("ada"),
                                         QStringLiteral("Ada Lovelace"), kPassword));
    }

    // The window goes first, because its screen uses the client and its stores. The motion setting
    // is global to the process, so it is put back for the tests that follow.
    void TearDown() override
    {
        window.reset();
        motion::setEnabled(true);
    }

    // Goes straight to the service and past the client's own list, so an open screen doesn't know
    // of the task until its next load. The tests therefore create their tasks before open.
    Todo create(const QString& title, std::optional<std::int64_t> group = std::nullopt)
    {
        NewTodo todo;
        todo.title = title;
        todo.categoryId = group;
        return awaitTask(TodoService(ada->api).createTodo(todo));
    }

    Category group(const QString& name)
    {
        return awaitTask(TodoService(ada->api).createCategory(QStringLiteral("#3b82f6"), name, std::nullopt));
    }

    // Builds a fresh screen in a fresh window and points `screen` at it. A pointer taken from an
    // earlier window is stale after this.
    void open(int width)
    {
        screen = new TodoListScreen(makeAppContext(&ada->auth, &ada->todos, nullptr, &ada->api));
        // With a clock turned by hand, no poll happens behind the test's back; one that wants a
        // poll calls tick.
        screen->setPollClock(std::make_unique<ManualPollClock>());
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new PageStack(screen));
        window->resize(width, 800);
        window->show();
        window->activateWindow();
        // Focus and key presses need an active window. A failure here returns from this helper
        // alone, so the test would go on without having settled.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }

    // The end of one load can start another, so a single wait isn't enough. Each round first gives
    // queued work 5 ms to begin and then waits for loading and polling to end. A timeout is
    // deliberately ignored: the checks that follow report what is wrong.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QTest::qWait(5);
            static_cast<void>(QTest::qWaitFor([&] { return !ada->todos.loading() && !ada->todos.polling(); }, 10000));
        }
    }

    void selectGroup(std::int64_t id)
    {
        awaitTask(ada->todos.setCategoryFilter(id));
        settle();
    }

    // What the service holds for Ada now, read afresh.
    QList<Todo> onServer()
    {
        // Uses the client's own connection, so it goes through the proxy and needs valid tokens. A
        // test that has cut the line must restore it before calling this.
        return awaitTask(TodoService(ada->api).fetchTodos());
    }

    // An empty result means the service no longer lists the task. Callers that use value() on it
    // then get an exception instead of a comparison.
    std::optional<Todo> onServer(std::int64_t id)
    {
        for (const Todo& todo : onServer()) {
            if (todo.id == id)
                return todo;
        }
        return std::nullopt;
    }

    // Gives an empty string when no toast is showing, so tests can compare or wait without a null
    // check.
    [[nodiscard]] QString notice() const
    {
        Toast* shown = Toast::current(screen);
        return shown ? shown->text() : QString();
    }

    // A press on the row, moves in steps to the global point to, and a release there.
    void carry(std::int64_t id, QPoint to, const std::function<void()>& midway = {})
    {
        QWidget* viewport = screen->list()->viewport();
        const QRect row = screen->list()->rowRect(id);
        // The press lands in the middle of the row, away from its edges.
        const QPoint from(row.center().x(), row.center().y());
        const QPoint end = viewport->mapFromGlobal(to);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 12; ++step) {
            // Twelve even steps make the gesture a gradual drag. With 240 pixels to go each step
            // covers 20, and the last one lands on the end point itself.
            const QPoint at = from + (end - from) * step / 12;
            // A move has no button that caused it, but reports the left one as still held; that is
            // what marks it as part of a drag.
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            // Sent straight to the viewport even when the point lies outside it, as happens when
            // the widget that was pressed keeps the mouse.
            QApplication::sendEvent(viewport, &move);
        }
        // Runs while the button is still down, the one moment at which a drop highlight can be
        // seen.
        if (midway)
            midway();
        QMouseEvent release(QEvent::MouseButtonRelease, end, viewport->mapToGlobal(end), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }

    // A group with no row in the tree gives the point (0, 0), so the drag ends away from the
    // groups and the test's checks fail instead of crashing.
    QPoint groupRowCentre(std::int64_t id)
    {
        QWidget* row = screen->sidePanel()->tree()->rowFor(id);
        return row ? row->mapToGlobal(row->rect().center()) : QPoint();
    }

    // Members are destroyed from the last to the first: window, client, cache, directory, proxy
    // and then server. Each one uses something declared above it, so this order must be kept.
    ServerFixture server{{QStringLiteral("--refresh-grace"), QStringLiteral("0")}};
    std::unique_ptr<FaultProxy> proxy;
    QTemporaryDir dir;
    std::unique_ptr<TaskCache> cache;
    std::unique_ptr<AppState> ada;
    std::unique_ptr<QMainWindow> window;
    TodoListScreen* screen = nullptr;
};

TEST_F(DailyUse, AWideRowDroppedOnAGroupMovesThereAndUndoBringsItBack)
{
    const Category work = group(QStringLiteral("Work"));
    const Todo plan = create(QStringLiteral("Plan the offsite"));
    open(kWide);
    ASSERT_TRUE(screen->isWide());

    std::optional<std::int64_t> highlighted;
    // The highlight is read in the middle of the drag, because the release clears it, as the check
    // after next confirms.
    carry(plan.id, groupRowCentre(work.id), [&] { highlighted = screen->sidePanel()->tree()->dropTarget(); });
    EXPECT_EQ(highlighted, std::optional<std::int64_t>(work.id));
    EXPECT_EQ(screen->sidePanel()->tree()->dropTarget(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice() == QStringLiteral("Moved to Work"); }, 10000)) << notice().toStdString();
    EXPECT_EQ(onServer(plan.id).value().category, std::optional<std::int64_t>(work.id));

    Button* undo = Toast::current(screen)->findChild<Button*>();
    ASSERT_NE(undo, nullptr);
    QTest::mouseClick(undo, Qt::LeftButton);
    // The undo goes out as a request of its own, so the service is asked again until the group is
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !onServer(plan.id).value().category.has_value(); }, 10000));
}

TEST_F(DailyUse, AWideRowDraggedAnywhereElseSpringsBackAndNothingIsDeleted)
{
    const Todo plan = create(QStringLiteral("Plan the offsite"));
    open(kWide);
    // Drops what loading the screen sent, so the check at the end sees only the traffic of the two
    // drags.
    proxy->clearRequests();
    const QRect row = screen->list()->rowRect(plan.id);
    QWidget* viewport = screen->list()->viewport();
    // Far toward the leading edge (where a swipe would delete), and far the other way.
    for (const QPoint to : {viewport->mapToGlobal(QPoint(row.left() - 200, row.center().y())),
                            viewport->mapToGlobal(QPoint(row.right() + 300, row.center().y()))}) {
        carry(plan.id, to);
        settle();
        EXPECT_NE(notice(), QStringLiteral("Task deleted"));
        // A delete first waits in the undo queue, so looking at the service alone would miss one
        // that hadn't gone out yet.
        EXPECT_FALSE(UndoQueue::of(ada->todos).pending().has_value());
    }
    // Sends a waiting delete now, if there were one, so that it couldn't escape the checks below
    // by being late.
    UndoQueue::of(ada->todos).commit();
    settle();
    ASSERT_TRUE(onServer(plan.id).has_value());
    EXPECT_FALSE(onServer(plan.id)->category.has_value());
    // Reads are expected; a request with another method would mean that a drag had changed
    // something.
    for (const ProxiedRequest& request : proxy->requests())
        EXPECT_EQ(request.method, "GET") << request.target.toStdString();
}

TEST_F(DailyUse, NewTasksStartInTheSelectedGroupFromQuickAddAndNewTask)
{
    const Category work = group(QStringLiteral("Work"));
    open(kWide);
    selectGroup(work.id);

    screen->focusQuickAdd();
    QTest::keyClicks(screen->quickAdd()->editor(), QStringLiteral("Send the agenda"));
    QTest::keyClick(screen->quickAdd()->editor(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice() == QStringLiteral("Added to Work"); }, 10000)) << notice().toStdString();

    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    TodoEditor* editor = nullptr;
    // The editor turns up some time after the click, so the search is repeated and its result kept
    // for the lines below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = window->findChild<TodoEditor*>()) != nullptr; }, 3000));
    QTest::keyClicks(editor->titleField()->editor(), QStringLiteral("Book the room"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Waits on the service and not on the screen, so both tasks are stored before their groups are
    // compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return onServer().size() == 2; }, 10000));

    for (const Todo& todo : onServer())
        EXPECT_EQ(todo.category, std::optional<std::int64_t>(work.id)) << todo.title.toStdString();
}

TEST_F(DailyUse, EnterInQuickAddOpensNothingAndSelectsTheNewRow)
{
    const Todo earlier = create(QStringLiteral("Water the plants"));
    open(kNarrow);
    // Makes another row current first, so the check at the end proves that the selection moved to
    // the new task.
    screen->list()->setCurrentTaskId(earlier.id);
    // The screen may already hold a detail page, so the test compares counts instead of expecting
    // none.
    const int pagesBefore = int(window->findChildren<TaskDetail*>().size());

    screen->focusQuickAdd();
    QTest::keyClicks(screen->quickAdd()->editor(), QStringLiteral("Buy milk"));
    QTest::keyClick(screen->quickAdd()->editor(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice() == QStringLiteral("Added"); }, 10000)) << notice().toStdString();
    settle();

    EXPECT_EQ(window->findChildren<TaskDetail*>().size(), pagesBefore);
    EXPECT_EQ(window->findChildren<TodoEditor*>().size(), 0);
    const QList<Todo> stored = onServer();
    ASSERT_EQ(stored.size(), 2);
    // No order is assumed of the service's list: of the two tasks, the new one is the one that
    // isn't the earlier one.
    const Todo made = stored.front().id == earlier.id ? stored.back() : stored.front();
    EXPECT_EQ(made.title, QStringLiteral("Buy milk"));
    EXPECT_EQ(screen->list()->currentTaskId(), std::optional<std::int64_t>(made.id));
}

TEST_F(DailyUse, StartingOfflineWithoutACopyKeepsTheTokensAndTryAgainLoadsOnceBack)
{
    create(QStringLiteral("Water the plants"));
    // The tokens live in the client that is about to be destroyed, so they are copied out first.
    const QString access = ada->secrets.value(kAccessTokenKey).value_or(QString());
    const QString refresh = ada->secrets.value(kRefreshTokenKey).value_or(QString());
    // The old client goes before the cache is cleared, so it can't write its list back into the
    // empty copy.
    ada.reset();
    cache->clear();

    // The line is cut before the new client exists, so its very first request already fails.
    proxy->setRefusing(true);
    ada = std::make_unique<AppState>(proxy->baseUrl(), QDateTime::currentDateTime());
    ada->storeTokens(access, refresh);
    ada->auth.setCache(cache.get());
    ada->todos.setCache(cache.get());
    awaitTask(ada->auth.bootstrap());
    EXPECT_EQ(ada->auth.status(), AuthStatus::authenticated);
    // Failing to reach the service is no proof that the session is over, so the refresh token must
    // still be there, both after the start and after the screen has tried to load.
    EXPECT_EQ(ada->secrets.value(kRefreshTokenKey), std::optional<QString>(refresh));

    open(kNarrow);
    ASSERT_NE(screen->offlineBand(), nullptr);
    ASSERT_NE(screen->emptyState(), nullptr);
    EXPECT_EQ(screen->emptyState()->title(), QStringLiteral("Could not load"));
    EXPECT_EQ(ada->secrets.value(kRefreshTokenKey), std::optional<QString>(refresh));

    proxy->setRefusing(false);
    QTest::mouseClick(screen->emptyState()->actionButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(screen->offlineBand(), nullptr);
    EXPECT_EQ(screen->list()->todos().size(), 1);
    // The start had no way to fetch the user, so that arrives separately once the line is back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ada->auth.user().has_value(); }, 10000));
    EXPECT_EQ(ada->auth.user()->username, QStringLiteral("ada"));
}

TEST_F(DailyUse, TheKeptCopyHoldsWhatWasAddedAndDeletedInsideAGroup)
{
    const Category work = group(QStringLiteral("Work"));
    const Todo home = create(QStringLiteral("Water the plants"));
    const Todo old = create(QStringLiteral("Old report"), work.id);
    open(kWide);
    selectGroup(work.id);

    screen->focusQuickAdd();
    QTest::keyClicks(screen->quickAdd()->editor(), QStringLiteral("New report"));
    QTest::keyClick(screen->quickAdd()->editor(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice().startsWith(QStringLiteral("Added")); }, 10000));
    screen->list()->setFocus();
    screen->list()->setCurrentTaskId(old.id);
    QTest::keyClick(screen->list(), Qt::Key_Delete);
    // Waits until the delete has really been sent, instead of leaving it in the queue for an undo.
    awaitTask(UndoQueue::of(ada->todos).flush());
    settle();

    cache->flush();
    // A second cache on the same path reads what is on disk, not what the first one holds in
    // memory; hence the flush before it.
    const std::optional<CachedTasks> kept = TaskCache(cache->path()).stored();
    ASSERT_TRUE(kept.has_value());
    QStringList titles;
    for (const Todo& todo : kept->todos)
        titles << todo.title;
    titles.sort();
    // The plants task is outside the selected group and still belongs in the copy: the filter
    // narrows what is shown, not what is kept. Sorting makes the comparison independent of the
    // stored order.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("New report"), home.title}));
}

TEST_F(DailyUse, ATickOrDeleteThatCannotGoOutSaysSoAndBringsTheBandAtOnce)
{
    const Todo tick = create(QStringLiteral("Water the plants"));
    const Todo gone = create(QStringLiteral("Old report"));
    open(kNarrow);
    ASSERT_EQ(screen->offlineBand(), nullptr);
    proxy->setRefusing(true);

    const QRect box = screen->list()->tickBoxRect(tick.id);
    QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice() == networkFailureText; }, 10000)) << notice().toStdString();
    EXPECT_NE(screen->offlineBand(), nullptr);
    // The read on the next line uses the same proxy, so the line has to be open again.
    proxy->setRefusing(false);
    EXPECT_FALSE(onServer(tick.id).value().completed);

    // The band goes with the next load; a delete then meets a fresh outage.
    awaitTask(ada->todos.load());
    settle();
    ASSERT_EQ(screen->offlineBand(), nullptr);
    proxy->setRefusing(true);
    screen->list()->setFocus();
    screen->list()->setCurrentTaskId(gone.id);
    QTest::keyClick(screen->list(), Qt::Key_Delete);
    // Sends the delete without waiting for the time in which it could be undone.
    UndoQueue::of(ada->todos).commit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice() == networkFailureText; }, 10000)) << notice().toStdString();
    EXPECT_NE(screen->offlineBand(), nullptr);
    proxy->setRefusing(false);
    EXPECT_TRUE(onServer(gone.id).has_value());
}

TEST_F(DailyUse, ARefusedRenewalShowsTheExpiredBandKeepsTheListAndLogInKeepsTheCopy)
{
    const Todo plan = create(QStringLiteral("Plan the offsite"));
    open(kWide);
    ASSERT_EQ(screen->sessionBand(), nullptr);
    // The service no longer knows either token: the session is over there.
    awaitTask(ada->api.saveTokens(QStringLiteral("not-a-token"), QStringLiteral("not-a-refresh-token")));

    // The cast is valid because open installed this kind of clock. The tick starts one poll, which
    // brings the refused tokens to light.
    static_cast<ManualPollClock*>(screen->pollClock())->tick();
    settle();
    ASSERT_NE(screen->sessionBand(), nullptr);
    EXPECT_EQ(screen->sessionBand()->text(), QStringLiteral("Your session expired. Please log in again."));
    EXPECT_EQ(ada->todos.error(), std::optional<QString>(QStringLiteral("Your session expired. Please log in again.")));
    // A session that is over and a service out of reach are told apart: this case must not show
    // the offline band as well.
    EXPECT_EQ(screen->offlineBand(), nullptr);
    // The rows stay readable while changes are switched off.
    EXPECT_TRUE(screen->list()->todoModel()->indexOfTask(plan.id).isValid());
    EXPECT_TRUE(screen->list()->changesOff());

    // A change is refused with the same words, and nothing goes out.
    proxy->clearRequests();
    screen->list()->setFocus();
    screen->list()->setCurrentTaskId(plan.id);
    QTest::keyClick(screen->list(), Qt::Key_Space);
    // Checked right after the key, so the refusal comes from the client itself and not from a
    // reply.
    EXPECT_EQ(notice(), QStringLiteral("Your session expired. Please log in again."));
    EXPECT_EQ(proxy->count({}, QStringLiteral(".*")), 0);

    // Writes the copy out first, so the last check is about whether logging in again keeps it and
    // not about when it was saved.
    cache->flush();
    QTest::mouseClick(screen->sessionBand()->loginButton(), Qt::LeftButton);
    EXPECT_EQ(ada->auth.status(), AuthStatus::unauthenticated);
    EXPECT_TRUE(TaskCache(cache->path()).stored().has_value());
}

// Each way of pressing Share: a click, the keyboard, and the accessibility action.
enum class Press { click, key, accessible };

// A null check that fails in the accessible case ends this function alone; the caller then fails
// at its wait for the sharing page.
void press(QAbstractButton* button, Press how)
{
    switch (how) {
    case Press::click:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case Press::key:
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        break;
    case Press::accessible: {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->actionInterface(), nullptr);
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        break;
    }
    }
}

// Accepts either the visible text or the accessible name, as a button may carry just one of them.
// Hidden buttons are passed over, and the result is null when none matches.
QAbstractButton* shareIn(QWidget* where)
{
    for (auto* button : where->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && (button->text() == QStringLiteral("Share") || button->accessibleName() == QStringLiteral("Share this task")))
            return button;
    }
    return nullptr;
}

TEST_F(DailyUse, EveryShareButtonOpensTheSharingPageAndAnInvitationReachesTheService)
{
    const Todo plan = create(QStringLiteral("Plan the offsite"));
    struct Case {
        const char* name;
        int width;
        bool editor;
        Press how;
    };
    const Case cases[] = {
        {"docked detail, click", kWide, false, Press::click},
        {"docked detail, key", kWide, false, Press::key},
        {"detail sheet, accessibility", kNarrow, false, Press::accessible},
        {"editor wide, key", kWide, true, Press::key},
        {"editor narrow, accessibility", kNarrow, true, Press::accessible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the previous round's window first, so that searches and focus can't land on its
        // widgets.
        window.reset();
        open(c.width);
        auto* stack = qobject_cast<PageStack*>(window->centralWidget());
        ASSERT_NE(stack, nullptr);
        if (c.editor) {
            // Opens the editor directly; the other cases reach the detail through Return on the
            // current row.
            makeAppContext(&ada->auth, &ada->todos, nullptr, &ada->api).editTask(screen, plan);
        } else {
            screen->list()->setFocus();
            screen->list()->setCurrentTaskId(plan.id);
            QTest::keyClick(screen->list(), Qt::Key_Return);
        }
        QWidget* holder = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Searched again on each try, since the page is created and shown after the key or
                // call returns. Waiting for a visible Share button means the press below never
                // gets a null pointer.
                holder = c.editor ? static_cast<QWidget*>(window->findChild<TodoEditor*>())
                                  : static_cast<QWidget*>(window->findChild<TaskDetail*>());
                return holder && holder->isVisible() && shareIn(holder);
            },
            3000));
        press(shareIn(holder), c.how);
        ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ShareScreen*>(stack->top()) != nullptr; }, 3000));
    }

    // The last page opened shares the task with a person at the service.
    auto* page = qobject_cast<ShareScreen*>(qobject_cast<PageStack*>(window->centralWidget())->top());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->loading(); }, 10000));
    auto* field = page->findChild<TextField*>(QStringLiteral("inviteField"));
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field->editor(), QStringLiteral("lee@example.com"));
    auto* invite = page->findChild<Button*>(QStringLiteral("inviteButton"));
    ASSERT_NE(invite, nullptr);
    // The loaded page lays its cards out on the next pass of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::widgetAt(invite->mapToGlobal(invite->rect().center())) == invite; }, 3000));
    QTest::mouseClick(invite, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice().isEmpty(); }, 10000));
    EXPECT_EQ(notice(), QStringLiteral("Shared with lee@example.com.")) << notice().toStdString();
    // Confirms at the service what the notice claims, so the test doesn't rest on the screen's
    // word alone.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !awaitTask(ShareService(ada->api).fetch(std::nullopt, plan.id)).shares.isEmpty(); }, 10000));
    EXPECT_EQ(awaitTask(ShareService(ada->api).fetch(std::nullopt, plan.id)).shares.front().email,
              QStringLiteral("lee@example.com"));
}

} // namespace
