// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/avatar.h"
#include "ui/button.h"
#include "ui/chip.h"
#include "ui/empty_state.h"
#include "ui/flow_layout.h"
#include "ui/pill.h"
#include "ui/radio_row.h"
#include "ui/segmented_control.h"
#include "ui/slider_row.h"
#include "ui/switch.h"
#include "window_fixture.h"

#include <QSignalSpy>
#include <QSlider>

namespace orvel {
namespace {

using ControlsTest = test::WindowTest;

TEST_F(ControlsTest, PillTogglesOnClickAndStaysChosenInAnExclusiveRow)
{
    auto* loose = new Pill(QStringLiteral("Now"));
    column->addWidget(loose);
    QTest::mouseClick(loose, Qt::LeftButton);
    EXPECT_TRUE(loose->isChecked());
    // A pill on its own is a plain toggle, so a second click clears it.
    QTest::mouseClick(loose, Qt::LeftButton);
    EXPECT_FALSE(loose->isChecked());

    auto* row = new QWidget;
    auto* flow = new FlowLayout(row);
    // Both pills need the same parent, because Qt's auto-exclusive buttons form a group among
    // siblings.
    auto* all = new Pill(QStringLiteral("All"), row);
    auto* today = new Pill(QStringLiteral("Today"), row);
    flow->addWidget(all);
    flow->addWidget(today);
    all->setAutoExclusive(true);
    today->setAutoExclusive(true);
    column->addWidget(row);
    QApplication::processEvents();
    QTest::mouseClick(today, Qt::LeftButton);
    // The second click on the chosen pill must not clear it: an exclusive row keeps one choice
    // until another pill is pressed.
    QTest::mouseClick(today, Qt::LeftButton);
    EXPECT_TRUE(today->isChecked());
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(today->isChecked());
}

TEST_F(ControlsTest, AvatarShowsItsInitialsInWhiteOnDeepTeal)
{
    auto* avatar = new Avatar(QStringLiteral("JD"), 44);
    column->addWidget(avatar);
    EXPECT_EQ(avatar->initials(), QStringLiteral("JD"));
    EXPECT_EQ(avatar->fill(), QColor::fromRgba(0xFF0D9488));
    const QImage shot = avatar->grab().toImage();
    // The disc is 44 wide, so its centre is at (22, 22). This point lies 16 to the left of it,
    // inside the radius of 22 but away from the letters.
    EXPECT_EQ(shot.pixelColor(6, 22), QColor::fromRgba(0xFF0D9488)) << "the disc";
    // Counts exact white, so the smoothed edges of the letters don't add to it; a handful of solid
    // pixels is enough.
    int white = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            white += shot.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(white, 10) << "the letters";
    QSignalSpy clicked(avatar, &Avatar::clicked);
    QTest::mouseClick(avatar, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ControlsTest, SegmentedControlReportsOnlyRealChanges)
{
    auto* priority = new SegmentedControl({QStringLiteral("Low"), QStringLiteral("Medium"),
                                           QStringLiteral("High")});
    column->addWidget(priority);
    // Set before the spy exists, so this change isn't among those counted.
    priority->setCurrentIndex(1);
    QApplication::processEvents();
    QSignalSpy changed(priority, &SegmentedControl::currentChanged);

    QTest::mouseClick(priority, Qt::LeftButton, {}, priority->segmentRect(2).center());
    // Pressing the segment that is already current must not report again.
    QTest::mouseClick(priority, Qt::LeftButton, {}, priority->segmentRect(2).center());
    EXPECT_EQ(priority->currentIndex(), 2);
    priority->setFocus();
    QTest::keyClick(priority, Qt::Key_Right); // already last
    QTest::keyClick(priority, Qt::Key_Left);
    EXPECT_EQ(priority->currentIndex(), 1);
    // The two real changes are the click from 1 to 2 and the Left key from 2 back to 1. The
    // repeated click and the Right key at the end add nothing.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 1);
}

TEST_F(ControlsTest, SwitchRowFlipsOnAClickAnywhereAndStaysQuietWhenSetFromCode)
{
    auto* row = new SwitchRow(QStringLiteral("Show Saturday and Sunday"),
                              QStringLiteral("Monday to Friday, so the five columns are wider."));
    column->addWidget(row);
    QApplication::processEvents();
    QSignalSpy toggled(row, &SwitchRow::toggled);
    // A change from code sends no signal, so code that loads a stored setting isn't told of its
    // own change.
    row->setChecked(true);
    EXPECT_EQ(toggled.count(), 0);
    // A point near the left edge, to show that the row as a whole takes the click. It turns the
    // switch from on to off.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2));
    EXPECT_FALSE(row->isChecked());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled.at(0).at(0).toBool());

    row->setEnabled(false);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2));
    // The switch was already off, so a click that got through would have turned it on.
    EXPECT_FALSE(row->isChecked());
}

