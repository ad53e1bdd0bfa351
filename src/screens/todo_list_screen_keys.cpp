// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The list screen's quick add line, its search and its shortcuts sheet.
#include "screens/todo_list_screen.h"

#include "providers/undo_queue.h"
#include "ui/toast.h"
#include "widgets/todo_list_model.h"
#include "widgets/quick_add_field.h"
#include "widgets/search_bar.h"
#include "widgets/shortcuts_sheet.h"
#include "widgets/todo_list_view.h"
#include "widgets/week_view.h"
#include "widgets/wide_planner.h"

#include <QKeySequence>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

namespace orvel {

// Wires up the ways of finding and adding tasks on the list screen: a quick add line, one search
// bar for the list and another for the planners, and the keys that reach them. The list search
// narrows rows: m_unsearched keeps the full list, m_search indexes it, and applySearch shows the
// matches until closeSearch puts the full list back. The planner search removes nothing; it hands
// the ids of matching tasks to the planner and the week view. refreshFinding and
// refreshPlannerSearch carry an open search over to new data. An index holds positions in the list
// it was built from, so the two must be replaced together.
void TodoListScreen::buildFinding()
{
    // Both sit at the top of the list's header, so both layouts show them over the rows.
    auto* header = qobject_cast<QVBoxLayout*>(m_listHeader->layout());
    m_searchBar = new SearchBar;
    // The planners have no header of their own: their search sits under the view bar.
    m_plannerSearch = new SearchBar;
    m_quickAdd = new QuickAddField(m_app.todos);
    if (header) {
        header->insertWidget(0, m_searchBar);
        header->insertWidget(1, m_quickAdd);
    }
    m_quickAdd->setClock([this] { return now(); });
    connect(m_quickAdd, &QuickAddField::dismissed, this, [this] { m_list->setFocus(Qt::OtherFocusReason); });
    connect(m_quickAdd, &QuickAddField::created, this, &TodoListScreen::showAdded);
    connect(m_searchBar, &SearchBar::queryChanged, this, &TodoListScreen::applySearch);
    connect(m_searchBar, &SearchBar::closed, this, &TodoListScreen::closeSearch);
    connect(m_plannerSearch, &SearchBar::queryChanged, this, &TodoListScreen::applyPlannerSearch);
    connect(m_plannerSearch, &SearchBar::closed, this, &TodoListScreen::closePlannerSearch);
    connect(m_plannerSearch, &SearchBar::activated, this, [this] {
        if (QWidget* planner = body())
            planner->setFocus(Qt::OtherFocusReason);
    });
    // While a search is open the list holds only the matches, so its front row is the first match.
    // The empty check matters because front() needs at least one element.
    connect(m_searchBar, &SearchBar::activated, this, [this] {
        if (m_list->todos().isEmpty())
            return;
        m_list->setCurrentTaskId(m_list->todos().front().id);
        m_list->setFocus(Qt::OtherFocusReason);
    });

    // The widget-with-children context lets a key fire only while the focus is on this screen or
    // inside it.
    const auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* action = new QShortcut(keys, this);
        action->setContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_Q), [this] { focusQuickAdd(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), [this] { focusQuickAdd(); });
    shortcut(QKeySequence::Find, [this] { openSearch(); });
    shortcut(QKeySequence(Qt::Key_Slash), [this] { openSearch(); });
    // A focused text field keeps Ctrl+Z for its own text: it claims the key before any shortcut.
    shortcut(QKeySequence::Undo, [this] {
        if (m_app.todos)
            UndoQueue::of(*m_app.todos).undo();
    });
    installShortcutsSheet(this, QStringLiteral("Task list"), [this] { return shortcutList(); });
}

// Selects and reveals the new task where the list shows it, then names its category in a toast.
void TodoListScreen::showAdded(const Todo& todo)
{
    QString group;
    if (todo.category && m_app.todos) {
        for (const Category& each : m_app.todos->categories()) {
            if (each.id == *todo.category)
                group = each.name;
        }
    }
    // The index is invalid when the list has no row for the task, for example because an open
    // search leaves it out. The selection then stays put, and the toast is still shown.
    const QModelIndex row = m_list->todoModel()->indexOfTask(todo.id);
    if (row.isValid()) {
        m_list->setCurrentTaskId(todo.id);
        m_list->scrollTo(row, QAbstractItemView::EnsureVisible);
    }
    Toast::dismissCurrent(this);
    // A category named Work gives "Added to Work". No category, an id that is not in the store or
    // an empty name leaves group empty and gives plain "Added".
    Toast::show(this, group.isEmpty() ? QStringLiteral("Added") : QStringLiteral("Added to ") + group);
}

