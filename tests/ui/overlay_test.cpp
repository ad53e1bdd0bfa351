// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/bottom_sheet.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/side_drawer.h"
#include "ui/text_field.h"
#include "ui/toast.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>

namespace orvel {
namespace {

// Puts a focused line edit in the window and opens overlays from it. The edit is the host handed
// to each overlay and also the widget that should get the focus back afterwards.
class OverlayTest : public test::WindowTest {
protected:
    // A sheet holding two fields, opened and settled.
    BottomSheet* openSheet()
    {
        auto* sheet = new BottomSheet(page);
        auto* form = new QWidget;
        auto* box = new QVBoxLayout(form);
        box->setContentsMargins(20, 0, 20, 20);
        first = new TextField(QStringLiteral("Title"));
        second = new TextField(QStringLiteral("Notes"));
        box->addWidget(new QLabel(QStringLiteral("New task")));
        box->addWidget(first);
        box->addWidget(second);
        sheet->setContent(form);
        // The spy is connected before open() so that it cannot miss the signal. wait() counts only
        // emissions that arrive while it runs, so this also relies on opened coming from the event
        // loop and not from inside open().
        QSignalSpy opened(sheet, &Overlay::opened);
        sheet->open();
        EXPECT_TRUE(opened.wait(2000));
        return sheet;
    }

    void SetUp() override
    {
        WindowTest::SetUp();
        page = new QLineEdit;
        column->addWidget(page);
        column->addStretch(1);
        // Widgets added to a shown window appear on the next turn of the event loop.
        QApplication::processEvents();
        // Runs after the events are processed because a widget that is not yet visible cannot take
        // the focus at once.
        page->setFocus();
    }

    QLineEdit* page = nullptr;
    // Both fields stay null until openSheet() has run, so a test must call it before using them.
    // Afterwards they live and die with the sheet's form.
    TextField* first = nullptr;
    TextField* second = nullptr;
};

TEST_F(OverlayTest, SheetLivesInsideTheWindowAndTakesTheFocus)
{
    BottomSheet* sheet = openSheet();
    EXPECT_EQ(sheet->parentWidget(), central);
    EXPECT_FALSE(sheet->isWindow());
    // The overlay covers the whole central widget and only its panel sits at the bottom. That is
    // why other tests click the overlay itself to hit the scrim.
    EXPECT_EQ(sheet->geometry(), central->rect());
    EXPECT_EQ(sheet->panel()->geometry().bottom(), central->rect().bottom());
    EXPECT_TRUE(first->editor()->hasFocus());
}

TEST_F(OverlayTest, EscapeClosesTheSheetAndGivesTheFocusBack)
{
    // QPointer turns null when the sheet is destroyed, which makes the deletion at the end of the
    // test observable.
    QPointer<BottomSheet> sheet = openSheet();
    QSignalSpy dismissed(sheet.data(), &Overlay::dismissed);
    QTest::keyClick(first->editor(), Qt::Key_Escape);
    // Closing has two stages: isDismissing() is true straight after the key press, while dismissed
    // is emitted later from the event loop.
    EXPECT_TRUE(sheet->isDismissing());
    ASSERT_TRUE(dismissed.wait(2000));
    EXPECT_TRUE(page->hasFocus());
    // processEvents() does not handle deferred deletes, so they are sent explicitly. The null
    // receiver means the events of every object are delivered.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull()) << "a dismissed sheet deletes itself";
}

TEST_F(OverlayTest, ClickOnTheScrimDismissesButAClickOnTheSheetDoesNot)
{
    BottomSheet* sheet = openSheet();
    QSignalSpy dismissed(sheet, &Overlay::dismissed);
    // Eight pixels below the panel's top edge is still on the panel, whereas (10, 10) in the
    // overlay's own coordinates lies above it, on the scrim.
    QTest::mouseClick(sheet->panel(), Qt::LeftButton, {}, QPoint(sheet->panel()->width() / 2, 8));
    EXPECT_TRUE(sheet->isOpen());
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(dismissed.wait(2000));
}

TEST_F(OverlayTest, DraggingTheSheetDownFarEnoughDismissesItAShortDragSnapsBack)
{
    BottomSheet* sheet = openSheet();
    QWidget* panel = sheet->panel();
    const QPoint handle(panel->width() / 2, 8);

    QTest::mousePress(panel, Qt::LeftButton, {}, handle);
    QTest::mouseMove(panel, handle + QPoint(0, 30));
    // The panel follows the pointer one to one: moving 30 pixels down from the handle gives an
    // offset of 30.
    EXPECT_EQ(sheet->dragOffset(), 30);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, handle + QPoint(0, 30));
    EXPECT_TRUE(sheet->isOpen());
    // The way back to 0 may take time after the release, so the offset is polled instead of read
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(sheet->dragOffset(), 0, 2000);

