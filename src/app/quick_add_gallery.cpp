// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/screen_galleries.h"

#include "app/fixture_session.h"
#include "app/gallery.h"
#include "ui/top_bar.h"
#include "widgets/quick_add_field.h"
#include "widgets/search_bar.h"
#include "widgets/shortcuts_sheet.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace orvel {

namespace {

// The top of the list: the title bar and the quick-add line holding `typed`.
QWidget* quickAddPage(GalleryStage& stage, const QString& typed, const QString& refusal = {})
{
    auto* page = new QWidget;
    auto* session = new FixtureSession(page);
    session->signIn();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(QStringLiteral("My todos"));
    bar->setSubtitle(QStringLiteral("7 open · 1 done"));
    column->addWidget(bar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 16);
    auto* field = new QuickAddField(&session->todos);
    // The time is copied out so that the clock captures a plain value, not the session. It is set
    // before the text, so words such as "friday" or "tonight" are read against the fixture's time
    // and not the machine's.
    const QDateTime now = session->now;
    field->setClock([now] { return now; });
    field->setText(typed);
    body->addWidget(field);
    body->addStretch();
    column->addLayout(body, 1);
    // Focus only takes hold once the window is on screen. Deselecting comes after it, so that a
    // selection made on focusing does not cover the typed text.
    stage.afterShown([field] {
        field->focusField();
        field->editor()->deselect();
    });
    if (!refusal.isEmpty()) {
        // The refusal is pasted into the JSON without escaping, so it must hold no double quotes,
        // backslashes or line breaks.
        session->http.answer("POST", QStringLiteral("/todos/"),
                             QByteArray(R"({"detail":")") + refusal.toUtf8() + QByteArray(R"("})"), 400);
        // The service's own words, as a refused create shows them.
        stage.afterShown([field] { field->submit(); });
    }
    return page;
}

// The list screen's keys, as the sheet lists them.
QList<ShortcutGroup> listShortcuts()
{
    // Keys in one row are alternatives for the same action, such as Q or Ctrl+Space. These are
    // display texts only and bind nothing, so a shortcut changed elsewhere has to be changed here
    // too.
    return {
        {QStringLiteral("Tasks"),
         {{{QStringLiteral("Q"), QStringLiteral("Ctrl+Space")}, QStringLiteral("Add a task in plain words")},
          {{QStringLiteral("Ctrl+N")}, QStringLiteral("New task with every field")},
          {{QStringLiteral("Delete")}, QStringLiteral("Delete the selected task")}}},
        {QStringLiteral("Find"),
         {{{QStringLiteral("Ctrl+F"), QStringLiteral("/")}, QStringLiteral("Search the list")},
          {{QStringLiteral("Esc")}, QStringLiteral("Close the search and restore the list")}}},
        {QStringLiteral("List"),
         {{{QStringLiteral("Ctrl+1")}, QStringLiteral("All tasks")},
          {{QStringLiteral("Ctrl+2")}, QStringLiteral("Due today")},
          {{QStringLiteral("F5"), QStringLiteral("Ctrl+R")}, QStringLiteral("Reload")},
          {{QStringLiteral("?"), QStringLiteral("Ctrl+/")}, QStringLiteral("This list of shortcuts")}}},
    };
}

QWidget* searchPage(GalleryStage& stage)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TopBar(QStringLiteral("My todos")));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 16);
    auto* bar = new SearchBar;
    body->addWidget(bar);
    body->addStretch();
    column->addLayout(body, 1);
    // Query and count are both set by hand: no list stands behind this page, so the 2 is not the
    // result of a search. The count comes last so that setting the query cannot replace it.
    stage.afterShown([bar] {
        bar->open();
        bar->setQuery(QStringLiteral("cafe"));
        bar->setMatchCount(2);
    });
    return page;
}

QWidget* shortcutsPage(GalleryStage& stage)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new TopBar(QStringLiteral("My todos")));
    column->addStretch();
    // The sheet opens over the page, so it waits until the page is on screen.
    stage.afterShown([page] { showShortcutsSheet(page, QStringLiteral("Task list"), listShortcuts()); });
    return page;
}

} // namespace

// Only registers builders under their names; a page, with its own session where it needs one, is
// made when its builder is called with a stage.
void addQuickAddPages(Gallery& gallery)
{
    gallery.addPage(QStringLiteral("quickadd-empty"), [](GalleryStage& stage) { return quickAddPage(stage, {}); });
    gallery.addPage(QStringLiteral("quickadd-chips"), [](GalleryStage& stage) {
        return quickAddPage(stage, QStringLiteral("Send invoices friday 9am for 1h30 #work !high remind 30m before"));
    });
    gallery.addPage(QStringLiteral("quickadd-unknown-group"), [](GalleryStage& stage) {
        return quickAddPage(stage, QStringLiteral("Repot the basil tomorrow #Garden ~20m"));
    });
    // The one page here that passes a refusal, and so the one that submits its text once shown.
    gallery.addPage(QStringLiteral("quickadd-refused"), [](GalleryStage& stage) {
        return quickAddPage(stage, QStringLiteral("Call the plumber tonight !low"),
                            QStringLiteral("You cannot add tasks right now. Try again later."));
    });
    gallery.addPage(QStringLiteral("quickadd-search"), searchPage);
    gallery.addPage(QStringLiteral("quickadd-shortcuts"), shortcutsPage);
}

} // namespace orvel