bool TodoListScreen::listShown() const
{
    const QWidget* page = body();
    return page && (page == m_narrowListPage || page == m_wideListPage);
}

void TodoListScreen::focusQuickAdd()
{
    if (offlineNotice())
        return;
    // The week view and the planner have no line of their own: the full editor stands in.
    const bool overEmptyState = body() && body()->isAncestorOf(m_quickAdd) && !listShown();
    // On the week view the list is not shown and the body does not contain the line, so the editor
    // opens. A body that is no list page but hosts the line passes the first test and gets the
    // focus. A line hidden by refreshFinding, when canAdd() is false, also leads to the editor.
    if ((!listShown() && !overEmptyState) || !m_quickAdd->isVisibleTo(this)) {
        openNewTask();
        return;
    }
    m_list->scrollToTop();
    m_quickAdd->focusField();
}

void TodoListScreen::openSearch()
{
    if (plannerShown()) {
        m_plannerSearch->open();
        // Applied after opening, since applyPlannerSearch returns at once while the bar is closed.
        applyPlannerSearch();
        return;
    }
    if (!listShown())
        return;
    // The full list and the selection are remembered only on the first opening. If 2 of 10 tasks
    // match and the shortcut is pressed again, saving here would keep just those 2, and closing
    // would lose the other 8.
    if (!m_searchBar->isOpen()) {
        m_unsearched = m_list->todos();
        m_selectionBeforeSearch = m_list->currentTaskId();
        m_search.reset();
    }
    m_list->scrollToTop();
    m_searchBar->open();
}

// Takes the full list about to be shown and returns the rows to display: the same list without a
// search, or only its matches while one is open.
QList<Todo> TodoListScreen::refreshFinding(const QList<Todo>& visible)
{
    if (m_quickAdd)
        m_quickAdd->setVisible(canAdd());
    // Replaced even during a search, so that closing it restores the current tasks and not those
    // from when it was opened.
    m_unsearched = visible;
    m_search.reset();
    if (!m_searchBar || !m_searchBar->isOpen())
        return visible;
    m_search = std::make_unique<TaskSearch>(visible);
    const QList<qsizetype> matches = m_search->matching(m_searchBar->query());
    m_searchBar->setMatchCount(matches.size());
    QList<Todo> shown;
    shown.reserve(matches.size());
    for (const qsizetype index : matches)
        shown.append(visible[index]);
    return shown;
}

void TodoListScreen::applySearch()
{
    if (!m_searchBar->isOpen())
        return;
    // Built on the first use after a reset, then reused for each query. Its results are positions
    // in m_unsearched.
    if (!m_search)
        m_search = std::make_unique<TaskSearch>(m_unsearched);
    const QString query = m_searchBar->query();
    const QList<qsizetype> matches = m_search->matching(query);
    QList<Todo> shown;
    shown.reserve(matches.size());
    for (const qsizetype index : matches)
        shown.append(m_unsearched[index]);
    // Filtering is no choice of the user's: the selection stays as it was.
    m_refreshing = true;
    m_list->setSearchQuery(query);
    m_list->setTodos(shown);
    m_refreshing = false;
    m_searchBar->setMatchCount(matches.size());
}

void TodoListScreen::closeSearch()
{
    m_search.reset();
    m_refreshing = true;
    m_list->setSearchQuery({});
    m_list->setTodos(m_unsearched);
    // Comes after setTodos, because the remembered task may have no row among the matches. It runs
    // while m_refreshing is still set, so the restored selection does not pass for the user's
    // choice.
    m_list->setCurrentTaskId(m_selectionBeforeSearch);
    m_refreshing = false;
    m_list->setFocus(Qt::OtherFocusReason);
}

bool TodoListScreen::plannerShown() const
{
    const QWidget* page = body();
    return page && ((m_planner && page == m_planner) || (m_weekView && page == m_weekView));
}

