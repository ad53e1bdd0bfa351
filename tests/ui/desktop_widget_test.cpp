// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_shared_store.h"
#include "widget_app/desktop_widget.h"
#include "widget_app/widget_gallery.h"
#include "widget_app/widget_window.h"
#include "widget_app/x11_workspaces.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace orvel;

namespace {

// The widget face over a store holding the fixture feed, shown at its usual size.
struct WidgetRig {
    // The feed goes into the store before the view loads it, and the view gets its size before it
    // is shown, so every rect a test asks for belongs to a laid-out widget with items in it.
    WidgetRig()
    {
        writeWidgetFeed(store, widgetFixtureTodos());
        view.resize(view.sizeHint());
        // Both callbacks capture this, so a rig has to stay where it was built; the tests keep it
        // as a local variable and never copy it.
        view.onToggle = [this](std::int64_t id) { toggled = id; };
        view.onOpen = [this](std::int64_t id) { opened = id; };
        view.show();
        view.reload();
    }
    // Members are built in this order and destroyed in reverse, so the store exists before the
    // view is made from it and is still there when the view goes away.
    MemorySharedStore store;
    DesktopWidgetView view{store};
    // Empty means the callback has not run, which keeps "nothing was sent" apart from any id, even
    // -1.
    std::optional<std::int64_t> toggled;
    std::optional<std::int64_t> opened;

    // The row of the current page whose title is title, or -1.
    int rowOf(const QString& title) const
    {
        // Searches only the page on show, so the index fits circleRect() and rowRect() just as
        // long as that page stays.
        const auto& items = view.feed().pages.at(view.page()).items;
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).title == title)
                return i;
        }
        return -1;
    }
};

TEST(DesktopWidget, ReadsThePagesOfTheFeed)
{
    WidgetRig rig;
    const WidgetFeed& feed = rig.view.feed();
    // Stops the test here when pages are lacking, before the indexing below could run past the
    // end.
    ASSERT_GE(feed.pages.size(), 2);
    EXPECT_EQ(feed.pages[0].name, QStringLiteral("All"));
    EXPECT_EQ(feed.pages[0].items.size(), 4);
    EXPECT_EQ(feed.pages[0].items[0].title, QStringLiteral("Write the quarterly report"));
    EXPECT_EQ(feed.pages[0].items[0].priority, 3);
    EXPECT_EQ(feed.pages[0].items[0].subtitle, QStringLiteral("Overdue"));
    EXPECT_EQ(feed.pages[1].name, QStringLiteral("Work"));
}

TEST(DesktopWidget, PagingWrapsRoundBothWays)
{
    WidgetRig rig;
    const int count = int(rig.view.feed().pages.size());
    ASSERT_GE(count, 2);
    // Starts from page 0, so one step back must land on the last page and one step forward on the
    // first again: with 3 pages, 0, 2, 0.
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, rig.view.previousArrowRect().center());
    EXPECT_EQ(rig.view.page(), count - 1);
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, rig.view.nextArrowRect().center());
    EXPECT_EQ(rig.view.page(), 0);
    // As many presses as there are pages make one full round, so the result is page 0 for any
    // count: with 3 pages, 1, 2, 0.
    for (int i = 0; i < count; ++i)
        QTest::keyClick(&rig.view, Qt::Key_Right);
    EXPECT_EQ(rig.view.page(), 0);
}

TEST(DesktopWidget, TheCircleTogglesAndTheRowOpensButAReadOnlySlotDoesNothing)
{
    WidgetRig rig;
    const int editable = rig.rowOf(QStringLiteral("Book the dentist"));
    const int readOnly = rig.rowOf(QStringLiteral("Review the pull request"));
    ASSERT_GE(editable, 0);
    ASSERT_GE(readOnly, 0);
    // The id -1 is what marks a slot as read-only. Checking it first makes a changed fixture fail
    // here, since the checks below expect that nothing happens.
    ASSERT_EQ(rig.view.feed().pages[0].items[readOnly].id, -1);

    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, rig.view.circleRect(readOnly).center());
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, rig.view.rowRect(readOnly).center());
    EXPECT_EQ(rig.toggled, std::nullopt);
    EXPECT_EQ(rig.opened, std::nullopt);

    // Shortens the undo time so the tick goes out soon. Until then the id waits in pendingTick(),
    // and toggled stays empty.
    rig.view.setUndoTime(50);
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, rig.view.circleRect(editable).center());
    EXPECT_EQ(rig.view.pendingTick(), 2);
    // Waiting this way keeps the event loop running, which the delayed tick needs in order to
    // fire; 3000 ms is only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.toggled.has_value(); }, 3000));
    EXPECT_EQ(rig.toggled, 2);
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, rig.view.rowRect(editable).center());
    EXPECT_EQ(rig.opened, 2);
}

