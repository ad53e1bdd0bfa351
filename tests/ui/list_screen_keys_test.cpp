// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "list_screen_fixture.h"
#include "screens/todo_list_screen.h"
#include "ui/bottom_sheet.h"
#include "widgets/quick_add_field.h"
#include "widgets/search_bar.h"
#include "widgets/todo_list_view.h"
#include "widgets/week_grid.h"
#include "widgets/week_view.h"
#include "widgets/wide_planner.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Q, Ctrl+F, / and ? on the task list, in the narrow and the wide layout.
class ListScreenKeys : public test::ListScreenTest<::testing::TestWithParam<int>> {
protected:
    // The base SetUp has to run first, because the session is used right after it. The screen is
    // shown after sign-in, at the width given by the test parameter, and the list gets the focus
    // last so that each test starts with the keyboard there.
    void SetUp() override
    {
        ListScreenTest::SetUp();
        session->signIn();
        showScreen(GetParam());
        screen->list()->setFocus();
    }
};

TEST_P(ListScreenKeys, QFocusesQuickAddAtTheTopOfTheList)
{
    ASSERT_NE(screen->quickAdd(), nullptr);
    QTest::keyClick(screen->list(), Qt::Key_Q);
    EXPECT_TRUE(screen->quickAdd()->isVisible());
    EXPECT_TRUE(screen->quickAdd()->editor()->hasFocus());
    // Typing "q" into the line types it.
    QTest::keyClicks(screen->quickAdd()->editor(), QStringLiteral("q"));
    EXPECT_EQ(screen->quickAdd()->text(), QStringLiteral("q"));

    // The line still holds "q", so two Escapes are sent and the focus is checked only after the
    // second. What the first one does alone is not pinned here.
    QTest::keyClick(screen->quickAdd()->editor(), Qt::Key_Escape);
    QTest::keyClick(screen->quickAdd()->editor(), Qt::Key_Escape);
    EXPECT_TRUE(screen->list()->hasFocus());
    // Ctrl+Space is a second way into the quick-add line. Sending it after the Escapes also shows
    // that the way in works more than once.
    QTest::keyClick(screen->list(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(screen->quickAdd()->editor()->hasFocus());
}

TEST_P(ListScreenKeys, SearchFiltersTheListAndEscRestoresItAndTheSelection)
{
    const QList<std::int64_t> before = rows();
    // At least three rows are needed, so that before[1] is neither the first nor the last row and
    // a selection that falls back to an end of the list is noticed.
    ASSERT_GT(before.size(), 2);
    screen->list()->setCurrentTaskId(before[1]);

    QTest::keyClick(screen->list(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(screen->searchBar()->isOpen());
    // The title says "dentist" in lower case, so one match for the upper-case query shows that
    // case is ignored.
    QTest::keyClicks(screen->searchBar()->editor(), QStringLiteral("DENTIST"));
    EXPECT_EQ(rows(), QList<std::int64_t>{103});
    EXPECT_EQ(screen->searchBar()->countText(), QStringLiteral("1 match"));

    QTest::keyClick(screen->searchBar()->editor(), Qt::Key_Escape);
    EXPECT_FALSE(screen->searchBar()->isOpen());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(screen->list()->currentTaskId(), before[1]);

    // "/" opens it too, with an empty query that shows everything.
    QTest::keyClick(screen->list(), Qt::Key_Slash);
    EXPECT_TRUE(screen->searchBar()->isOpen());
    EXPECT_EQ(rows(), before);
}

TEST_P(ListScreenKeys, SearchMarksTheFoundWordInTheRowAndClosingClearsTheMark)
{
    // Amber-tinted pixels in the left part of a row, where the title's found word sits.
    const auto markedPixels = [this](std::int64_t id) {
        const QRect row = screen->list()->rowRect(id);
        // The row's rectangle is in viewport coordinates, so the viewport is grabbed and not the
        // list. On a scaled display the image has more pixels than the rectangle, which is why the
        // loops use the image's own size.
        const QImage image = screen->list()->viewport()->grab(row).toImage();
        int marked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The condition adds 1 or 0. White fails because its blue is not below 215, and a
                // grey fails because red and blue are equal. A pale amber such as (254, 240, 180)
                // passes: 254 > 230, 240 > 200, 180 < 215 and 254 - 180 = 74 > 30.
                marked += c.red() > 230 && c.green() > 200 && c.blue() < 215 && c.red() - c.blue() > 30;
            }
        }
        return marked;
    };
    QTest::keyClick(screen->list(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(screen->searchBar()->editor(), QStringLiteral("dentist"));
    ASSERT_EQ(rows(), QList<std::int64_t>{103});
    // "Book the dentist": the mark covers about seven letters' width of the title line.
    EXPECT_GT(markedPixels(103), 200);

    QTest::keyClick(screen->searchBar()->editor(), Qt::Key_Escape);
    // The full list is back, so the row may sit elsewhere. markedPixels asks for its rectangle on
    // each call and follows it.
    EXPECT_EQ(markedPixels(103), 0);
}

// The planner has a search bar of its own, apart from the list's. Its grid receives the ids that
// match: no value means that no search is in force, while an empty set means that nothing matches.
TEST_P(ListScreenKeys, SearchOverThePlannerFadesWhatDoesNotMatchAndEscEndsIt)
{
    screen->setViewOverride(ViewChoice::week);
    WeekGrid* grid = plannerGrid();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();

    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    SearchBar* bar = screen->plannerSearchBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_FALSE(screen->searchBar()->isOpen());
    EXPECT_FALSE(grid->searchMatches().has_value()); // nothing typed: nothing fades
    QTest::keyClicks(bar->editor(), QStringLiteral("Dentist"));
    EXPECT_EQ(grid->searchMatches(), std::optional<QSet<std::int64_t>>(QSet<std::int64_t>{103}));
    EXPECT_EQ(bar->countText(), QStringLiteral("1 match"));

    QTest::keyClick(bar->editor(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(grid->searchMatches().has_value());

    // Going back to the list while the planner's search is open ends that search.
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(bar->editor(), QStringLiteral("dentist"));
    screen->setViewOverride(ViewChoice::list);
    // isOpen is asked here because isVisible could be false merely because the planner is no
    // longer on show.
    EXPECT_FALSE(bar->isOpen());
    EXPECT_EQ(rows().size(), session->app().todos->visibleTodos().size());
}

TEST_P(ListScreenKeys, ThePlannerFadeFollowsTheQueryAfterTheTasksChange)
{
    screen->setViewOverride(ViewChoice::week);
    WeekGrid* grid = plannerGrid();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    SearchBar* bar = screen->plannerSearchBar();
    QTest::keyClicks(bar->editor(), QStringLiteral("dentist"));
    ASSERT_EQ(grid->searchMatches(), std::optional<QSet<std::int64_t>>(QSet<std::int64_t>{103}));

    // A load brings other titles: the open query is matched against them, not the old ones.
    QByteArray tasks = FixtureSession::demoTasks(test::kListNow);
    // The word moves from task 103 to task 104, so the expected set changes from {103} to {104}.
    // Matches remembered from before the load would still say 103.
    tasks.replace("Book the dentist", "Book the barber");
    tasks.replace("Plan the team offsite", "Drive Sam to the dentist");
    session->serveTasks(tasks);
    session->reload();
    EXPECT_EQ(grid->searchMatches(), std::optional<QSet<std::int64_t>>(QSet<std::int64_t>{104}));
    EXPECT_EQ(bar->countText(), QStringLiteral("1 match"));

    // So does the next keystroke, and another filter of the same tasks.
    QTest::keyClick(bar->editor(), Qt::Key_Backspace);
    // The query is now "dentis", which is still found in the title of 104 alone.
    EXPECT_EQ(grid->searchMatches(), std::optional<QSet<std::int64_t>>(QSet<std::int64_t>{104}));
    session->todos.setFilter(TodoFilter::completed);
    // An empty set and not a missing value: the search is still open, but no completed task
    // matches it.
    EXPECT_EQ(grid->searchMatches(), std::optional<QSet<std::int64_t>>(QSet<std::int64_t>{}));
}

TEST_P(ListScreenKeys, QuestionMarkListsTheScreensShortcuts)
{
    QTest::keyClick(screen->list(), Qt::Key_Question);
    auto* sheet = screen->window()->findChild<BottomSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("shortcuts")), nullptr);
}

// Each value becomes GetParam() and is passed to showScreen, so each test above runs once narrow
// and once wide.
INSTANTIATE_TEST_SUITE_P(Layouts, ListScreenKeys, ::testing::Values(420, 1280));

} // namespace
