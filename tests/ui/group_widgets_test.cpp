// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "ui/bottom_sheet.h"
#include "ui/dialog.h"
#include "ui/text_field.h"
#include "ui/toast.h"
#include "widgets/new_group_dialog.h"
#include "widgets/group_drawer.h"
#include "widgets/group_sheet.h"
#include "widgets/group_tree.h"
#include "widgets/side_panel.h"
#include "widgets/stats_row.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QSignalSpy>

namespace orvel {
namespace {

// Tests the widgets that show and create groups, from two plain functions for the sharing line and
// the task counts up to the sheet, drawer, side panel and new-group dialog in a real window.
// Overlays open over time, so a test waits for their opened signal before it uses what is inside.
// Buttons are looked up by text or accessible name. The dialog tests run on a FixtureSession and
// judge the dialog by the requests recorded there; those that add a group also wait for the
// store's reload before the session goes out of scope.
Category sharedGroup(const char* access, std::optional<QString> owner)
{
    Category c;
    c.id = 7;
    c.name = QStringLiteral("Family");
    c.access = QString::fromLatin1(access);
    c.ownerName = std::move(owner);
    return c;
}

// isShared follows from the number of shares, so the two cannot disagree: ownGroup(0) is private,
// ownGroup(1) is shared.
Category ownGroup(int shares)
{
    Category c;
    c.id = 3;
    c.name = QStringLiteral("Home");
    c.shareCount = shares;
    c.isShared = shares > 0;
    return c;
}

TEST(GroupSharingLine, SaysWhoTheGroupIsSharedWith)
{
    // One person takes the singular. An owner that is absent and an owner with an empty name are
    // different values, yet both must read "someone".
    const struct {
        Category group;
        const char* line;
    } cases[] = {
        {ownGroup(0), "Only you"},
        {ownGroup(1), "Shared with 1 person"},
        {ownGroup(3), "Shared with 3 persons"},
        {sharedGroup("read", QStringLiteral("Ana")), "Shared by Ana · view only"},
        {sharedGroup("write", QStringLiteral("Ana")), "Shared by Ana · you can edit"},
        {sharedGroup("read", std::nullopt), "Shared by someone · view only"},
        {sharedGroup("read", QString()), "Shared by someone · view only"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groupSharingLine(c.group), QString::fromUtf8(c.line)) << c.line;
}

TEST(CountTasks, CountsOpenDoneAndOpenTasksDueToday)
{
    const QDate today(2026, 3, 5);
    auto task = [](bool done, std::optional<QDate> due) {
        Todo t;
        t.completed = done;
        t.dueDate = due;
        return t;
    };
    const QList<Todo> todos{task(false, today), task(true, today), task(false, today.addDays(1)),
                            task(false, std::nullopt), task(true, std::nullopt)};
    // The order is total, open, done, due today. Of the five tasks three are open and two done;
    // two are due today, but one of them is done, so the last count is 1.
    EXPECT_EQ(countTasks(todos, today), (TaskCounts{5, 3, 2, 1}));
    // No tasks give the same result as default counts.
    EXPECT_EQ(countTasks({}, today), TaskCounts{});
}

class GroupWidgetsTest : public test::WindowTest {
protected:
    // Labels come first and buttons after them, so the order is not that of the screen; callers
    // only ask whether a text is contained. Hidden widgets are left out.
    QStringList shownTexts(QWidget* root)
    {
        QStringList out;
        for (auto* label : root->findChildren<QLabel*>())
            if (label->isVisible())
                out.append(label->text());
        for (auto* button : root->findChildren<QAbstractButton*>())
            if (button->isVisible())
                out.append(button->text());
        return out;
    }

    // Returns the first match, or null. The accessible name is tried too, for buttons that show no
    // text. Unlike shownTexts it does not ask whether the button is visible.
    QAbstractButton* button(QWidget* root, const QString& text)
    {
        for (auto* b : root->findChildren<QAbstractButton*>())
            if (b->text() == text || b->accessibleName() == text)
                return b;
        return nullptr;
    }
};

TEST_F(GroupWidgetsTest, OwnGroupSheetLeadsToTheSharingPage)
{
    struct Call {
        QString title;
        std::optional<std::int64_t> group;
        std::optional<std::int64_t> task;
    };
    std::optional<Call> call;
    AppContext app;
    // Stands in for the sharing page and keeps what it was asked to open. It writes to the local
    // call, which is declared before it.
    app.share = [&](QWidget*, const QString& title, std::optional<std::int64_t> group,
                    std::optional<std::int64_t> task) { call = Call{title, group, task}; };
    BottomSheet* sheet = showGroupSheet(central, app, ownGroup(1));
    // The spy is made after the sheet is shown, which works because opened is emitted later, from
    // the event loop.
    QSignalSpy opened(sheet, &Overlay::opened);
    ASSERT_TRUE(opened.wait(2000));
    const QStringList texts = shownTexts(sheet);
    EXPECT_TRUE(texts.contains(QStringLiteral("Shared with 1 person")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Share this group")));

    QAbstractButton* share = button(sheet, QStringLiteral("Share this group"));
    ASSERT_NE(share, nullptr);
    QTest::mouseClick(share, Qt::LeftButton);
    // Checked with no wait, so the click itself must start the closing.
    EXPECT_TRUE(sheet->isDismissing());
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->title, QStringLiteral("Home"));
    // Sharing names a group or a task; here the group id is set and the task stays empty.
    EXPECT_EQ(call->group, std::optional<std::int64_t>(3));
    EXPECT_EQ(call->task, std::nullopt);
}

TEST_F(GroupWidgetsTest, SharedGroupSheetSaysWhatTheUserMayDoAndOffersNoSharing)
{
    // With no owner name the advice falls back to "the owner". The access decides between looking
    // only and adding tasks.
    const struct {
        const char* access;
        std::optional<QString> owner;
        const char* may;
        const char* ask;
    } cases[] = {
        {"read", QStringLiteral("Ana"), "You can only look at this list", "Ask Ana to change your access."},
        {"write", std::nullopt, "You can add and tick off tasks", "Ask the owner to change your access."},
    };
    for (const auto& c : cases) {
        BottomSheet* sheet = showGroupSheet(central, AppContext{}, sharedGroup(c.access, c.owner));
        QSignalSpy opened(sheet, &Overlay::opened);
        ASSERT_TRUE(opened.wait(2000));
        // The notice is built as a button, so the same helper finds it, but it takes no focus.
        QAbstractButton* notice = button(sheet, QString::fromUtf8(c.may));
        ASSERT_NE(notice, nullptr) << c.may;
        EXPECT_EQ(notice->accessibleDescription(), QString::fromUtf8(c.ask));
        EXPECT_EQ(notice->focusPolicy(), Qt::NoFocus) << "a notice, not a button";
        // Only the owner gets the sharing entry.
        EXPECT_EQ(button(sheet, QStringLiteral("Share this group")), nullptr);
        sheet->dismiss();
        // dismissed comes after dismiss() has returned, so a spy made here still sees it. Waiting
        // for it keeps the old sheet from overlapping the one of the next case.
        QSignalSpy dismissed(sheet, &Overlay::dismissed);
        ASSERT_TRUE(dismissed.wait(2000));
    }
}

TEST_F(GroupWidgetsTest, DrawerStartsOnTheSelectedGroupAndClosesWhenAGroupIsPicked)
{
    auto* drawer = new GroupDrawer(central);
    // Group 7, the shared one, is selected, so its row should hold the focus once the drawer is
    // open.
    drawer->setState({ownGroup(0), sharedGroup("read", std::nullopt)}, {}, 7, {});
    QSignalSpy opened(drawer, &Overlay::opened);
    drawer->open();
    ASSERT_TRUE(opened.wait(2000));
    QWidget* family = drawer->tree()->rowFor(7);
    ASSERT_NE(family, nullptr);
    EXPECT_TRUE(family->hasFocus());

    QSignalSpy picked(drawer, &GroupDrawer::picked);
    // The rows are All groups, Home and Family, so two steps up from Family reach All groups.
    QTest::keyClick(family, Qt::Key_Up);
    QTest::keyClick(drawer->tree()->rowFor(3), Qt::Key_Up);
    QTest::keyClick(drawer->tree()->rowFor(std::nullopt), Qt::Key_Return);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].value<std::optional<std::int64_t>>(), std::nullopt) << "All groups picks no group";
    EXPECT_TRUE(drawer->isDismissing());
}

TEST_F(GroupWidgetsTest, DrawersNewGroupButtonClosesTheDrawerFirst)
{
    auto* drawer = new GroupDrawer(central);
    drawer->setState({}, {}, std::nullopt, {});
    QSignalSpy opened(drawer, &Overlay::opened);
    drawer->open();
    ASSERT_TRUE(opened.wait(2000));
    bool closingWhenAsked = false;
    // The state is read while the signal is being sent. Read after the click it would not show
    // whether closing came first.
    QObject::connect(drawer, &GroupDrawer::addRequested, [&] { closingWhenAsked = drawer->isDismissing(); });
    QTest::mouseClick(button(drawer, QStringLiteral("New group")), Qt::LeftButton);
    EXPECT_TRUE(closingWhenAsked);
}

TEST_F(GroupWidgetsTest, SidePanelSelectsTheFilterAndOnlyAllTasksLeavesTheGroup)
{
    auto* panel = new SidePanel;
    column->addWidget(panel);
    SidePanelState state;
    state.groups = {ownGroup(0)};
    // A selected group together with the filter "all" is the special case here: the group is the
    // selection, so All tasks must not claim to be.
    state.selectedGroup = 3;
    state.filter = TodoFilter::all;
    // Total, open, done and due today: All tasks reads the 6, and Completed reads the 2.
    state.counts = {6, 4, 2, 0};
    User user;
    user.name = QStringLiteral("Jane Doe");
    user.email = QStringLiteral("jane@example.com");
    state.user = user;
    panel->setState(state);
    QApplication::processEvents();

    EXPECT_FALSE(panel->navRow(TodoFilter::all)->accessibleDescription().contains(QStringLiteral("selected")))
        << "All tasks is not selected while a group is";
    EXPECT_EQ(panel->navRow(TodoFilter::all)->accessibleDescription(), QStringLiteral("6 tasks"));
    EXPECT_TRUE(shownTexts(panel).contains(QStringLiteral("Jane Doe")));
    EXPECT_TRUE(shownTexts(panel).contains(QStringLiteral("jane@example.com")));

    // The panel works from the state it was last given, so the change shows only after setState.
    state.filter = TodoFilter::completed;
    panel->setState(state);
    EXPECT_EQ(panel->navRow(TodoFilter::completed)->accessibleDescription(), QStringLiteral("2 tasks, selected"));

    QSignalSpy filters(panel, &SidePanel::filterPicked);
    QSignalSpy groups(panel, &SidePanel::groupPicked);
    QTest::mouseClick(panel->navRow(TodoFilter::today), Qt::LeftButton);
    EXPECT_EQ(filters.size(), 1);
    EXPECT_TRUE(groups.isEmpty()) << "Today keeps the group";
    // All tasks is the one entry here that also leaves the group, so it sends groupPicked with no
    // value besides filterPicked.
    QTest::mouseClick(panel->navRow(TodoFilter::all), Qt::LeftButton);
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[1][0].value<TodoFilter>(), TodoFilter::all);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0][0].value<std::optional<std::int64_t>>(), std::nullopt);

    // Up and Down walk from the filters into the groups and back.
    panel->navRow(TodoFilter::completed)->setFocus();
    // Completed is the last filter row and Home the first group row, so one Down crosses from one
    // list to the other.
    QTest::keyClick(panel->navRow(TodoFilter::completed), Qt::Key_Down);
    EXPECT_TRUE(panel->tree()->rowFor(3)->hasFocus());
    QTest::keyClick(panel->tree()->rowFor(3), Qt::Key_Up);
    EXPECT_TRUE(panel->navRow(TodoFilter::completed)->hasFocus());

    QSignalSpy add(panel, &SidePanel::addGroupRequested);
    QSignalSpy settings(panel, &SidePanel::settingsRequested);
    QSignalSpy logout(panel, &SidePanel::logoutRequested);
    QTest::mouseClick(button(panel, QStringLiteral("New group")), Qt::LeftButton);
    QTest::mouseClick(button(panel, QStringLiteral("Settings")), Qt::LeftButton);
    QTest::mouseClick(button(panel, QStringLiteral("Log out")), Qt::LeftButton);
    // Three clicks give three signals in total.
    EXPECT_EQ(add.size() + settings.size() + logout.size(), 3);
}

