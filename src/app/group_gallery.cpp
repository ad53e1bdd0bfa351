// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/screen_galleries.h"

#include "app/fixture_session.h"
#include "app/gallery.h"
#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "ui/avatar.h"
#include "ui/dialog.h"
#include "ui/text_field.h"
#include "ui/icon_button.h"
#include "ui/top_bar.h"
#include "widgets/group_drawer.h"
#include "widgets/group_sheet.h"
#include "widgets/new_group_dialog.h"
#include "widgets/side_panel.h"
#include "widgets/stats_row.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Fills the fields that every fixture group sets. The parent is stored as an id alone: parentName,
// like ownerName and the sharing fields, is left for the caller to set where a page needs it.
Category demoGroup(std::int64_t id, const char* name, const char* colour, int count,
                   std::optional<std::int64_t> parent = std::nullopt, const char* access = "owner")
{
    Category group;
    group.id = id;
    group.name = QString::fromUtf8(name);
    group.color = QString::fromLatin1(colour);
    group.todoCount = count;
    group.parent = parent;
    group.access = QString::fromLatin1(access);
    return group;
}

// The order and the ids are relied on below: the sheet pages take the first entry (owned and
// shared out) and the last (someone else's, read access), and the selected side panel page refers
// to ids 2 and 20. A group added at either end changes what those sheets show.
QList<Category> demoGroups()
{
    Category work = demoGroup(4, "Work", "#0ea5e9", 12);
    work.isShared = true;
    work.shareCount = 2;
    Category family = demoGroup(20, "Family", "#a855f7", 5, std::nullopt, "write");
    family.ownerName = QStringLiteral("Ana Lima");
    // Parent 20 is Family. Its names are copied from that object, so the child cannot disagree
    // with its parent when the fixture is edited.
    Category meals = demoGroup(21, "Meals", "#f59e0b", 2, 20, "write");
    meals.ownerName = family.ownerName;
    meals.parentName = family.name;
    Category club = demoGroup(22, "Book club", "#f43f5e", 3, std::nullopt, "read");
    club.ownerName = QStringLiteral("Sam Okafor");
    // Parent 1 is Home, which is built inline in the returned list, so its name has to be repeated
    // here and for the kitchen group.
    Category garden = demoGroup(2, "Garden", "#10b981", 3, 1);
    garden.parentName = QStringLiteral("Home");
    Category kitchen = demoGroup(3, "Kitchen renovation and the long list of everything it needs", "#f59e0b", 1, 1);
    kitchen.parentName = QStringLiteral("Home");
    return {work,
            demoGroup(1, "Home", "#14b8a6", 2),
            garden,
            kitchen,
            demoGroup(5, "errands", "#f43f5e", 4),
            demoGroup(6, "Reading", "#a855f7", 0),
            family,
            meals,
            club};
}

// The narrow list behind a drawer or a sheet: a title bar and a quiet body.
QWidget* backdrop()
{
    // Returned without a parent; the widgets added to its layout become its children and are
    // deleted with it.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(QStringLiteral("My todos"));
    bar->setSubtitle(QStringLiteral("12 open · 3 done"));
    auto* menu = new IconButton(QStringLiteral("menu"), QStringLiteral("Groups"), 40);
    menu->setTint(PaletteRole::text);
    bar->setLeading(menu);
    bar->addAction(new Avatar(QStringLiteral("JD"), 34));
    column->addWidget(bar);
    auto* body = new TextLabel(QStringLiteral("Pick up the parcel\nCall the bank about the card\nWater the plants"),
                               TextStyle::body, PaletteRole::muted);
    body->setContentsMargins(20, 20, 20, 20);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The stretch factor hands the body all the height the bar leaves, and the top alignment keeps
    // its text right under the bar.
    column->addWidget(body, 1);
    return page;
}

QWidget* drawerPage(GalleryStage& stage)
{
    QWidget* page = backdrop();
    // The drawer is made in a step that runs once the window is shown and laid out, so it opens
    // over a page that already has its size. The step holds a bare pointer, so the page must still
    // exist when the steps run.
    stage.afterShown([page] {
        auto* drawer = new GroupDrawer(page);
        drawer->setState(demoGroups(), {}, 1, {}, true);
        drawer->open();
    });
    return page;
}

