// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The date and time pop-ups: keys, clicks, ranges and the answer they give exactly once.
#include "support/qt_printers.h"
#include "ui/bottom_sheet.h"
#include "ui/button.h"
#include "ui/date_picker.h"
#include "ui/icon_button.h"
#include "ui/text_field.h"
#include "ui/time_picker.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>

namespace orvel {
namespace {

// The tests below type, click and press keys on real date and time pop-ups opened from a button
// inside a sheet, and read the answer from the finished signal: a chosen value, or an empty
// optional on cancel. Each spy is attached before open(), so no answer can slip past it. A pop-up
// answers once, so a test that needs another answer builds another picker. The two dates here
// bound every DatePicker in these tests, and the range cases count on 1 January 2025 being the
// earliest day.
const QDate kFirst(2025, 1, 1);
const QDate kLast(2031, 1, 1);

TEST(ReadClockTime, TakesTheUsualWaysOfWritingATime)
{
    // Without a colon the last two digits are the minutes, so "905" is 9:05, while a lone "9" is a
    // full hour. Seconds are dropped: "14:30:59" gives 14:30.
    const std::pair<const char*, QTime> readable[] = {
        {"14:30", QTime(14, 30)}, {"9:05", QTime(9, 5)},    {"905", QTime(9, 5)},   {"1430", QTime(14, 30)},
        {"9", QTime(9, 0)},       {"9.05", QTime(9, 5)},    {"14h30", QTime(14, 30)}, {"2:30 pm", QTime(14, 30)},
        {"2pm", QTime(14, 0)},    {"12 am", QTime(0, 0)},   {"12:15 PM", QTime(12, 15)}, {"9:05 a.m.", QTime(9, 5)},
        {"14:30:59", QTime(14, 30)}, {" 0:00 ", QTime(0, 0)},
    };
    // Both formats must read each text alike. The format says how a time is displayed and does not
    // narrow what may be typed.
    for (const auto& [text, expected] : readable) {
        EXPECT_EQ(readClockTime(QString::fromLatin1(text), QStringLiteral("HH:mm")), expected) << text;
        EXPECT_EQ(readClockTime(QString::fromLatin1(text), QStringLiteral("h:mm AP")), expected) << text;
    }
    // With am or pm the hour runs from 1 to 12, which is why "13 pm" and "0 am" are refused though
    // 13:00 and 0:00 are valid times. Five digits have no reading either.
    for (const char* text : {"", "soon", "24:00", "9:60", "13 pm", "0 am", "12345", "9:5x"})
        EXPECT_FALSE(readClockTime(QString::fromLatin1(text), QStringLiteral("HH:mm")).has_value()) << text;
}

// Puts a compact button inside an open sheet and anchors every picker to that button, so the tests
// can tell closing the pop-up from closing the sheet behind it.
class PickerTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The tests read focus, geometry and isOpen() straight after a call, with no waiting for
        // an animation to end.
        motion::setEnabled(false);
        sheet = new BottomSheet(central);
        auto* form = new QWidget;
        auto* box = new QVBoxLayout(form);
        button = new Button(QStringLiteral("Date"), ButtonKind::outlined, ButtonSize::compact);
        box->addWidget(button);
        box->addSpacing(200);
        sheet->setContent(form);
        sheet->open();
    }

    void TearDown() override
    {
        // The motion switch is global, not part of the fixture, so it has to be turned back on for
        // tests that run later in the same process.
        motion::setEnabled(true);
        WindowTest::TearDown();
    }

    QPointer<BottomSheet> sheet;
    Button* button = nullptr;
};

