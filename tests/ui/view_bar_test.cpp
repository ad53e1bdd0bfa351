// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/view_bar.h"

#include "ui/pill.h"
#include "window_fixture.h"

#include <QSignalSpy>

namespace orvel {
namespace {

using ViewBarTest = test::WindowTest;

TEST_F(ViewBarTest, HintShowsOnlyOnTheAutomaticPillWhileItIsCurrent)
{
    auto* bar = new ViewBar;
    column->addWidget(bar);
    // One bar goes through all rows, so the second also shows that the hint from the first is
    // cleared. In the last two a hint is given but not drawn, because the automatic view is not
    // current.
    const struct {
        ViewChoice view;
        std::optional<QString> hint;
        QString shown;
    } cases[] = {
        {ViewChoice::automatic, QStringLiteral("week"), QStringLiteral("week")},
        {ViewChoice::automatic, std::nullopt, QString()},
        {ViewChoice::week, QStringLiteral("week"), QString()},
        {ViewChoice::list, QStringLiteral("day"), QString()},
    };
    for (const auto& c : cases) {
        bar->setState(TodoFilter::all, c.view, c.hint);
        EXPECT_EQ(bar->viewPill(ViewChoice::automatic)->hint(), c.shown);
        for (const ViewChoice other : {ViewChoice::list, ViewChoice::week, ViewChoice::day})
            EXPECT_TRUE(bar->viewPill(other)->hint().isEmpty());
        // Exactly one view pill is checked after each change of state.
        for (const ViewChoice v : kViewChoices)
            EXPECT_EQ(bar->viewPill(v)->isChecked(), v == c.view);
    }
}

TEST_F(ViewBarTest, ClicksReportTheChoiceAndLeaveTheStateToTheScreen)
{
    auto* bar = new ViewBar;
    column->addWidget(bar);
    bar->setState(TodoFilter::active, ViewChoice::automatic, QStringLiteral("list"));
    // Gives the pills their real positions before the mouse clicks.
    QApplication::processEvents();
    QSignalSpy filters(bar, &ViewBar::filterChosen);
    QSignalSpy views(bar, &ViewBar::viewChosen);

    QTest::mouseClick(bar->filterPill(TodoFilter::completed), Qt::LeftButton);
    QTest::mouseClick(bar->viewPill(ViewChoice::week), Qt::LeftButton);
    ASSERT_EQ(filters.count(), 1);
    // Each recorded signal is a list of arguments, so [0][0] is the first argument of the first
    // signal.
    EXPECT_EQ(filters[0][0].value<TodoFilter>(), TodoFilter::completed);
    ASSERT_EQ(views.count(), 1);
    EXPECT_EQ(views[0][0].value<ViewChoice>(), ViewChoice::week);
    // Until the screen says otherwise, the old choices stay drawn.
    EXPECT_TRUE(bar->filterPill(TodoFilter::active)->isChecked());
    // A click only emits the signal; the checked pill moves when the owner calls setState() with
    // the new choice. A pill that checked itself would show a choice the screen might not adopt.
    EXPECT_FALSE(bar->filterPill(TodoFilter::completed)->isChecked());
    EXPECT_TRUE(bar->viewPill(ViewChoice::automatic)->isChecked());

    // Clicking the current pill again keeps it chosen.
    QTest::mouseClick(bar->filterPill(TodoFilter::active), Qt::LeftButton);
    // A plain checkable button would switch itself off on a second click and leave no filter
    // marked.
    EXPECT_TRUE(bar->filterPill(TodoFilter::active)->isChecked());

    // Keyboard: Tab reaches the pills, Space chooses.
    bar->filterPill(TodoFilter::today)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar->filterPill(TodoFilter::today), Qt::Key_Space);
    // Reads the last signal and not a count, as the click on the current pill may have reported
    // too.
    EXPECT_EQ(filters.last()[0].value<TodoFilter>(), TodoFilter::today);
    EXPECT_EQ(bar->filterPill(TodoFilter::today)->accessibleName(), QStringLiteral("Show Today"));
    EXPECT_EQ(bar->viewPill(ViewChoice::day)->text(), QStringLiteral("Day"));
}

TEST_F(ViewBarTest, WrapsOntoASecondLineWhenNarrow)
{
    auto* bar = new ViewBar;
    column->addWidget(bar);
    column->addStretch();
    bar->setState(TodoFilter::all, ViewChoice::automatic, QStringLiteral("week"));
    // heightForWidth() only calculates, so both widths can be compared before the window is
    // resized.
    const int oneLine = bar->heightForWidth(1200);
    const int narrow = bar->heightForWidth(360);
    // The margin of 20 pixels demands a whole extra line and not just a small difference in
    // spacing.
    EXPECT_GT(narrow, oneLine + 20);
    window->resize(360, 700);
    QApplication::processEvents();
    // The first filter pill and the last view pill are the two ends of the bar, so if it wraps at
    // all, they land on different lines.
    const QRect first = bar->filterPill(TodoFilter::all)->geometry();
    const QRect last = bar->viewPill(ViewChoice::day)->geometry();
    EXPECT_GT(last.top(), first.bottom()) << "the day pill sits on a lower line";
    // Wrapping must also keep the last pill inside the bar and not let it run past the right edge.
    EXPECT_LE(last.right(), bar->width());
}

} // namespace
} // namespace orvel