TEST(DesktopWidget, ATickShowsDoneWithUndoAndUndoSendsNothing)
{
    WidgetRig rig;
    const int row = rig.rowOf(QStringLiteral("Book the dentist"));
    ASSERT_GE(row, 0);
    // The undo area has a valid rect only while a tick is waiting, so it must be asked for after
    // the click on the circle.
    EXPECT_FALSE(rig.view.undoRect().isValid());

    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, rig.view.circleRect(row).center());
    EXPECT_EQ(rig.view.pendingTick(), 2);
    EXPECT_EQ(rig.view.partAt(rig.view.undoRect().center()), DesktopWidgetView::Part::undo);
    // The row stays where it was until the tick goes out: the page does not move on.
    EXPECT_EQ(rig.rowOf(QStringLiteral("Book the dentist")), row);
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, rig.view.undoRect().center());
    EXPECT_EQ(rig.view.pendingTick(), std::nullopt);
    EXPECT_EQ(rig.toggled, std::nullopt);

    // Ticked and left alone, it waits its five seconds (here cut short by hand), then goes out.
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, rig.view.circleRect(row).center());
    // Still empty after the second tick, so neither the undone tick nor the new one has reached
    // the callback yet.
    EXPECT_EQ(rig.toggled, std::nullopt);
    // Sends the waiting tick within the call, so the result can be checked at once without running
    // the event loop.
    rig.view.sendTick();
    EXPECT_EQ(rig.toggled, 2);
    EXPECT_EQ(rig.view.pendingTick(), std::nullopt);
}

// Sends one synthetic mouse event with the buttons held during it.
void sendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // The held buttons are the state after the event, as Qt reports them: a press includes the
    // left button, its release no longer does. sendEvent() delivers before it returns, so the
    // event can live on the stack.
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// A left press at `at`, a move of `distance` pixels to the right with the button down, a release.
void pressAndDrag(QWidget& widget, QPoint at, int distance)
{
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, at + QPoint(distance, 0), Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, at + QPoint(distance, 0), Qt::NoButton);
}

TEST(DesktopWidget, OnlyThePressOnTheBackgroundOrTitleMovesTheWindowAndOnlyPastTheDragDistance)
{
    WidgetRig rig;
    int moves = 0;
    rig.view.onStartMove = [&] { ++moves; };
    // Four pixels past the platform's threshold, so with a drag distance of 10 the pointer travels
    // 14; the one-pixel drag below stays under it.
    const int far = QApplication::startDragDistance() + 4;
    const int row = rig.rowOf(QStringLiteral("Book the dentist"));
    ASSERT_GE(row, 0);
    const QRect arrow = rig.view.nextArrowRect();
    // Halfway between the inner edges of the two arrows: with edges at 40 and 240, x is 140.
    const QPoint title((rig.view.previousArrowRect().right() + arrow.left()) / 2, arrow.center().y());
    const QPoint background(rig.view.width() / 2, rig.view.height() - 8);
    // All points are worked out before the first drag, so a page change caused by pressing an
    // arrow does not shift them.
    const struct {
        const char* name;
        QPoint at;
        DesktopWidgetView::Part part;
        bool moves;
    } cases[] = {
        {"next arrow", arrow.center(), DesktopWidgetView::Part::nextArrow, false},
        {"previous arrow", rig.view.previousArrowRect().center(), DesktopWidgetView::Part::previousArrow, false},
        {"circle", rig.view.circleRect(row).center(), DesktopWidgetView::Part::circle, false},
        {"row", rig.view.rowRect(row).center(), DesktopWidgetView::Part::row, false},
        {"title", title, DesktopWidgetView::Part::title, true},
        {"background", background, DesktopWidgetView::Part::background, true},
    };
    for (const auto& c : cases) {
        // Confirms that the point really hits the part meant before its drag is judged; the name
        // tells which case failed.
        EXPECT_EQ(rig.view.partAt(c.at), c.part) << c.name;
        // Reset for each case. The short drag must leave the count at 0, so whatever the long drag
        // adds is its own.
        moves = 0;
        pressAndDrag(rig.view, c.at, 1);
        EXPECT_EQ(moves, 0) << c.name << ": within the drag distance";
        pressAndDrag(rig.view, c.at, far);
        EXPECT_EQ(moves, c.moves ? 1 : 0) << c.name;
    }
    // A press that became a move is no click: the page stays.
    rig.view.showPage(0);
    pressAndDrag(rig.view, background, far);
    EXPECT_EQ(rig.view.page(), 0);
    // And a plain click on an arrow pages at once, each time.
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, arrow.center());
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, arrow.center());
    // Two steps on from page 0, wrapped by the number of pages: page 2 with three pages, page 0
    // with two.
    EXPECT_EQ(rig.view.page(), 2 % int(rig.view.feed().pages.size()));
}

