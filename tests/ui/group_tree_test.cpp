// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/group_tree.h"
#include "window_fixture.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QSignalSpy>

namespace orvel {
namespace {

// Tests the group tree in two layers: buildGroupTree, which turns a flat list of groups into own
// and shared rows, and GroupTree, the widget that shows them. Builder results are flattened to
// short strings, so a table of cases can state the expected tree. The widget tests load groups
// with setState, send mouse, key or menu events to a row and count signals. To fold a group they
// hand its id to setState themselves, after the widget has reported the wish with toggled.
Category group(std::int64_t id, const char* name, std::optional<std::int64_t> parent = std::nullopt, int count = 0,
               const char* access = "owner")
{
    Category c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    c.parent = parent;
    c.todoCount = count;
    c.access = QString::fromLatin1(access);
    return c;
}

// "name depth total", with "+" for a folded group and ">" for an open one with children.
QStringList rows(const QList<GroupNode>& nodes)
{
    // A folded group named Parent at the top level with five tasks in all gives "Parent 0 5+"; a
    // leaf ends after its total.
    QStringList out;
    for (const GroupNode& node : nodes)
        out.append(QStringLiteral("%1 %2 %3%4")
                       .arg(node.group.name)
                       .arg(node.depth)
                       .arg(node.total)
                       .arg(!node.hasChildren ? QString() : node.expanded ? QStringLiteral(">") : QStringLiteral("+")));
    return out;
}

QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

// The collapsed list holds group ids; own and shared hold the expected rows from top to bottom.
struct TreeCase {
    const char* what;
    QList<Category> groups;
    QList<std::int64_t> collapsed;
    QStringList own;
    QStringList shared;
};

// Totals add up from the leaves: with Low 4, Mid 2 and Top 1, Mid shows 2 + 4 = 6 and Top shows 1
// + 6 = 7. Folding does not change them.
TEST(BuildGroupTree, ListsEachSectionAsATree)
{
    // The input is often out of order, as with "zero" listed before its parent, so the builder may
    // not rely on parents coming first. In a loop, A and B name each other as parent, so neither
    // is a root and nothing below them is reached. In the last case Family stays at 2 and not 3,
    // because an own group does not count towards a shared one.
    const TreeCase cases[] = {
        {"names in lower-cased code order",
         {group(1, "work"), group(2, "Home"), group(3, "errands"), group(4, "Zoo"), group(5, "apple"),
          group(6, "Banana")},
         {},
         list({"apple 0 0", "Banana 0 0", "errands 0 0", "Home 0 0", "work 0 0", "Zoo 0 0"}),
         {}},
        {"a parent that is not loaded makes a root",
         {group(1, "Home", std::nullopt, 1), group(2, "Garden", 99, 4)},
         {},
         list({"Garden 0 4", "Home 0 1"}),
         {}},
        {"parent loops and what hangs below them are left out",
         {group(1, "A", 2), group(2, "B", 1), group(3, "under a loop", 1), group(4, "Self", 4), group(5, "Kept")},
         {},
         list({"Kept 0 0"}),
         {}},
        {"a parent counts its children",
         {group(3, "zero", 1, 0), group(1, "Parent", std::nullopt, 2), group(2, "three", 1, 3)},
         {},
         list({"Parent 0 5>", "three 1 3", "zero 1 0"}),
         {}},
        {"totals reach down every level",
         {group(1, "Top", std::nullopt, 1), group(2, "Mid", 1, 2), group(3, "Low", 2, 4)},
         {},
         list({"Top 0 7>", "Mid 1 6>", "Low 2 4"}),
         {}},
        {"a folded group hides its children and still counts them",
         {group(1, "Parent", std::nullopt, 2), group(2, "Child", 1, 3), group(3, "Other")},
         {1},
         list({"Other 0 0", "Parent 0 5+"}),
         {}},
        {"folding a child keeps the parent open",
         {group(1, "Top"), group(2, "Mid", 1, 1), group(3, "Low", 2, 4)},
         {2},
         list({"Top 0 5>", "Mid 1 5+"}),
         {}},
        {"a shared sub-group sits under its shared parent and folds",
         {group(10, "Family", std::nullopt, 2, "read"), group(11, "Meals", 10, 3, "write"), group(1, "Mine")},
         {},
         list({"Mine 0 0"}),
         list({"Family 0 5>", "Meals 1 3"})},
        {"a folded shared parent hides its sub-group",
         {group(10, "Family", std::nullopt, 2, "read"), group(11, "Meals", 10, 3, "write")},
         {10},
         {},
         list({"Family 0 5+"})},
        {"an own group below a shared one is a root of its own section",
         {group(10, "Family", std::nullopt, 2, "write"), group(1, "Mine", 10, 1)},
         {},
         list({"Mine 0 1"}),
         list({"Family 0 2"})},
    };
    for (const TreeCase& c : cases) {
        const GroupTreeModel model = buildGroupTree(c.groups, c.collapsed);
        EXPECT_EQ(rows(model.own), c.own) << c.what;
        EXPECT_EQ(rows(model.shared), c.shared) << c.what;
    }
}

class GroupTreeTest : public test::WindowTest {
protected:
    // The base class must run first, as it provides the column that the tree is added to.
    void SetUp() override
    {
        WindowTest::SetUp();
        tree = new GroupTree;
        column->addWidget(tree);
        // Tests refer to these by position as well as by id: groups[2] is Work with id 3,
        // groups[3] is Family with id 10.
        groups = {group(1, "Home", std::nullopt, 2), group(2, "Garden", 1, 3), group(3, "Work", std::nullopt, 4),
                  group(10, "Family", std::nullopt, 1, "read")};
        // The fourth argument lists the folded ids, and the last says whether there is an All
        // groups row.
        tree->setState(groups, {}, 3, {}, true);
        // Lets the layout run, so the rows have their sizes before a test clicks at fixed points
        // in them.
        QApplication::processEvents();
    }

