// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/button.h"
#include "window_fixture.h"

#include <QSignalSpy>

namespace orvel {
namespace {

// Light pixels (the white label or ring on the accent fill) inside and outside a rectangle.
std::pair<int, int> whiteInsideOutside(const QImage& image, const QRect& inside)
{
    int in = 0;
    int out = 0;
    // Pixels are compared with a rectangle in widget coordinates, which match one to one when the
    // grab has a device pixel ratio of 1.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The corners outside the rounded fill show the page; leave them out.
            const bool corner = (x < 10 || x >= image.width() - 10) && (y < 10 || y >= image.height() - 10);
            // The limit of 215 on each channel lets nearly white, smoothed edges count as well as
            // pure white.
            if (!corner && c.red() > 215 && c.green() > 215 && c.blue() > 215)
                (inside.contains(x, y) ? in : out)++;
        }
    }
    return {in, out};
}

using ButtonTest = test::WindowTest;

TEST_F(ButtonTest, BusyButtonIsDisabledAndShowsTheRingInsteadOfItsLabel)
{
    auto* button = new Button(QStringLiteral("Log in"));
    column->addWidget(button);
    column->addStretch(1);
    QSignalSpy clicked(button, &Button::clicked);
    QApplication::processEvents();

    const auto [idleIn, idleOut] = whiteInsideOutside(button->grab().toImage(), button->ringRect());
    // Proves that the counter sees the label. Without this, finding no white outside the ring
    // later would mean nothing.
    EXPECT_GT(idleOut, 20) << "the label is drawn";

    // Taken before the change, to show that swapping the label for the ring doesn't resize the
    // button.
    const int width = button->width();
    button->setBusy(true);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->ringRect().size(), QSize(20, 20));
    EXPECT_EQ(button->width(), width);
    const auto [busyIn, busyOut] = whiteInsideOutside(button->grab().toImage(), button->ringRect());
    EXPECT_GT(busyIn, 5) << "the ring is drawn";
    EXPECT_EQ(busyOut, 0) << "nothing of the label remains";

    // A disabled button drops the click instead of keeping it for later: the count is still 1
    // after the second click below.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);

    button->setBusy(false);
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ButtonTest, EnterPressesTheFocusedButtonAndTabMovesOn)
{
    auto* first = new Button(QStringLiteral("Cancel"), ButtonKind::text);
    auto* second = new Button(QStringLiteral("Save"));
    column->addWidget(first);
    column->addWidget(second);
    QSignalSpy saved(second, &Button::clicked);
    QApplication::processEvents();
    first->setFocus(Qt::TabFocusReason);
    // Moving focus needs an active window; the key goes to the first button and the second must
    // end up with focus.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Return);
    QTest::keyClick(second, Qt::Key_Space);
    // One click from Return and one from Space.
    EXPECT_EQ(saved.count(), 2);
}

} // namespace
} // namespace orvel