TEST_F(PickerTest, ArrowsMoveByDayAndWeekPagesByMonthEnterPicks)
{
    // The 31st is chosen because February has no such day, which makes the page keys show how they
    // shorten a date.
    auto* picker = new DatePicker(QDate(2026, 1, 31), kFirst, kLast, button);
    QSignalSpy finished(picker, &DatePicker::finished);
    picker->open();
    ASSERT_TRUE(picker->grid()->hasFocus());
    CalendarGrid* grid = picker->grid();

    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(picker->current(), QDate(2026, 2, 1));
    // Left returns to 31 January and Up takes off seven days, giving the 24th.
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(picker->current(), QDate(2026, 1, 24));
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_EQ(picker->current(), QDate(2026, 2, 28)) << "a month on from the 31st is the month's last day";
    // The 31st is not remembered: paging back from 28 February lands on 28 January.
    QTest::keyClick(grid, Qt::Key_PageUp);
    EXPECT_EQ(picker->current(), QDate(2026, 1, 28));
    // Moving the current day is not an answer; only picking one is.
    EXPECT_TRUE(finished.isEmpty());

    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().value<std::optional<QDate>>(), QDate(2026, 1, 28));
    EXPECT_FALSE(picker->isOpen());
    EXPECT_TRUE(sheet->isOpen()) << "the sheet stays behind the picker";
}

TEST_F(PickerTest, EscOrAClickOutsideCancelsAndLeavesTheSheetOpen)
{
    // Esc emits both signals, and finished carries an empty optional. Code that waits on finished
    // alone therefore hears of a cancel too.
    auto* picker = new DatePicker(QDate(2026, 3, 5), kFirst, kLast, button);
    QSignalSpy cancelled(picker, &DatePicker::cancelled);
    QSignalSpy finished(picker, &DatePicker::finished);
    picker->open();
    QTest::keyClick(picker->grid(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.size(), 1);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.front().front().value<std::optional<QDate>>().has_value());
    EXPECT_TRUE(sheet->isOpen());

    auto* again = new DatePicker(QDate(2026, 3, 5), kFirst, kLast, button);
    QSignalSpy answered(again, &DatePicker::finished);
    again->open();
    const QRect card = again->panel()->geometry();
    // The card may stand above or below its button, so the point is taken 40 pixels under the card
    // if that still lies within the picker, and 40 pixels over it otherwise.
    const QPoint outside = card.bottom() + 40 < again->height() ? QPoint(card.center().x(), card.bottom() + 40)
                                                                : QPoint(card.center().x(), card.top() - 40);
    // The click goes to the picker itself, which also covers the area around its card.
    QTest::mouseClick(again, Qt::LeftButton, {}, outside);
    ASSERT_EQ(answered.size(), 1);
    EXPECT_FALSE(answered.front().front().value<std::optional<QDate>>().has_value());
    EXPECT_TRUE(sheet->isOpen());
}

TEST_F(PickerTest, TheRangeHoldsForKeysAndClicks)
{
    auto* picker = new DatePicker(QDate(2025, 1, 2), kFirst, kLast, button);
    QSignalSpy finished(picker, &DatePicker::finished);
    picker->open();
    CalendarGrid* grid = picker->grid();
    // A month back from 2 January 2025 would be 2 December 2024, so the current day stops at the
    // first allowed one.
    QTest::keyClick(grid, Qt::Key_PageUp);
    EXPECT_EQ(picker->current(), kFirst);
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(picker->current(), kFirst);
    EXPECT_FALSE(picker->previousButton()->isEnabled());
    // 31 December 2024 is on the grid, but cannot be chosen.
    const QRect before = grid->dayRect(QDate(2024, 12, 31));
    // An empty rectangle would put the next click at a meaningless point, and the test would pass
    // without having tried the forbidden day.
    ASSERT_FALSE(before.isEmpty());
    QTest::mouseClick(grid, Qt::LeftButton, {}, before.center());
    EXPECT_TRUE(finished.isEmpty());
    // The refused click left the pop-up open, so the same picker can still answer with an allowed
    // day.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->dayRect(QDate(2025, 1, 9)).center());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().value<std::optional<QDate>>(), QDate(2025, 1, 9));

    // The start date is clamped on construction: current() is already right before open().
    auto* late = new DatePicker(QDate(2040, 6, 1), kFirst, kLast, button);
    EXPECT_EQ(late->current(), kLast) << "a start outside the range is brought into it";
    late->open();
    QTest::mouseClick(late->nextButton(), Qt::LeftButton);
    EXPECT_EQ(late->current(), kLast);
}