    GroupTree* tree = nullptr;
    QList<Category> groups;
};

TEST_F(GroupTreeTest, ClickPicksARowAndAllGroupsPicksNothing)
{
    QSignalSpy picked(tree, &GroupTree::picked);
    // The point at x 150 lies well to the right of the chevron, which the folding test hits at x
    // 18.
    QTest::mouseClick(tree->rowFor(3), Qt::LeftButton, {}, QPoint(150, 18));
    QTest::mouseClick(tree->rowFor(std::nullopt), Qt::LeftButton, {}, QPoint(150, 18));
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0][0].value<std::optional<std::int64_t>>(), std::optional<std::int64_t>(3));
    EXPECT_EQ(picked[1][0].value<std::optional<std::int64_t>>(), std::nullopt);
}

TEST_F(GroupTreeTest, RightClickOrMenuKeyAsksToManageTheGroupWithoutPicking)
{
    QSignalSpy manage(tree, &GroupTree::manageRequested);
    QSignalSpy picked(tree, &GroupTree::picked);
    QWidget* work = tree->rowFor(3);
    // QTest's mouse and key helpers do not make context menu events, so both kinds are built and
    // sent by hand.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(100, 10), work->mapToGlobal(QPoint(100, 10)));
    QApplication::sendEvent(work, &click);
    tree->rowFor(10)->setFocus();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(10, 10), tree->rowFor(10)->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(tree->rowFor(10), &key);
    ASSERT_EQ(manage.size(), 2);
    EXPECT_EQ(manage[0][0].value<Category>(), groups[2]);
    // Family is shared by someone else, and it can be managed all the same.
    EXPECT_EQ(manage[1][0].value<Category>(), groups[3]);
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(GroupTreeTest, LongPressAsksToManageAndDoesNotPick)
{
    // The press time is a static setting. The destructor puts back 500 ms on every way out, also
    // when an ASSERT leaves the test early.
    struct ShortPress {
        ShortPress() { GroupTree::setLongPressMs(40); }
        ~ShortPress() { GroupTree::setLongPressMs(500); }
    } shortPress;
    QSignalSpy manage(tree, &GroupTree::manageRequested);
    QSignalSpy picked(tree, &GroupTree::picked);
    QWidget* home = tree->rowFor(1);
    QTest::mousePress(home, Qt::LeftButton, {}, QPoint(150, 18));
    ASSERT_TRUE(manage.wait(1000));
    // The release that ends a long press must not count as a click, which would pick the group.
    QTest::mouseRelease(home, Qt::LeftButton, {}, QPoint(150, 18));
    EXPECT_EQ(manage[0][0].value<Category>().id, 1);
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(GroupTreeTest, ChevronFoldsAndFoldedChildrenGoAway)
{
    QSignalSpy toggled(tree, &GroupTree::toggled);
    QSignalSpy picked(tree, &GroupTree::picked);
    // Shows that Garden has a row before folding, so its absence later means something.
    ASSERT_NE(tree->rowFor(2), nullptr);
    QTest::mouseClick(tree->rowFor(1), Qt::LeftButton, {}, QPoint(18, 18));
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_EQ(toggled[0][0].value<std::int64_t>(), 1);
    EXPECT_TRUE(picked.isEmpty()) << "the chevron only folds";

    tree->setState(groups, {}, 3, {1}, true);
    // A child of a folded group has no row at all, so rowFor gives null.
    EXPECT_EQ(tree->rowFor(2), nullptr);
    EXPECT_TRUE(tree->rowFor(1)->accessibleDescription().contains(QStringLiteral("collapsed")));
}

TEST_F(GroupTreeTest, KeyboardWalksTheRowsAndFoldsWithLeftAndRight)
{
    QSignalSpy toggled(tree, &GroupTree::toggled);
    QWidget* home = tree->rowFor(1);
    home->setFocus();
    // The rows run All groups, Home, Garden, Work, Family, so Down from Home reaches Garden.
    QTest::keyClick(home, Qt::Key_Down);
    EXPECT_TRUE(tree->rowFor(2)->hasFocus());
    QTest::keyClick(tree->rowFor(2), Qt::Key_Left);
    EXPECT_TRUE(home->hasFocus()) << "Left on a leaf goes to its parent";
    QTest::keyClick(home, Qt::Key_Up);
    EXPECT_TRUE(tree->rowFor(std::nullopt)->hasFocus());
    // Up has moved the focus to All groups, so it is put back before Home is folded.
    home->setFocus();
    QTest::keyClick(home, Qt::Key_Left);
    ASSERT_EQ(toggled.size(), 1) << "Left on an open parent folds it";

    tree->setState(groups, {}, 3, {1}, true);
    // The pointer taken before setState is still used here and below, so the tree has to keep the
    // row widget of a group that stays.
    EXPECT_TRUE(home->hasFocus()) << "the row of a group survives a new state";
    QTest::keyClick(home, Qt::Key_Right);
    // The spy still holds the signal from Left, so this second one is from Right.
    EXPECT_EQ(toggled.size(), 2) << "Right on a folded parent opens it";

    QSignalSpy picked(tree, &GroupTree::picked);
    QTest::keyClick(home, Qt::Key_Return);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].value<std::optional<std::int64_t>>(), std::optional<std::int64_t>(1));
}