TEST_F(GroupWidgetsTest, SidePanelWithoutAUserSaysYou)
{
    auto* panel = new SidePanel;
    column->addWidget(panel);
    // A default state has neither a user nor groups.
    panel->setState({});
    QApplication::processEvents();
    EXPECT_TRUE(shownTexts(panel).contains(QStringLiteral("You")));
    EXPECT_EQ(panel->tree()->rowFor(std::nullopt), nullptr) << "the panel has no All groups row";
}

TEST_F(GroupWidgetsTest, StatsRowReadsItsCounts)
{
    auto* stats = new StatsRow;
    column->addWidget(stats);
    // Total 12, open 7, done 5, due today 3; the summary leaves out the open count.
    stats->setCounts(TaskCounts{12, 7, 5, 3});
    EXPECT_EQ(stats->summary(), QStringLiteral("12 total, 3 due today, 5 done"));
    EXPECT_EQ(stats->accessibleName(), stats->summary());
}

class NewGroupDialogTest : public GroupWidgetsTest {
protected:
    // Signing in comes before the dialog is built, because that loads the groups it offers. The
    // record is cleared next, so that posts and settle see only what the dialog causes. It also
    // fills in name for the test.
    Dialog* open(FixtureSession& session)
    {
        session.signIn();
        session.http.clearRequests();
        Dialog* dialog = showNewGroupDialog(central, session.todos);
        QSignalSpy opened(dialog, &Overlay::opened);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(opened.wait(2000));
        name = dialog->findChild<TextField*>(QStringLiteral("groupName"));
        return dialog;
    }

