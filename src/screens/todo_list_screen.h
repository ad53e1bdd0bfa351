// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/category.h"
#include "models/task_search.h"
#include "models/todo.h"
#include "providers/todo_provider.h"
#include "screens/list_view_choice.h"
#include "widgets/app_context.h"
#include "widgets/group_drawer.h"
#include "widgets/shortcuts_sheet.h"
#include "widgets/task_detail.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace orvel {

class Avatar;
class Button;
class EmptyState;
class FloatingButton;
class IconButton;
class InvitationCard;
class OfflineBand;
class QuickAddField;
class SearchBar;
class SessionBand;
class SharedBanner;
class SidePanel;
class StatsRow;
class TextLabel;
class TodoListView;
class TopBar;
class ViewBar;
class WeekView;
class WidePlanner;

// The clock of the list's periodic reload: a repeating tick while started. The screen owns
// one; tests hand it one they tick by hand.
class PollClock : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start(int periodMs) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;

Q_SIGNALS:
    void ticked();
};

// A PollClock on a QTimer.
class TimerPollClock final : public PollClock {
    Q_OBJECT

public:
    explicit TimerPollClock(QObject* parent = nullptr);

    void start(int periodMs) override;
    void stop() override;
    [[nodiscard]] bool isActive() const override;

private:
    QTimer* m_timer;
};

// A PollClock that ticks only when told to, and only while started.
class ManualPollClock final : public PollClock {
    Q_OBJECT

public:
    using PollClock::PollClock;

    void start(int periodMs) override;
    void stop() override { m_active = false; }
    [[nodiscard]] bool isActive() const override { return m_active; }
    [[nodiscard]] int period() const { return m_period; }
    // One tick, when started.
    void tick();

private:
    bool m_active = false;
    int m_period = 0;
};