    // Created after the short drag, so only the 200 pixel drag can satisfy it. Together the two
    // drags place the dismissal threshold between 30 and 200 pixels for this sheet, without fixing
    // its exact value.
    QSignalSpy dismissed(sheet, &Overlay::dismissed);
    QTest::mousePress(panel, Qt::LeftButton, {}, handle);
    QTest::mouseMove(panel, handle + QPoint(0, 200));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, handle + QPoint(0, 200));
    ASSERT_TRUE(dismissed.wait(2000));
}

TEST_F(OverlayTest, TabStaysInsideTheSheet)
{
    openSheet();
    QTest::keyClick(first->editor(), Qt::Key_Tab);
    EXPECT_TRUE(second->editor()->hasFocus());
    // The second field is the last stop in the sheet, so Tab must wrap to the first one, and
    // Backtab from the first must wrap the other way.
    QTest::keyClick(second->editor(), Qt::Key_Tab);
    EXPECT_TRUE(first->editor()->hasFocus()) << "focus wrapped instead of leaving for the page";
    QTest::keyClick(first->editor(), Qt::Key_Backtab);
    EXPECT_TRUE(second->editor()->hasFocus());
}

TEST_F(OverlayTest, EscapeRejectsTheDialogAndEnterPressesItsDefaultAction)
{
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both need a
    // case.
    const struct {
        Qt::Key key;
        bool accepted;
    } cases[] = {{Qt::Key_Escape, false}, {Qt::Key_Return, true}, {Qt::Key_Enter, true}};
    for (const auto& c : cases) {
        auto* dialog = new Dialog(page, QStringLiteral("Delete this task?"));
        dialog->setMessage(QStringLiteral("Call the bank"));
        dialog->addAction(QStringLiteral("Keep it"), DialogRole::reject);
        // The last argument marks the default action, the button that has the focus once the
        // dialog opens.
        dialog->addAction(QStringLiteral("Delete"), DialogRole::destructive, true);
        QSignalSpy finished(dialog, &Dialog::finished);
        QSignalSpy dismissed(dialog, &Overlay::dismissed);
        dialog->open();
        ASSERT_TRUE(dialog->defaultAction()->hasFocus()) << c.key;
        EXPECT_TRUE(window->isActiveWindow()) << "the dialog is no window of its own";
        // The key goes to the focused Delete button. Escape must therefore reach the dialog from
        // there and reject it without pressing the button.
        QTest::keyClick(QApplication::focusWidget(), c.key);
        // finished is counted right after the key press, with no wait, so the answer is given
        // before the dialog has gone. dismissed is awaited afterwards, so that one dialog is gone
        // before the next opens.
        ASSERT_EQ(finished.count(), 1) << c.key;
        EXPECT_EQ(finished.at(0).at(0).toBool(), c.accepted) << c.key;
        ASSERT_TRUE(dismissed.wait(2000));
    }
}