TEST_F(PickerTest, ThePopupStandsBesideItsButton)
{
    auto* picker = new DatePicker(QDate(2026, 3, 5), kFirst, kLast, button);
    picker->open();
    // The button lies deep inside the sheet, so its rectangle is mapped to the central widget,
    // where it can be compared with the card.
    const QRect anchor(button->mapTo(central, QPoint(0, 0)), button->size());
    const QRect card = picker->panel()->geometry();
    EXPECT_TRUE(central->rect().contains(card));
    // Strictly above or strictly below: the two may not share even one row of pixels.
    EXPECT_TRUE(card.top() > anchor.bottom() || card.bottom() < anchor.top()) << "the card covers its button";
    EXPECT_LT(std::abs(card.left() - anchor.left()), 40);
}

TEST_F(PickerTest, TheTimePickerTakesATypedTimeOrAQuarter)
{
    auto* picker = new TimePicker(QTime(9, 10), button, QStringLiteral("HH:mm"));
    QSignalSpy finished(picker, &TimePicker::finished);
    picker->open();
    ASSERT_TRUE(picker->field()->editor()->hasFocus());
    EXPECT_EQ(picker->field()->text(), QStringLiteral("09:10"));
    // Four quarters in each of 24 hours.
    EXPECT_EQ(picker->list()->count(), 96);
    // 09:10 is five minutes from 09:15 and ten from 09:00. Only the list rounds; the field keeps
    // the exact time.
    EXPECT_EQ(picker->list()->currentItem()->text(), QStringLiteral("09:15")) << "the nearest quarter";

    // Down walks the quarters and writes the one reached into the field.
    QTest::keyClick(picker->field()->editor(), Qt::Key_Down);
    EXPECT_EQ(picker->field()->text(), QStringLiteral("09:30"));

    // An unreadable time gives no answer and leaves the pop-up open with an error in the field, so
    // a second attempt can follow.
    picker->field()->setText(QStringLiteral("25:00"));
    QTest::keyClick(picker->field()->editor(), Qt::Key_Return);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(picker->field()->error(), QStringLiteral("Type a time such as 14:30."));

    // A twelve-hour time is accepted although this picker displays 24 hours.
    picker->field()->setText(QStringLiteral("2:45 pm"));
    QTest::keyClick(picker->field()->editor(), Qt::Key_Return);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().value<std::optional<QTime>>(), QTime(14, 45));
    EXPECT_TRUE(sheet->isOpen());

    auto* twelve = new TimePicker(QTime(15, 0), button, QStringLiteral("h:mm AP"));
    QSignalSpy clicked(twelve, &TimePicker::finished);
    twelve->open();
    EXPECT_EQ(twelve->field()->text(), QStringLiteral("3:00 PM"));
    // Row 30 is 7:30, as each hour takes four rows and the half hour is the third of them.
    QListWidgetItem* quarter = twelve->list()->item(4 * 7 + 2);
    EXPECT_EQ(quarter->text(), QStringLiteral("7:30 AM"));
    // The list opens around 3 PM, so the morning row has to be brought into view before its
    // rectangle can be clicked. That rectangle is in viewport coordinates, hence the click on the
    // viewport.
    twelve->list()->scrollToItem(quarter);
    QTest::mouseClick(twelve->list()->viewport(), Qt::LeftButton, {},
                      twelve->list()->visualItemRect(quarter).center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.front().front().value<std::optional<QTime>>(), QTime(7, 30));
}

TEST_F(PickerTest, TheTimePickerCancelsOnEscAndAnswersWhenTornDown)
{
    auto* picker = new TimePicker(QTime(9, 0), button, QStringLiteral("HH:mm"));
    QSignalSpy finished(picker, &TimePicker::finished);
    picker->open();
    QTest::keyClick(picker->field()->editor(), Qt::Key_Escape);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.front().front().value<std::optional<QTime>>().has_value());
    EXPECT_TRUE(sheet->isOpen());

    // Whoever waits hears of a pop-up that goes with its window.
    auto* doomed = new DatePicker(QDate(2026, 3, 5), kFirst, kLast, button);
    // The spy outlives the picker and keeps what was emitted while it was being destroyed.
    QSignalSpy told(doomed, &DatePicker::finished);
    doomed->open();
    delete doomed;
    EXPECT_EQ(told.size(), 1);
}

} // namespace
} // namespace orvel