TEST_F(GroupTreeTest, WithoutOwnGroupsItSaysHowToMakeOneAboveTheSharedOnes)
{
    tree->setState({groups[3]}, {}, std::nullopt, {}, false);
    QApplication::processEvents();
    // Gathers the labels anew at each call. isVisibleTo leaves out those hidden inside the tree,
    // whether or not the window itself is on screen.
    auto texts = [this] {
        QStringList shown;
        for (auto* label : tree->findChildren<QLabel*>())
            if (label->isVisibleTo(tree))
                shown.append(label->text());
        return shown;
    };
    EXPECT_TRUE(texts().contains(QStringLiteral("No groups yet. Use + to make one.")));
    EXPECT_TRUE(texts().contains(QStringLiteral("SHARED WITH ME")));
    // The last argument of setState was false, so there is no All groups row.
    EXPECT_EQ(tree->rowFor(std::nullopt), nullptr);
    ASSERT_NE(tree->rowFor(10), nullptr);
    EXPECT_EQ(tree->rowFor(10)->accessibleName(), QStringLiteral("Family"));

    tree->setState(groups, {}, std::nullopt, {}, false);
    EXPECT_FALSE(texts().contains(QStringLiteral("No groups yet. Use + to make one.")));
}

} // namespace
} // namespace orvel