    static QStringList posts(const FixtureSession& session)
    {
        QStringList out;
        for (const QString& request : session.http.requests())
            if (request.startsWith(QStringLiteral("POST")))
                out.append(request);
        return out;
    }

    // The store's reload after an add has finished, so nothing outlives the session.
    static void settle(FixtureSession& session)
    {
        // Both conditions are needed: loading() is also false before the reload begins, and the
        // categories request alone does not mean that it has ended. This relies on open having
        // cleared the requests of the sign-in.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return session.http.requests().contains(QStringLiteral("GET /categories/")) && !session.todos.loading();
            },
            2000));
    }

    const QDateTime now{QDate(2026, 3, 5), QTime(10, 0)};
    // Null until open has found the field.
    TextField* name = nullptr;
};

TEST_F(NewGroupDialogTest, AddSendsTheTrimmedNameTheColourAndTheParent)
{
    FixtureSession session(nullptr, now);
    // The canned answer to the POST; without regard to it, the test checks the body that the
    // dialog sent.
    session.http.answer("POST", QStringLiteral("/categories/"),
                        R"({"id":9,"name":"Shopping","color":"#14b8a6","parent":3})", 201);
    Dialog* dialog = open(session);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->editor()->hasFocus()) << "the name field is focused";

    auto* parents = dialog->findChild<QComboBox*>();
    ASSERT_NE(parents, nullptr);
    QStringList entries;
    for (int i = 0; i < parents->count(); ++i)
        entries.append(parents->itemText(i));
    // The user's own groups as the tree lists them; shared groups take no sub-groups.
    const QString indent(3, QChar(0x2002));
    // The sub-group is indented by three en spaces for its depth and also carries its parent's
    // name.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("No parent (top level)"), QStringLiteral("Home"),
                                    QStringLiteral("Work"), indent + QStringLiteral("Work / Launch")}));
    // Counting from zero, entry 3 is Work / Launch.
    parents->setCurrentIndex(3);

    QSignalSpy finished(dialog, &Dialog::finished);
    // The blanks around the name are typed on purpose; the body below must hold "Shopping" without
    // them.
    QTest::keyClicks(name->editor(), QStringLiteral("  Shopping "));
    QTest::keyClick(name->editor(), Qt::Key_Return);
    // The dialog closes at once and does not wait for the answer, so the request is awaited
    // separately below.
    EXPECT_EQ(finished.size(), 1) << "Enter adds and closes";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posts(session).isEmpty(); }, 2000));
    EXPECT_EQ(posts(session), QStringList{QStringLiteral("POST /categories/")});
    // The body is compared byte for byte, so the order of the keys counts too. No swatch was
    // touched, so the colour is that of the default one.
    EXPECT_EQ(session.http.bodies().last(), QByteArray(R"({"name":"Shopping","color":"#14b8a6","parent":3})"));
    settle(session);
}

TEST_F(NewGroupDialogTest, SwatchesAreChosenByClickOrArrowKeysAndTopLevelSendsNoParent)
{
    FixtureSession session(nullptr, now);
    session.http.answer("POST", QStringLiteral("/categories/"), R"({"id":9,"name":"Trips","color":"#0ea5e9"})", 201);
    Dialog* dialog = open(session);
    QList<QAbstractButton*> swatches;
    // The swatches are the only checkable buttons in the dialog, which is how they are told from
    // its actions.
    for (auto* b : dialog->findChildren<QAbstractButton*>())
        if (b->isCheckable())
            swatches.append(b);
    ASSERT_EQ(swatches.size(), 6);
    EXPECT_TRUE(swatches[0]->isChecked());
    QTest::mouseClick(swatches[3], Qt::LeftButton);
    EXPECT_TRUE(swatches[3]->isChecked());
    // Choosing one swatch releases the one before it.
    EXPECT_FALSE(swatches[0]->isChecked());
    swatches[3]->setFocus(Qt::TabFocusReason);
    // One step right from swatch 3 moves both focus and choice to swatch 4, whose colour is the
    // one in the body below.
    QTest::keyClick(swatches[3], Qt::Key_Right);
    EXPECT_TRUE(swatches[4]->hasFocus());
    EXPECT_TRUE(swatches[4]->isChecked()) << "the arrow keys choose as they move";

    name->setText(QStringLiteral("Trips"));
    dialog->defaultAction()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posts(session).isEmpty(); }, 2000));
    // Top level is sent as an explicit null, not by leaving the key out.
    EXPECT_EQ(session.http.bodies().last(), QByteArray(R"({"name":"Trips","color":"#0ea5e9","parent":null})"));
    settle(session);
}

TEST_F(NewGroupDialogTest, BlankNameClosesAndCreatesNothing)
{
    FixtureSession session(nullptr, now);
    Dialog* dialog = open(session);
    QSignalSpy finished(dialog, &Dialog::finished);
    name->setText(QStringLiteral("  "));
    dialog->defaultAction()->click();
    EXPECT_EQ(finished.size(), 1);
    // A request would be sent a little after the dialog closes, so an immediate check could pass
    // too early.
    QTest::qWait(50);
    EXPECT_TRUE(posts(session).isEmpty());
}

TEST_F(NewGroupDialogTest, WithoutGroupsThereIsNoParentDropDown)
{
    FixtureSession session(nullptr, now);
    // Must come before open, which signs in and so loads the groups.
    session.serveGroups("[]");
    Dialog* dialog = open(session);
    EXPECT_EQ(dialog->findChild<QComboBox*>(), nullptr);
    QStringList captions;
    for (auto* label : dialog->findChildren<QLabel*>())
        captions.append(label->text());
    // The caption has to be missing along with the drop-down. Hidden labels are gathered as well,
    // so hiding it would not be enough.
    EXPECT_FALSE(captions.contains(QStringLiteral("Parent group (optional)")));
}

TEST_F(NewGroupDialogTest, ARefusedGroupIsSaidInANoticeAndNothingEscapes)
{
    FixtureSession session(nullptr, now);
    session.http.answer("POST", QStringLiteral("/categories/"), R"({"detail":"You already have a group of that name."})",
                        400);
    Dialog* dialog = open(session);
    name->setText(QStringLiteral("Home"));
    dialog->defaultAction()->click();
    // The notice is looked up on the page, not in the dialog, because the dialog closes before the
    // refusal arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Toast::current(central) != nullptr; }, 2000));
    EXPECT_EQ(Toast::current(central)->text(), QStringLiteral("You already have a group of that name."));
}

} // namespace
} // namespace orvel