// The group is taken and captured by value: callers pass an element of a temporary list, which is
// gone long before the step runs.
QWidget* sheetPage(GalleryStage& stage, Category group)
{
    QWidget* page = backdrop();
    stage.afterShown([page, group] { showGroupSheet(page, AppContext{}, group); });
    return page;
}

QWidget* dialogPage(GalleryStage& stage)
{
    QWidget* page = backdrop();
    auto* session = new FixtureSession(page);
    session->signIn();
    stage.afterShown([page, session] {
        Dialog* dialog = showNewGroupDialog(page, session->todos);
        // The field is looked up by object name and type. If either changes, findChild returns
        // null and the page is still rendered, only without the sample name.
        if (auto* name = dialog->findChild<TextField*>(QStringLiteral("groupName")))
            name->setText(QStringLiteral("Groceries"));
    });
    return page;
}

User demoUser()
{
    User user;
    user.name = QStringLiteral("Jane Doe");
    user.email = QStringLiteral("jane.doe@example.com");
    return user;
}

// The side panel in the frame of the wide layout, with the stats row under an empty body.
QWidget* sidePanelPage(GalleryStage&, std::optional<std::int64_t> selected, TodoFilter filter,
                       QList<std::int64_t> collapsed)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* panel = new SidePanel;
    SidePanelState state;
    state.groups = demoGroups();
    state.selectedGroup = selected;
    state.filter = filter;
    state.collapsed = std::move(collapsed);
    // Kept in the state because the stats row below reads the same counts, which keeps both parts
    // of the page in step.
    state.counts = TaskCounts{18, 13, 5, 3};
    state.user = demoUser();
    panel->setState(state);
    row->addWidget(panel);

    auto* main = new QWidget;
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // On a narrow stage the panel keeps its width and the rest gives way.
    main->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* title = new TextLabel(selected ? QStringLiteral("Garden") : QStringLiteral("My todos"), TextStyle::display);
    title->setContentsMargins(28, 24, 28, 2);
    column->addWidget(title);
    auto* date = new TextLabel(QStringLiteral("Thursday, Mar 5"), TextStyle::body, PaletteRole::muted);
    date->setContentsMargins(28, 0, 28, 0);
    column->addWidget(date);
    // The stretch takes up the spare height and so pushes the stats row to the bottom edge.
    column->addStretch(1);
    auto* stats = new StatsRow;
    stats->setCounts(state.counts);
    column->addWidget(stats);
    // Only this side has a stretch factor, so extra width on a wide stage goes here and not to the
    // panel.
    row->addWidget(main, 1);
    return page;
}

} // namespace

// Each builder makes its fixture data afresh when it is called, so no page sees changes made by
// another, whatever the order or the number of renders.
void addGroupPages(Gallery& gallery)
{
    gallery.addPage(QStringLiteral("group-drawer"), drawerPage);
    gallery.addPage(QStringLiteral("group-sheet-own"), [](GalleryStage& stage) {
        return sheetPage(stage, demoGroups()[0]);
    });
    gallery.addPage(QStringLiteral("group-sheet-shared"), [](GalleryStage& stage) {
        return sheetPage(stage, demoGroups().last());
    });
    gallery.addPage(QStringLiteral("group-new-dialog"), dialogPage);
    gallery.addPage(QStringLiteral("group-side-panel"), [](GalleryStage& stage) {
        return sidePanelPage(stage, std::nullopt, TodoFilter::all, {});
    });
    gallery.addPage(QStringLiteral("group-side-panel-selected"), [](GalleryStage& stage) {
        // Garden (2) is selected and Family (20), the parent of Meals, is collapsed. Garden's own
        // parent, Home (1), is left out of the collapsed list.
        return sidePanelPage(stage, 2, TodoFilter::today, {20});
    });
}

} // namespace orvel