TEST_F(ControlsTest, RadioRowsOfOneParentAreExclusiveAndTheChosenOneStillClicks)
{
    auto* monday = new RadioRow(QStringLiteral("Monday"), QStringLiteral("The week runs Monday to Sunday"));
    auto* sunday = new RadioRow(QStringLiteral("Sunday"), QStringLiteral("The week runs Sunday to Saturday"));
    // No button group is set up: being added to the same column gives both rows one parent, and
    // that makes them exclusive.
    column->addWidget(monday);
    column->addWidget(sunday);
    monday->setChecked(true);
    QApplication::processEvents();
    QSignalSpy mondayClicks(monday, &RadioRow::clicked);
    QTest::mouseClick(sunday, Qt::LeftButton);
    EXPECT_TRUE(sunday->isChecked());
    EXPECT_FALSE(monday->isChecked());
    QTest::mouseClick(monday, Qt::LeftButton);
    QTest::mouseClick(monday, Qt::LeftButton);
    EXPECT_TRUE(monday->isChecked());
    // The first click moves the choice back to Monday and the second changes nothing, but both are
    // reported. Code that listens for clicks therefore hears of a choice that was confirmed and
    // not changed.
    EXPECT_EQ(mondayClicks.count(), 2);
}

TEST_F(ControlsTest, SliderRowWritesItsValueAndCommitsWhenLetGo)
{
    auto* opacity = new SliderRow(0, 100, 5);
    opacity->setFormatter([](int v) { return QString::number(v) + QLatin1Char('%'); });
    column->addWidget(opacity);
    opacity->setValue(80);
    EXPECT_EQ(opacity->valueText(), QStringLiteral("80%"));

    QSignalSpy moved(opacity, &SliderRow::moved);
    QSignalSpy committed(opacity, &SliderRow::committed);
    QSlider* slider = opacity->slider();
    // Stands in for a drag: while the slider is down, value changes count as movement and nothing
    // is committed.
    slider->setSliderDown(true);
    slider->setValue(42); // snaps to a whole step
    // With a step of 5, the 42 above becomes 40, so the two moves reported are 40 and then 0.
    slider->setValue(0);
    EXPECT_EQ(opacity->valueText(), QStringLiteral("0%"));
    EXPECT_EQ(committed.count(), 0) << "nothing is stored while dragging";
    slider->setSliderDown(false);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).toInt(), 0);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 40);

    slider->setFocus();
    // No drag is under way, so the step from 0 to 5 is committed with the key press.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(committed.count(), 2) << "a key step commits at once";
    EXPECT_EQ(opacity->value(), 5);
}

TEST_F(ControlsTest, EmptyStateActionIsOptionalAndReportsItsClick)
{
    auto* clear = new EmptyState(QStringLiteral("celebration"), QStringLiteral("All clear"),
                                 QStringLiteral("Nothing here. Tap + to add a task."));
    auto* failed = new EmptyState(QStringLiteral("cloud_off"), QStringLiteral("Could not load"),
                                  QStringLiteral("Could not reach the server."), QStringLiteral("Try again"));
    column->addWidget(clear);
    column->addWidget(failed);
    // Without an action label no button is made, so callers must expect a null pointer here.
    EXPECT_EQ(clear->actionButton(), nullptr);
    ASSERT_NE(failed->actionButton(), nullptr);
    QSignalSpy retried(failed, &EmptyState::actionTriggered);
    QTest::mouseClick(failed->actionButton(), Qt::LeftButton);
    EXPECT_EQ(retried.count(), 1);
}

TEST(FlowLayout, WrapsOntoNewRowsWhenTheWidthRunsOut)
{
    QWidget holder;
    // 8 is the gap between items in a row and 6 the gap between rows.
    auto* flow = new FlowLayout(&holder, 8, 6);
    for (int i = 0; i < 3; ++i) {
        auto* item = new QWidget;
        item->setFixedSize(100, 30);
        flow->addWidget(item);
    }
    // Three items of 100 with two gaps of 8 need 316, which fits one row of 30. One less wraps to
    // two rows: 30 + 6 + 30 = 66. Two items need 208, so 207 gives three rows: 90 + 12 = 102. At
    // 50 an item is wider than the space, yet it still gets a row of its own.
    const struct {
        int width;
        int height;
    } cases[] = {{316, 30}, {315, 66}, {208, 66}, {207, 102}, {50, 102}};
    for (const auto& c : cases)
        EXPECT_EQ(flow->heightForWidth(c.width), c.height) << c.width;
}

TEST(ChoiceChip, GrowsToMakeRoomForItsCheckMark)
{
    ChoiceChip chip(QStringLiteral("1h"));
    // Measured while unchecked; the size hint has to follow the state, as a fixed one would leave
    // the check mark without room.
    const int plain = chip.sizeHint().width();
    chip.setChecked(true);
    EXPECT_GT(chip.sizeHint().width(), plain);
}

} // namespace
} // namespace orvel