TEST_F(OverlayTest, EnterInADialogFieldPressesTheDefaultAction)
{
    auto* dialog = new Dialog(page, QStringLiteral("New group"));
    auto* name = new TextField({}, QStringLiteral("e.g. Shopping"));
    dialog->setBody(name);
    dialog->addAction(QStringLiteral("Cancel"), DialogRole::reject);
    dialog->addAction(QStringLiteral("Add"), DialogRole::accept, true);
    QSignalSpy accepted(dialog, &Dialog::accepted);
    dialog->open();
    // With a body, the focus starts in its field and not on the default button, so Return has to
    // travel from the field to the Add action.
    ASSERT_TRUE(name->editor()->hasFocus()) << "the body's field is focused first";
    QTest::keyClicks(name->editor(), QStringLiteral("Garden"));
    QTest::keyClick(name->editor(), Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(OverlayTest, AskAnswersOnceAndNoWhenDismissedOtherwise)
{
    // A list, not a single bool, so that a missing or repeated answer shows: no call would leave
    // it empty, and two calls would give two entries.
    QList<bool> answers;
    Dialog* dialog = Dialog::ask(page, QStringLiteral("Reset the link?"),
                                 QStringLiteral("The current link stops working."), QStringLiteral("Reset"),
                                 [&answers](bool yes) { answers.append(yes); });
    QSignalSpy dismissed(dialog, &Overlay::dismissed);
    // Neither button is used here. A click near the overlay's corner dismisses the dialog, and
    // that must count as a no.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(dismissed.wait(2000));
    EXPECT_EQ(answers, QList<bool>{false});
}

TEST_F(OverlayTest, DrawerSlidesInFromTheLeftAndClosesOnScrimOrEscape)
{
    for (const bool byEscape : {false, true}) {
        auto* drawer = new SideDrawer(page);
        drawer->setContent(new Button(QStringLiteral("All groups")));
        QSignalSpy opened(drawer, &Overlay::opened);
        QSignalSpy dismissed(drawer, &Overlay::dismissed);
        drawer->open();
        // The drawer slides in, so its position is checked only once opened has been emitted.
        ASSERT_TRUE(opened.wait(2000));
        EXPECT_EQ(drawer->panel()->x(), 0);
        EXPECT_LT(drawer->panel()->width(), central->width());
        // The drawer is narrower than the window and starts at x 0, so a point 10 pixels from the
        // right edge falls on the scrim.
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(central->width() - 10, 300));
        ASSERT_TRUE(dismissed.wait(2000)) << byEscape;
    }
}

TEST_F(OverlayTest, ANewToastDismissesTheOneShown)
{
    Toast* old = Toast::show(page, QStringLiteral("Link copied."));
    QSignalSpy oldGone(old, &Toast::dismissed);
    Toast* fresh = Toast::show(page, QStringLiteral("Access removed."));
    // Read without waiting: the old toast must report its dismissal before the second show()
    // returns, so two toasts are never current together.
    EXPECT_EQ(oldGone.count(), 1);
    EXPECT_EQ(Toast::current(page), fresh);
    EXPECT_EQ(fresh->text(), QStringLiteral("Access removed."));
    EXPECT_EQ(fresh->parentWidget(), central);
    EXPECT_GT(fresh->y(), central->height() / 2) << "toasts sit at the bottom";
}

TEST_F(OverlayTest, ToastHidesItselfAfterItsTime)
{
    // The short time given here lets the toast expire well within the two second wait.
    Toast* toast = Toast::show(page, QStringLiteral("You're on the latest build."), 60);
    QSignalSpy gone(toast, &Toast::dismissed);
    ASSERT_TRUE(gone.wait(2000));
    EXPECT_EQ(Toast::current(page), nullptr);
}

TEST_F(OverlayTest, ToastActionRunsOnceAndDismisses)
{
    int undone = 0;
    Toast* toast = Toast::show(page, QStringLiteral("Task deleted."), QStringLiteral("Undo"),
                               [&undone] { ++undone; });
    QSignalSpy gone(toast, &Toast::dismissed);
    auto* action = toast->findChild<Button*>();
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(action, Qt::LeftButton);
    // The action has run by the time the click returns, while dismissed follows from the event
    // loop and is awaited separately.
    EXPECT_EQ(undone, 1);
    ASSERT_TRUE(gone.wait(2000));
}

} // namespace
} // namespace orvel