void TodoListScreen::applyPlannerSearch()
{
    if (!m_plannerSearch->isOpen())
        return;
    // No value means no search is active; an empty set means a search that matched nothing. A
    // query of spaces alone counts as no search.
    std::optional<QSet<std::int64_t>> matches;
    const QString query = m_plannerSearch->query();
    if (!query.trimmed().isEmpty()) {
        // Folding the texts of every task is most of a search's work: it is done once for the
        // tasks shown, and each keystroke only scans.
        if (!m_plannerIndex) {
            // This copy stays beside the index to turn match positions into ids, even if the
            // store's list changes meanwhile.
            m_plannerSearched = m_app.todos->visibleTodos();
            m_plannerIndex = std::make_unique<TaskSearch>(m_plannerSearched);
        }
        matches.emplace();
        for (const qsizetype index : m_plannerIndex->matching(query))
            matches->insert(m_plannerSearched[index].id);
        m_plannerSearch->setMatchCount(matches->size());
    }
    // Whichever of the two views exist get the result, not just the one on screen, so both hold
    // the same matches.
    if (m_planner)
        m_planner->setSearchMatches(matches);
    if (m_weekView)
        m_weekView->setSearchMatches(matches);
}

void TodoListScreen::closePlannerSearch()
{
    m_plannerIndex.reset();
    m_plannerSearched.clear();
    if (m_planner)
        m_planner->setSearchMatches(std::nullopt);
    if (m_weekView)
        m_weekView->setSearchMatches(std::nullopt);
    // With the list back on screen plannerShown() is false, and the focus is left where it is.
    if (QWidget* page = body(); page && plannerShown())
        page->setFocus(Qt::OtherFocusReason);
}

void TodoListScreen::refreshPlannerSearch()
{
    if (!m_plannerSearch || !m_plannerSearch->isOpen())
        return;
    // The search belongs to the planner: going back to the list ends it.
    if (!plannerShown()) {
        m_plannerSearch->close();
        return;
    }
    // Only other tasks (a load, a change, another filter) need a new index; the list the store
    // hands on unchanged compares by its shared data alone.
    if (m_plannerIndex && m_app.todos->visibleTodos() != m_plannerSearched)
        m_plannerIndex.reset();
    // Runs even when the index was kept, so the views receive the matches again after a refresh.
    applyPlannerSearch();
}

// Supplies only the text of the sheet; changing a key here does not change what it does. New and
// Undo are spelled the platform's way through QKeySequence, and the other keys are fixed text.
QList<ShortcutGroup> TodoListScreen::shortcutList() const
{
    return {
        {QStringLiteral("Tasks"),
         {{{QStringLiteral("Q"), QStringLiteral("Ctrl+Space")}, QStringLiteral("Add a task in plain words")},
          {{QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText)}, QStringLiteral("New task with every field")},
          {{QStringLiteral("Enter")}, QStringLiteral("Open the selected task")},
          {{QStringLiteral("Space")}, QStringLiteral("Tick the selected task off, or back on")},
          {{QStringLiteral("F2")}, QStringLiteral("Edit the selected task")},
          {{QStringLiteral("Ctrl+Enter")}, QStringLiteral("Save the task in the editor")},
          {{QStringLiteral("Esc")}, QStringLiteral("Close the task's detail")},
          {{QStringLiteral("Delete")}, QStringLiteral("Delete the selected task")},
          {{QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)},
           QStringLiteral("Undo the last deletion or tick-off while its notice shows")}}},
        {QStringLiteral("Find"),
         {{{QStringLiteral("Ctrl+F"), QStringLiteral("/")}, QStringLiteral("Search the tasks (the planner fades the rest)")},
          {{QStringLiteral("Enter")}, QStringLiteral("Go to the first match")},
          {{QStringLiteral("Esc")}, QStringLiteral("Close the search and restore the view")}}},
        {QStringLiteral("List"),
         {{{QStringLiteral("Ctrl+1")}, QStringLiteral("Show all tasks")},
          {{QStringLiteral("Ctrl+2")}, QStringLiteral("Show today's tasks")},
          {{QStringLiteral("Ctrl+3")}, QStringLiteral("Show active tasks")},
          {{QStringLiteral("Ctrl+4")}, QStringLiteral("Show completed tasks")},
          {{QStringLiteral("F5"), QStringLiteral("Ctrl+R")}, QStringLiteral("Reload")},
          {{QStringLiteral("?"), QStringLiteral("Ctrl+/")}, QStringLiteral("This list of shortcuts")}}},
    };
}

} // namespace orvel