// The signed-in application's main screen. Below 900 pixels of width it is the narrow form (a
// title bar with the view bar, a drawer of groups, the list or the week view, a round add
// button); from 900 on the wide form (side panel, header, the list or the planner, the stats
// row and the selected task's detail docked at the right). Both forms share one list, so
// resizing across 900 keeps the selection, the scroll position and the keyboard focus.
//
// While shown it reloads the task store every 15 seconds, and the calendar events every
// fourth time. Minimising or hiding the main window (or the application being hidden or
// suspended) pauses the reload; showing it again reloads at once and restarts the count.
class TodoListScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int wideFrom = 900;
    static constexpr int pollPeriodMs = 15000;
    static constexpr int detailWidth = 340;

    explicit TodoListScreen(AppContext app, QWidget* parent = nullptr);
    ~TodoListScreen() override;

    // Seams: the reload clock and the current time. Set them before the screen is first shown.
    void setPollClock(std::unique_ptr<PollClock> clock);
    void setNow(std::function<QDateTime()> now);

    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] ListView resolvedView() const { return m_view; }
    [[nodiscard]] ViewChoice currentViewChoice() const;
    [[nodiscard]] std::optional<ViewChoice> viewOverride() const { return m_viewOverride; }
    [[nodiscard]] std::optional<std::int64_t> selectedTaskId() const { return m_selectedId; }
    [[nodiscard]] bool isPaused() const { return m_paused; }
    [[nodiscard]] int tickCount() const { return m_ticks; }
    [[nodiscard]] PollClock* pollClock() const { return m_clock.get(); }

    // What is on screen, for tests and the gallery.
    [[nodiscard]] TodoListView* list() const { return m_list; }
    [[nodiscard]] ViewBar* viewBar() const { return m_viewBar; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    // The page the current layout's body shows.
    [[nodiscard]] QWidget* body() const;
    // The empty or failure state when the body shows one.
    [[nodiscard]] EmptyState* emptyState() const;
    [[nodiscard]] QList<InvitationCard*> invitationCards() const;
    [[nodiscard]] SharedBanner* sharedBanner() const;
    // The round add button of the narrow layout, or "New task" of the wide one.
    [[nodiscard]] QWidget* addButton() const;
    [[nodiscard]] Avatar* avatar() const { return m_avatar; }
    [[nodiscard]] IconButton* menuButton() const { return m_menuButton; }
    [[nodiscard]] SidePanel* sidePanel() const { return m_sidePanel; }
    [[nodiscard]] TaskDetail* dockedDetail() const { return m_detail; }
    // The offline band, when it shows.
    [[nodiscard]] OfflineBand* offlineBand() const;
    // The band of an expired session, when it shows.
    [[nodiscard]] SessionBand* sessionBand() const;

    // Opens a task: its detail in a sheet (narrow), or selects it for the docked column (wide).
    void _show(const Todo& todo, bool wide);
    // Selects a task for the docked detail, or clears the selection.
    void selectTask(std::optional<std::int64_t> id);
    // Opens the task with this id as a click on its row would, once the tasks have loaded. A
    // task hidden by the selected group, the filter or a search is shown by widening the view
    // (all groups, all tasks, the search closed); one that is not there at all gets a notice.
    void openTask(std::int64_t id);
    void setViewOverride(ViewChoice choice);
    void openDrawer();
    void openAccountMenu();
    void openNewTask();
    // Restarts the reload clock at a tick count of 0.
    void _startPolling();
    // The events of 21 days back to 45 days ahead.
    void _loadEvents();
    // Tells what a tick box click on this task means: a tick, or the view-only notice.
    void toggleTask(const Todo& todo);
    void deleteTask(const Todo& todo);
    void _showGroupSheet(const Category& group);
    void _showAddCategory();

    // The quick add line and the search over the list, and the keys the shortcuts sheet lists.
    [[nodiscard]] QuickAddField* quickAdd() const { return m_quickAdd; }
    [[nodiscard]] SearchBar* searchBar() const { return m_searchBar; }
    [[nodiscard]] SearchBar* plannerSearchBar() const { return m_plannerSearch; }
    void focusQuickAdd();
    void openSearch();
    [[nodiscard]] QList<ShortcutGroup> shortcutList() const;

    // The application went to the background, or came back.
    void pause();
    void resume();

Q_SIGNALS:
    // The first frame that shows what the first finished load brought (tasks, or a state).
    void listPainted();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildNarrow();
    void buildWide();
    void buildShortcuts();
    void buildFinding();
    // What the list shows of the visible tasks while a search is open.
    [[nodiscard]] QList<Todo> refreshFinding(const QList<Todo>& visible);
    void applySearch();
    void closeSearch();
    // The search over the planner on screen: blocks of tasks that do not match fade.
    [[nodiscard]] bool plannerShown() const;
    void applyPlannerSearch();
    void closePlannerSearch();
    void refreshPlannerSearch();
    [[nodiscard]] bool listShown() const;
    void applyLayout();
    void refresh();
    void refreshInvitations();
    // Puts the quick add line over the empty state of an account without tasks, or back at the
    // top of the list.
    void placeQuickAdd(QWidget* emptyPage);
    void refreshDetail();
    void placeAddButton();
    void tick();
    void watchWindow();
    void updatePaused();
    void readOnlyNotice(const Todo& todo);
    // Moves a task carried onto a group of the side panel, with "Moved to GROUP" and Undo.
    void moveToGroup(const Todo& todo, const Category& group);
    static QCoro::Task<> sendMove(QPointer<QWidget> where, QPointer<TodoProvider> todos, std::int64_t id,
                                  Category group, std::optional<std::int64_t> from);
    // A quick add made this task: its row is selected and shown, with a short notice.
    void showAdded(const Todo& todo);
    // A deletion was undone: its row is selected and shown again, docked if it was.
    void showRestored(std::int64_t id);
    // Working without the service: the band, the controls that change tasks, the notice.
    void refreshOffline();
    void retryOffline();
    [[nodiscard]] bool offlineNotice();
    void reload();
    void afterFirstFrame();
    void openWhenLoaded();
    // Widens the list so that this loaded task is among its rows: all tasks instead of a filter
    // that leaves it out, no search that hides it.
    void revealTask(const Todo& todo);
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] bool canAdd() const;
    [[nodiscard]] QString emptyMessage(bool wide) const;

    AppContext m_app;
    std::unique_ptr<PollClock> m_clock;
    std::function<QDateTime()> m_now;

    QStackedLayout* m_layouts = nullptr;
    ViewBar* m_viewBar = nullptr;
    TodoListView* m_list = nullptr;
    QWidget* m_listHeader = nullptr;
    QVBoxLayout* m_listHeaderCards = nullptr;
    SharedBanner* m_banner = nullptr;
    OfflineBand* m_offline = nullptr;
    SessionBand* m_sessionBand = nullptr;

    // Narrow form.
    QWidget* m_narrow = nullptr;
    TopBar* m_topBar = nullptr;
    IconButton* m_menuButton = nullptr;
    Avatar* m_avatar = nullptr;
    QVBoxLayout* m_narrowBarSlot = nullptr;
    QVBoxLayout* m_narrowBandSlot = nullptr;
    QStackedWidget* m_narrowBody = nullptr;
    QWidget* m_narrowSpinner = nullptr;
    EmptyState* m_narrowError = nullptr;
    EmptyState* m_narrowEmpty = nullptr;
    QWidget* m_narrowListPage = nullptr;
    WeekView* m_weekView = nullptr;
    QWidget* m_weekHeader = nullptr;
    QVBoxLayout* m_weekHeaderCards = nullptr;
    SharedBanner* m_weekBanner = nullptr;
    FloatingButton* m_add = nullptr;
    QPointer<GroupDrawer> m_drawer;

    // Wide form.
    QWidget* m_widePage = nullptr;
    SidePanel* m_sidePanel = nullptr;
    TextLabel* m_wideTitle = nullptr;
    TextLabel* m_wideSubtitle = nullptr;
    Button* m_newTask = nullptr;
    QVBoxLayout* m_wideBarSlot = nullptr;
    QVBoxLayout* m_wideBandSlot = nullptr;
    QWidget* m_wideInvitations = nullptr;
    QVBoxLayout* m_wideInvitationCards = nullptr;
    QStackedWidget* m_wideBody = nullptr;
    QWidget* m_wideSpinner = nullptr;
    EmptyState* m_wideError = nullptr;
    EmptyState* m_wideEmpty = nullptr;
    QWidget* m_wideListPage = nullptr;
    WidePlanner* m_planner = nullptr;
    // The first day the planner showed before the window crossed to the other width.
    std::optional<QDateTime> m_plannerStart;
    StatsRow* m_stats = nullptr;
    QWidget* m_detailColumn = nullptr;
    QPointer<TaskDetail> m_detail;

    bool m_wide = false;
    bool m_layoutChosen = false;
    bool m_refreshing = false;
    ListView m_view = ListView::list;
    std::optional<ViewChoice> m_viewOverride;
    std::optional<std::int64_t> m_selectedId;
    QList<Invitation> m_shownInvitations;
    int m_ticks = 0;

    QPointer<QWidget> m_window;
    bool m_started = false;
    bool m_paused = false;
    bool m_appHidden = false;
    bool m_windowHidden = false;
    bool m_windowMinimised = false;

    // Quick add and search.
    QuickAddField* m_quickAdd = nullptr;
    SearchBar* m_searchBar = nullptr;
    SearchBar* m_plannerSearch = nullptr;
    std::unique_ptr<TaskSearch> m_search;
    QList<Todo> m_unsearched;
    std::optional<std::int64_t> m_selectionBeforeSearch;
    // The planner's search: the tasks it was indexed over, kept while they stay the same.
    std::unique_ptr<TaskSearch> m_plannerIndex;
    QList<Todo> m_plannerSearched;

    // Start-up: the first finished load, then the frame that shows it.
    bool m_sawLoad = false;
    bool m_loaded = false;
    bool m_awaitingPaint = false;
    bool m_painted = false;

    // Working without the service: whether the last refresh was offline, and the docked task
    // whose deletion is held back for undo.
    bool m_wasOffline = false;
    std::optional<std::int64_t> m_dockedWhenDeleted;

    // A task asked for from outside (a link, a notice) before the tasks had loaded.
    std::optional<std::int64_t> m_openWhenLoaded;
    // The group that was selected when opening a task loaded every group to find it.
    std::optional<std::int64_t> m_groupBeforeOpen;
};

} // namespace orvel