TEST(DesktopWidget, AStoreChangeRedraws)
{
    WidgetRig rig;
    // Showing the rig has already loaded the feed, so the test compares with this count and not
    // with zero.
    const int before = rig.view.reloads();
    // An empty list still yields one page, only without items, so there is always a page to show.
    writeWidgetFeed(rig.store, {});
    rig.store.requestRedraw();
    // Writing the feed and asking for a redraw cause exactly one reload between them, and it is
    // done when requestRedraw() returns.
    EXPECT_EQ(rig.view.reloads(), before + 1);
    ASSERT_EQ(rig.view.feed().pages.size(), 1);
    EXPECT_TRUE(rig.view.feed().pages[0].items.isEmpty());
}

TEST(DesktopWidget, ThemeAndOpacityComeFromTheStore)
{
    WidgetRig rig;
    rig.store.write(QStringLiteral("widget_theme"), QStringLiteral("dark"));
    // Above the range on purpose: 250 is read back as 100. The 0 written further down is a real
    // value and stays 0.
    rig.store.write(QStringLiteral("widget_opacity"), qint64(250));
    rig.store.requestRedraw();
    EXPECT_TRUE(rig.view.feed().dark);
    EXPECT_EQ(rig.view.feed().opacity, 100);
    rig.store.write(QStringLiteral("widget_theme"), QStringLiteral("light"));
    rig.store.write(QStringLiteral("widget_opacity"), qint64(0));
    rig.store.requestRedraw();
    EXPECT_FALSE(rig.view.feed().dark);
    EXPECT_EQ(rig.view.feed().opacity, 0);
}

// The window as orvel-widget shows it, on a platform without an X server: asking for every
// workspace is declined, and nothing else happens.
TEST(DesktopWidget, TheWindowShowsOnEveryWorkspaceWithoutAnXServer)
{
    QTemporaryDir dir;
    MemorySharedStore store;
    writeWidgetFeed(store, widgetFixtureTodos());
    // The settings path lies in the temporary directory, which is declared first and so outlives
    // the window.
    WidgetWindow window(store, dir.filePath(QStringLiteral("widget.ini")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(20);
    // The native window handle exists only once the window has been shown, so this call has to
    // come after show().
    EXPECT_FALSE(setOnEveryWorkspace(window.windowHandle(), true));
    EXPECT_TRUE(window.isVisible());
}

// Staying below other windows and on every workspace are X11 window-manager hints: on any
// other platform (Wayland, here offscreen) the menu does not offer what it cannot do.
TEST(DesktopWidget, TheMenuOffersStackingOnlyUnderX11)
{
    QTemporaryDir dir;
    MemorySharedStore store;
    writeWidgetFeed(store, widgetFixtureTodos());
    WidgetWindow window(store, dir.filePath(QStringLiteral("widget.ini")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QStringList shown;
    // Queued before the event is sent, because it has to run while the menu is open, inside
    // sendEvent(). Closing the menu there lets sendEvent() return with the list filled.
    QTimer::singleShot(0, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // With no menu open the list stays empty, and the comparison at the end fails without a
        // null pointer being used.
        if (!menu)
            return;
        for (const QAction* action : menu->actions()) {
            // Hidden actions are left out, so only what the user can see is compared.
            if (action->isVisible() && !action->isSeparator())
                shown.append(action->text());
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), window.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&window, &event);

    // Compares the order as well as the texts. The extra parentheses keep the macro from splitting
    // the list at its comma.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Start with the desktop"), QStringLiteral("Close the widget")}));
    // The platform name is an argument, so the X11 answer can be checked while the test runs on
    // another platform.
    EXPECT_TRUE(windowStackingHints(QStringLiteral("xcb")));
    EXPECT_FALSE(windowStackingHints(QStringLiteral("wayland")));
}

} // namespace
