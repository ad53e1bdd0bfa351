// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/todo_list_screen.h"

#include "models/user.h"
#include "platform/date_format.h"
#include "providers/auth_provider.h"
#include "providers/settings_provider.h"
#include "providers/undo_queue.h"
#include "theme/brand_mark.h"
#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "ui/avatar.h"
#include "ui/button.h"
#include "ui/divider.h"
#include "ui/empty_state.h"
#include "ui/icon_button.h"
#include "ui/menu.h"
#include "ui/spinner.h"
#include "ui/toast.h"
#include "ui/top_bar.h"
#include "widgets/group_drawer.h"
#include "widgets/group_sheet.h"
#include "widgets/invitation_card.h"
#include "widgets/new_group_dialog.h"
#include "widgets/offline_band.h"
#include "widgets/quick_add_field.h"
#include "widgets/search_bar.h"
#include "widgets/shared_banner.h"
#include "widgets/todo_list_delegate.h"
#include "widgets/todo_list_model.h"
#include "widgets/side_panel.h"
#include "widgets/stats_row.h"
#include "widgets/task_detail.h"
#include "widgets/todo_list_view.h"
#include "widgets/view_bar.h"
#include "widgets/week_view.h"
#include "widgets/wide_planner.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <utility>

namespace orvel {

namespace {

// Deletions still held back for undo reach the service while the session lasts; the wait for
// them is short, so that signing out never hangs on a slow service.
QCoro::Task<> signOut(AuthProvider* auth, TodoProvider* todos)
{
    if (todos)
        co_await UndoQueue::of(*todos).flush();
    if (!auth)
        co_return;
    // The callers in this screen drop the returned task, so a failed logout is caught and logged
    // here; nobody awaits it to see the error.
    try {
        co_await auth->logout();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Signing out failed: ") + QString::fromUtf8(error.what());
    }
}

// The span of calendar events that _loadEvents asks for: 21 days back and 45 days ahead, in
// seconds. The LL suffix makes the product 64 bits wide.
constexpr qint64 eventsBackSeconds = 21LL * 24 * 3600;
constexpr qint64 eventsAheadSeconds = 45LL * 24 * 3600;

// A centred progress ring: the body while the first load runs.
QWidget* spinnerPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new Spinner(32, 3), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// A page whose one child is placed by the screen (the shared list, moved between layouts).
QWidget* slotPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
}

EmptyState* failureState()
{
    return new EmptyState(QStringLiteral("cloud_off"), QStringLiteral("Could not load"), {}, QStringLiteral("Try again"));
}

EmptyState* clearState()
{
    return new EmptyState(QStringLiteral("celebration"), QStringLiteral("All clear"), {});
}

// No group selected counts as not shared. Any access other than "owner" counts as shared, whether
// or not it allows editing.
bool ownedByOthers(const std::optional<Category>& group)
{
    return group && group->access != QStringLiteral("owner");
}

// The wide form's column of pending invitations, and the narrow list's header items.
QVBoxLayout* cardColumn(QWidget* holder, int top, int sides)
{
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(sides, top, sides, 0);
    column->setSpacing(10);
    return column;
}

void clearCards(QVBoxLayout* column)
{
    // takeAt hands over the layout item but not its widget, so both are released separately; it
    // returns null once the column is empty. deleteLater keeps a card alive until control is back
    // in the event loop, in case this was set off from one of its own handlers, and hide takes it
    // off the screen meanwhile.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

TimerPollClock::TimerPollClock(QObject* parent)
    : PollClock(parent)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &PollClock::ticked);
}

void TimerPollClock::start(int periodMs)
{
    // Long test runs poll faster than any user would be served: ORVEL_POLL_INTERVAL_MS.
    static const int testPeriodMs = qEnvironmentVariableIntValue("ORVEL_POLL_INTERVAL_MS");
    // An unset or unreadable variable reads as 0, which selects the period asked for. The value is
    // read once per process, so changing the variable later has no effect.
    m_timer->start(testPeriodMs > 0 ? testPeriodMs : periodMs);
}

void TimerPollClock::stop()
{
    m_timer->stop();
}

bool TimerPollClock::isActive() const
{
    return m_timer->isActive();
}

// Only notes the period and that the clock runs; no time passes by itself. Ticks come from calls
// to tick().
void ManualPollClock::start(int periodMs)
{
    m_period = periodMs;
    m_active = true;
}

void ManualPollClock::tick()
{
    // A stopped clock swallows ticks, as a stopped timer would, so pausing the screen can be
    // observed with this clock too.
    if (m_active)
        Q_EMIT ticked();
}

// Builds both forms up front and shares one list, view bar and offline band between them. These
// have no place until applyLayout at the end puts them into the form that fits the width. Until
// then refresh() returns early, so signals that arrive during construction do no harm. Each
// provider in the context may be null.
TodoListScreen::TodoListScreen(AppContext app, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_viewBar(new ViewBar)
    , m_list(new TodoListView)
    , m_offline(new OfflineBand)
{
    // Set before anything else, because the polling methods and the destructor use m_clock without
    // checking it.
    setPollClock(std::make_unique<TimerPollClock>());

    // The narrow list's header items: invitation cards, then the shared banner.
    m_listHeader = new QWidget;
    auto* headerColumn = new QVBoxLayout(m_listHeader);
    // The header's cards line up with the task cards under them.
    headerColumn->setContentsMargins(TodoListDelegate::sidePadding, 0, TodoListDelegate::sidePadding, 0);
    headerColumn->setSpacing(10);
    m_listHeaderCards = new QVBoxLayout;
    m_listHeaderCards->setContentsMargins(0, 0, 0, 0);
    m_listHeaderCards->setSpacing(10);
    headerColumn->addLayout(m_listHeaderCards);
    m_banner = new SharedBanner;
    headerColumn->addWidget(m_banner);
    m_list->setHeaderWidget(m_listHeader);
    m_list->setAccessibleName(QStringLiteral("Tasks"));

    m_layouts = new QStackedLayout(this);
    buildNarrow();
    buildWide();
    buildShortcuts();
    buildFinding();

    connect(m_viewBar, &ViewBar::filterChosen, this, [this](TodoFilter filter) {
        if (m_app.todos)
            m_app.todos->setFilter(filter);
    });
    connect(m_viewBar, &ViewBar::viewChosen, this, &TodoListScreen::setViewOverride);
    // m_wide is read when the row is opened, not when the connection is made, so the same
    // connection serves both forms.
    connect(m_list, &TodoListView::openRequested, this, [this](const Todo& todo) { _show(todo, m_wide); });
    connect(m_list, &TodoListView::toggleRequested, this, &TodoListScreen::toggleTask);
    connect(m_list, &TodoListView::deleteRequested, this, &TodoListScreen::deleteTask);
    connect(m_list, &TodoListView::editRequested, this, [this](const Todo& todo) {
        if (m_app.editTask)
            m_app.editTask(this, todo);
    });
    connect(m_list, &TodoListView::refreshRequested, this, &TodoListScreen::reload);
    // With the detail column open, moving through the rows moves the detail along.
    connect(m_list, &TodoListView::currentTaskChanged, this, [this] {
        // The last comparison stops a loop: selectTask itself moves the list's current row, which
        // brings control back here. The m_wide and m_detail tests mean that arrow keys never open
        // a detail, they only change an open one.
        const std::optional<std::int64_t> current = m_list->currentTaskId();
        if (!m_refreshing && m_wide && m_detail && current && current != m_selectedId)
            selectTask(current);
    });
    // The list draws on its viewport, so that is where eventFilter can see its paint events.
    m_list->viewport()->installEventFilter(this);

    if (m_app.todos) {
        connect(m_app.todos, &TodoProvider::changed, this, &TodoListScreen::refresh);
        connect(&UndoQueue::of(*m_app.todos), &UndoQueue::deleteUndone, this, &TodoListScreen::showRestored);
    }
    if (m_app.settings)
        connect(m_app.settings, &SettingsProvider::changed, this, &TodoListScreen::refresh);
    if (m_app.auth)
        connect(m_app.auth, &AuthProvider::changed, this, &TodoListScreen::refresh);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Only hidden and suspended count. An application that is merely inactive, with its window
        // behind another, goes on polling.
        m_appHidden = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
        updatePaused();
    });
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));

    connect(m_offline, &OfflineBand::retryRequested, this, &TodoListScreen::retryOffline);
    // What the last session kept shows at once, while the first load runs.
    if (m_app.todos)
        m_app.todos->showCached();

    setFocusProxy(m_list);
    // The first call always picks a form, since m_layoutChosen is still false. It also runs the
    // first full refresh.
    applyLayout();
}

TodoListScreen::~TodoListScreen()
{
    // No tick may arrive while the members are being torn down.
    m_clock->stop();
    // The filter sits on the top-level window, which can outlive this screen.
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_drawer)
        m_drawer->dismiss();
}

// Swaps the clock without changing whether polling runs: a running clock is stopped and its
// replacement started with the usual period, an idle one is replaced by an idle one. The
// connection to the old clock goes away with it.
void TodoListScreen::setPollClock(std::unique_ptr<PollClock> clock)
{
    const bool running = m_clock && m_clock->isActive();
    if (m_clock)
        m_clock->stop();
    m_clock = std::move(clock);
    connect(m_clock.get(), &PollClock::ticked, this, &TodoListScreen::tick);
    if (running)
        m_clock->start(pollPeriodMs);
}

// The planner and the week view are built on first use, so either may not exist yet; refresh()
// hands them m_now when it creates them. The closing refresh redraws whatever depends on the date.
void TodoListScreen::setNow(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    m_list->setClock(m_now);
    if (m_weekView)
        m_weekView->setClock(m_now);
    if (m_planner)
        m_planner->setClock(m_now);
    refresh();
}

// Without a clock set through setNow, the system time is used.
QDateTime TodoListScreen::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTime();
}

// The band and bar slots and the list page stay empty here. applyLayout moves the shared widgets
// in whenever the narrow form becomes the current one.
void TodoListScreen::buildNarrow()
{
    m_narrow = new QWidget;
    auto* column = new QVBoxLayout(m_narrow);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_topBar = new TopBar;
    m_menuButton = new IconButton(QStringLiteral("menu"), QStringLiteral("Groups"), 40);
    m_menuButton->setTint(PaletteRole::text);
    m_menuButton->setIconSize(22);
    m_topBar->setLeading(m_menuButton);
    m_avatar = new Avatar(QString(), 36);
    m_avatar->setToolTip(QStringLiteral("Account"));
    m_avatar->setAccessibleName(QStringLiteral("Account"));
    m_topBar->addAction(m_avatar);
    column->addWidget(m_topBar);
    m_narrowBandSlot = new QVBoxLayout;
    m_narrowBandSlot->setContentsMargins(0, 0, 0, 8);
    column->addLayout(m_narrowBandSlot);

    m_narrowBarSlot = new QVBoxLayout;
    m_narrowBarSlot->setContentsMargins(16, 2, 16, 10);
    column->addLayout(m_narrowBarSlot);

    m_narrowBody = new QStackedWidget;
    m_narrowSpinner = spinnerPage();
    m_narrowError = failureState();
    m_narrowEmpty = clearState();
    m_narrowListPage = slotPage();
    // The casts give the braced list a single element type; without them it could not be deduced
    // from mixed pointers.
    for (QWidget* page : {m_narrowSpinner, static_cast<QWidget*>(m_narrowError), static_cast<QWidget*>(m_narrowEmpty),
                          m_narrowListPage})
        m_narrowBody->addWidget(page);
    // eventFilter watches this body for the paint that ends start-up.
    m_narrowBody->installEventFilter(this);
    column->addWidget(m_narrowBody, 1);

    // A child of the page but in no layout, so that it floats over the body. placeAddButton gives
    // it size and position and must run again when the page changes size.
    m_add = new FloatingButton(QStringLiteral("add"), QStringLiteral("New task"), m_narrow);
    m_add->raise();

    connect(m_menuButton, &IconButton::clicked, this, &TodoListScreen::openDrawer);
    connect(m_avatar, &Avatar::clicked, this, &TodoListScreen::openAccountMenu);
    connect(m_add, &FloatingButton::clicked, this, &TodoListScreen::openNewTask);
    connect(m_narrowError, &EmptyState::actionTriggered, this, &TodoListScreen::reload);
    m_topBar->watch(m_list);
    m_narrow->installEventFilter(this);
    m_layouts->addWidget(m_narrow);
}

// The counterpart of buildNarrow: side panel, main column and a detail column that stays hidden
// until refreshDetail has a task to dock. Its slots too are filled by applyLayout.
void TodoListScreen::buildWide()
{
    m_widePage = new QWidget;
    auto* row = new QHBoxLayout(m_widePage);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidePanel = new SidePanel;
    m_sidePanel->setFixedWidth(SidePanel::panelWidth);
    row->addWidget(m_sidePanel);

    auto* main = new QWidget;
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_wideBandSlot = new QVBoxLayout;
    m_wideBandSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_wideBandSlot);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(28, 22, 28, 12);
    header->setSpacing(16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_wideTitle = new TextLabel({}, TextStyle::display);
    m_wideTitle->setTextFormat(Qt::PlainText);
    m_wideTitle->setElide(Qt::ElideRight);
    m_wideSubtitle = new TextLabel({}, TextStyle::body, PaletteRole::muted);
    m_wideSubtitle->setTextFormat(Qt::PlainText);
    m_wideSubtitle->setElide(Qt::ElideRight);
    titles->addWidget(m_wideTitle);
    titles->addWidget(m_wideSubtitle);
    header->addLayout(titles, 1);
    m_newTask = new Button(QStringLiteral("New task"), ButtonKind::filled, ButtonSize::compact);
    m_newTask->setIconName(QStringLiteral("add"));
    m_newTask->setToolTip(QStringLiteral("New task (Ctrl+N)"));
    header->addWidget(m_newTask, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_wideBarSlot = new QVBoxLayout;
    m_wideBarSlot->setContentsMargins(28, 0, 28, 12);
    column->addLayout(m_wideBarSlot);

    m_wideInvitations = new QWidget;
    m_wideInvitationCards = cardColumn(m_wideInvitations, 0, 28);
    // Replaces the margins that cardColumn has just set, to add 12 below the cards.
    m_wideInvitationCards->setContentsMargins(28, 0, 28, 12);
    column->addWidget(m_wideInvitations);

    m_wideBody = new QStackedWidget;
    m_wideSpinner = spinnerPage();
    m_wideError = failureState();
    m_wideEmpty = clearState();
    m_wideListPage = slotPage();
    // The list pads its cards by sidePadding itself. Taking that off the margin puts the cards'
    // edges at 28, in line with the header above.
    m_wideListPage->layout()->setContentsMargins(28 - TodoListDelegate::sidePadding, 0, 28 - TodoListDelegate::sidePadding, 0);
    for (QWidget* page :
         {m_wideSpinner, static_cast<QWidget*>(m_wideError), static_cast<QWidget*>(m_wideEmpty), m_wideListPage})
        m_wideBody->addWidget(page);
    m_wideBody->installEventFilter(this);
    column->addWidget(m_wideBody, 1);

    m_stats = new StatsRow;
    column->addWidget(m_stats);
    row->addWidget(main, 1);

    m_detailColumn = new QWidget;
    m_detailColumn->setFixedWidth(detailWidth);
    auto* detailLayout = new QHBoxLayout(m_detailColumn);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    // The divider is added first and stays; refreshDetail adds and removes the task detail after
    // it.
    detailLayout->addWidget(new Divider(Qt::Vertical));
    m_detailColumn->hide();
    row->addWidget(m_detailColumn);

    connect(m_newTask, &Button::clicked, this, &TodoListScreen::openNewTask);
    connect(m_wideError, &EmptyState::actionTriggered, this, &TodoListScreen::reload);

    connect(m_sidePanel, &SidePanel::filterPicked, this, [this](TodoFilter filter) {
        if (m_app.todos)
            m_app.todos->setFilter(filter);
    });
    connect(m_sidePanel, &SidePanel::groupPicked, this, [this](std::optional<std::int64_t> id) {
        if (m_app.todos)
            m_app.todos->setCategoryFilter(id);
    });
    connect(m_sidePanel, &SidePanel::groupToggled, this, [this](std::int64_t id) {
        if (m_app.todos)
            m_app.todos->toggleGroupExpanded(id);
    });
    connect(m_sidePanel, &SidePanel::manageRequested, this, &TodoListScreen::_showGroupSheet);
    connect(m_sidePanel, &SidePanel::addGroupRequested, this, &TodoListScreen::_showAddCategory);
    connect(m_sidePanel, &SidePanel::settingsRequested, this, [this] {
        if (m_app.openSettings)
            m_app.openSettings(this);
    });
    connect(m_sidePanel, &SidePanel::logoutRequested, this, [this] { signOut(m_app.auth, m_app.todos); });
    m_layouts->addWidget(m_widePage);
}

void TodoListScreen::buildShortcuts()
{
    const auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* action = new QShortcut(keys, this);
        // The keys work only while the focus is in this screen or one of its children, so they do
        // not fire while another window has the focus.
        action->setContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::New, [this] { openNewTask(); });
    shortcut(QKeySequence(Qt::Key_F5), [this] { reload(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { reload(); });
    const std::array filters{TodoFilter::all, TodoFilter::today, TodoFilter::active, TodoFilter::completed};
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const TodoFilter filter = filters[i];
        // Qt's digit keys have consecutive codes, so the position picks the key: index 2 gives
        // Ctrl+3 for the active filter. The filter is captured by value, because the array is gone
        // when the shortcut fires.
        shortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i))), [this, filter] {
            if (m_app.todos)
                m_app.todos->setFilter(filter);
        });
    }
}

// A view picked in the bar wins over the default from the settings; without settings the choice is
// automatic.
ViewChoice TodoListScreen::currentViewChoice() const
{
    if (m_viewOverride)
        return *m_viewOverride;
    return m_app.settings ? m_app.settings->defaultView() : ViewChoice::automatic;
}

void TodoListScreen::setViewOverride(ViewChoice choice)
{
    // Kept in this screen only; the settings' default view is not touched.
    m_viewOverride = choice;
    refresh();
}

QString TodoListScreen::title() const
{
    return m_wide ? m_wideTitle->text() : m_topBar->title();
}

QString TodoListScreen::subtitle() const
{
    if (m_wide)
        return m_wideSubtitle->text();
    // Counted afresh, with the same wording that refresh() gives to the top bar.
    const TodoProvider* todos = m_app.todos;
    return todos ? QStringLiteral("%1 open · %2 done").arg(todos->openCount()).arg(todos->doneCount()) : QString();
}

QWidget* TodoListScreen::body() const
{
    return m_wide ? m_wideBody->currentWidget() : m_narrowBody->currentWidget();
}

// The failure page and the all-clear page are both EmptyState, so a result that is not null can
// mean either. The spinner and the list page give null.
EmptyState* TodoListScreen::emptyState() const
{
    return qobject_cast<EmptyState*>(body());
}

QList<InvitationCard*> TodoListScreen::invitationCards() const
{
    QList<InvitationCard*> cards;
    // Each form has its own set of cards, and the narrow week view a third one. The column is
    // chosen by what is on screen, so the result never mixes the sets.
    QLayout* column = m_wide                                            ? static_cast<QLayout*>(m_wideInvitationCards)
                      : m_weekView && body() == m_weekView ? m_weekHeaderCards
                                                            : m_listHeaderCards;
    for (int i = 0; i < column->count(); ++i) {
        if (auto* card = qobject_cast<InvitationCard*>(column->itemAt(i)->widget()))
            cards.append(card);
    }
    return cards;
}

SharedBanner* TodoListScreen::sharedBanner() const
{
    // The wide form names the owner in its subtitle instead of a banner.
    if (m_wide)
        return nullptr;
    // isVisibleTo asks whether the banner would show once its parent does, so the answer holds
    // even before the window is on screen.
    if (m_weekView && body() == m_weekView)
        return m_weekBanner->isVisibleTo(m_weekHeader) ? m_weekBanner : nullptr;
    return m_banner->isVisibleTo(m_listHeader) && body() == m_narrowListPage ? m_banner : nullptr;
}

QWidget* TodoListScreen::addButton() const
{
    if (m_wide)
        return m_newTask->isVisibleTo(m_widePage) ? m_newTask : nullptr;
    return m_add->isVisibleTo(m_narrow) ? m_add : nullptr;
}

bool TodoListScreen::canAdd() const
{
    if (!m_app.todos)
        return false;
    const std::optional<Category> active = m_app.todos->activeCategory();
    // With no group selected adding is allowed; with one, its own access decides.
    return !active || active->canEdit();
}

QString TodoListScreen::emptyMessage(bool wide) const
{
    const std::optional<Category> active = m_app.todos ? m_app.todos->activeCategory() : std::nullopt;
    // In a group the user cannot edit, advice to add a task would be useless, so the message names
    // the owner, or "The owner" when no name is known.
    if (active && !active->canEdit()) {
        const QString owner = active->ownerName && !active->ownerName->isEmpty() ? *active->ownerName
                                                                                 : QStringLiteral("The owner");
        return owner + QStringLiteral(" has nothing open in this group.");
    }
    return wide ? QStringLiteral("Nothing here. Use New task to add one.")
                : QStringLiteral("Nothing here. Tap + to add a task.");
}

// Switches between the two forms when the width crosses wideFrom, moving the shared widgets
// across. What the move would lose, namely the focus and the scroll position, is read first and
// restored after.
void TodoListScreen::applyLayout()
{
    const bool wide = width() >= wideFrom;
    // Resizing within one form ends here, so dragging a window edge does not rebuild anything.
    if (m_layoutChosen && wide == m_wide)
        return;
    // Read before the list changes parent, since a widget loses the focus when it is moved.
    const QWidget* focused = QApplication::focusWidget();
    const bool listFocused = focused && (focused == m_list || m_list->isAncestorOf(focused));
    // The row just inside the top left corner. A persistent index follows its row through the
    // model changes that refresh() may make below; a plain one could point at the wrong row.
    const QPersistentModelIndex top(m_list->indexAt(QPoint(4, 4)));
    const int scroll = m_list->verticalScrollBar()->value();

    m_layoutChosen = true;
    m_wide = wide;
    // The drawer belongs to the narrow form; the wide one has the side panel in its place.
    if (m_drawer && wide)
        m_drawer->dismiss();
    (wide ? m_wideBarSlot : m_narrowBarSlot)->addWidget(m_viewBar);
    (wide ? m_wideBandSlot : m_narrowBandSlot)->addWidget(m_offline);
    (wide ? m_wideBarSlot : m_narrowBarSlot)->addWidget(m_plannerSearch);
    (wide ? m_wideListPage : m_narrowListPage)->layout()->addWidget(m_list);
    m_layouts->setCurrentWidget(wide ? m_widePage : m_narrow);
    // The form not shown asks for no room: the narrow one fits a window far narrower than the
    // wide one's minimum.
    m_narrow->setSizePolicy(wide ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                            wide ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    m_widePage->setSizePolicy(wide ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                              wide ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // Needs the new m_wide: the body page, the cards' visibility and the docked detail all depend
    // on it.
    refresh();
    // Changing a widget's parent hides it, so the moved bar and list are shown again. The offline
    // band is not shown here, because refresh() has already set its visibility.
    m_viewBar->show();
    m_list->show();
    if (listFocused)
        m_list->setFocus(Qt::OtherFocusReason);
    // Rows change height with the width: the row that was at the top stays there, once the new
    // layout has given the list its size.
    QPointer<TodoListScreen> self(this);
    // Passing the screen as context cancels the call if it is destroyed first. If no row was at
    // the top, or it has since gone, the old scroll value is the fallback.
    QTimer::singleShot(0, this, [this, top, scroll] {
        if (top.isValid())
            m_list->scrollTo(top, QAbstractItemView::PositionAtTop);
        else
            m_list->verticalScrollBar()->setValue(scroll);
    });
}

// Brings everything on screen in line with the providers: shared list and bar, the narrow form,
// the wide form, then the page of the form being shown. Provider changes, layout switches and a
// new clock all lead here, so it has to be cheap to repeat and must not assume that anything in
// particular has changed.
void TodoListScreen::refresh()
{
    TodoProvider* todos = m_app.todos;
    if (!todos || !m_layoutChosen)
        return;
    const QList<Todo>& all = todos->todos();
    const QList<Todo> visible = todos->visibleTodos();
    const std::optional<Category> active = todos->activeCategory();
    const std::optional<User> user = m_app.auth ? m_app.auth->user() : std::nullopt;
    // Without a signed-in user the week starts on day 1.
    const int weekStartsOn = user ? user->weekStartsOn : 1;
    const QDateTime moment = now();

    const ViewChoice choice = currentViewChoice();
    // Turns the choice, which may be automatic, into a concrete view from the visible tasks, the
    // moment and the first day of the week. The code below looks at m_view, never at the choice.
    m_view = resolveView(choice, visible, moment, weekStartsOn);
    m_viewBar->setState(todos->filter(), choice,
                        choice == ViewChoice::automatic ? std::optional<QString>(keyOf(m_view)) : std::nullopt);
    // The list may move its current row when rows go: that is no choice of the user's.
    m_refreshing = true;
    m_list->setTodos(refreshFinding(visible));
    m_refreshing = false;

    const bool adding = canAdd();
    // The spinner is only for a load with nothing to show; reloading with tasks present leaves
    // them in place.
    const bool loadingEmpty = todos->loading() && all.isEmpty();
    // An empty kept list is still the list: offline it shows empty under the band.
    const bool failedEmpty = todos->error().has_value() && all.isEmpty() && !todos->showingCached();
    const bool invited = !todos->invitations().isEmpty();
    // Runs before the loop that sets the cards' visibility, so cards created just now are covered
    // by it too.
    refreshInvitations();

    // Narrow form.
    m_topBar->setTitle(active ? active->name : QStringLiteral("My Todos"));
    m_topBar->setSubtitle(QStringLiteral("%1 open · %2 done").arg(todos->openCount()).arg(todos->doneCount()));
    m_avatar->setInitials(user ? user->initials() : QString());
    m_add->setVisible(adding);
    placeAddButton();
    if (ownedByOthers(active))
        m_banner->setGroup(*active);
    // The list keeps its header row in both forms; the wide one shows invitations above the body
    // and names the owner in its header, so there the row is left empty.
    m_banner->setVisible(!m_wide && ownedByOthers(active) && !visible.isEmpty());
    for (int i = 0; i < m_listHeaderCards->count(); ++i)
        m_listHeaderCards->itemAt(i)->widget()->setVisible(!m_wide);
    // An open drawer is kept up to date here; openDrawer only gives it its first state.
    if (m_drawer)
        m_drawer->setState(todos->categories(), all, todos->categoryFilter(), todos->collapsedGroups());

    // Wide form.
    m_wideTitle->setText(active ? active->name : QStringLiteral("My todos"));
    if (ownedByOthers(active)) {
        const QString owner =
            active->ownerName && !active->ownerName->isEmpty() ? *active->ownerName : QStringLiteral("someone");
        m_wideSubtitle->setText(QStringLiteral("Shared by ") + owner + QStringLiteral(" · ")
                                + (active->canEdit() ? QStringLiteral("you can edit") : QStringLiteral("view only")));
    } else {
        m_wideSubtitle->setText(formatDate(moment, u"EEEE, MMM d"));
    }
    m_newTask->setVisible(adding);
    m_wideInvitations->setVisible(invited && !loadingEmpty);
    // Counted over all loaded tasks, not the visible ones, so choosing a filter does not change
    // the figures in the panel and the stats row.
    const TaskCounts counts = countTasks(all, moment.date());
    m_sidePanel->setState(SidePanelState{todos->categories(), all, todos->categoryFilter(), todos->collapsedGroups(),
                                         todos->filter(), counts, user});
    m_stats->setCounts(counts);

    // The body of the layout on screen.
    QWidget* page = nullptr;
    // The order of the tests matters: the spinner, then the failure, then the content. In the wide
    // form the all-clear page belongs to the list view only; the planner is shown even without
    // visible tasks.
    if (m_wide) {
        if (loadingEmpty) {
            page = m_wideSpinner;
        } else if (failedEmpty) {
            m_wideError->setMessage(*todos->error());
            page = m_wideError;
        } else if (m_view == ListView::list) {
            m_wideEmpty->setMessage(emptyMessage(true));
            page = visible.isEmpty() ? static_cast<QWidget*>(m_wideEmpty) : m_wideListPage;
        } else {
            // Built on first use and kept, so a session that stays with the list never pays for
            // it.
            if (!m_planner) {
                m_planner = new WidePlanner(m_app, [this](const Todo& todo) { _show(todo, true); });
                if (m_now)
                    m_planner->setClock(m_now);
                m_wideBody->addWidget(m_planner);
            }
            // One planner serves both views; day and week differ only in this flag.
            m_planner->setDay(m_view == ListView::day);
            page = m_planner;
        }
        m_wideBody->setCurrentWidget(page);
    } else {
        if (loadingEmpty) {
            page = m_narrowSpinner;
        } else if (failedEmpty) {
            m_narrowError->setMessage(*todos->error());
            page = m_narrowError;
        } else if (visible.isEmpty() && invited) {
            // Invitations live in the list's header, so the list page is shown even with no tasks.
            // The all-clear page would hide them.
            page = m_narrowListPage;
        } else if (visible.isEmpty()) {
            // Unlike the wide form, an empty result here takes precedence over the day and week
            // views.
            m_narrowEmpty->setMessage(emptyMessage(false));
            page = m_narrowEmpty;
        } else if (m_view != ListView::list) {
            if (!m_weekView) {
                m_weekView = new WeekView(m_app);
                if (m_now)
                    m_weekView->setClock(m_now);
                // The planner's own copy of the header items.
                m_weekHeader = new QWidget;
                auto* column = new QVBoxLayout(m_weekHeader);
                column->setContentsMargins(12, 4, 12, 4);
                column->setSpacing(10);
                m_weekHeaderCards = new QVBoxLayout;
                m_weekHeaderCards->setSpacing(10);
                column->addLayout(m_weekHeaderCards);
                m_weekBanner = new SharedBanner;
                column->addWidget(m_weekBanner);
                m_weekView->setHeaderWidget(m_weekHeader);
                // The invitations have not changed, so refreshInvitations would return early and
                // leave the new column empty. Forgetting what was shown makes it build the cards
                // for all the columns again.
                m_shownInvitations.clear();
                refreshInvitations();
                m_narrowBody->addWidget(m_weekView);
            }
            m_weekView->setDay(m_view == ListView::day);
            if (ownedByOthers(active))
                m_weekBanner->setGroup(*active);
            m_weekBanner->setVisible(ownedByOthers(active));
            page = m_weekView;
        } else {
            page = m_narrowListPage;
        }
        m_narrowBody->setCurrentWidget(page);
    }
    refreshDetail();
    refreshOffline();
    refreshPlannerSearch();

    // Start-up: the first finished load (or the kept copy), then the first frame that shows it.
    if (!m_loaded) {
        // A kept copy counts as loaded at once, provided no load has been seen yet. Setting
        // m_awaitingPaint makes eventFilter announce the next paint it sees through listPainted.
        if (todos->showingCached() && !m_sawLoad) {
            m_loaded = true;
            m_awaitingPaint = true;
            update();
        } else if (todos->loading()) {
            // An idle provider can mean "not started" or "finished". Having seen a load tells them
            // apart: idle, loading, idle sets m_loaded on the third refresh, not on the first.
            m_sawLoad = true;
        } else if (m_sawLoad) {
            m_loaded = true;
            m_awaitingPaint = true;
            update();
        }
    }
    // A pending openTask request is tried after every refresh, as this one may have brought in its
    // task.
    openWhenLoaded();
}

// Called only with a provider present; refresh() checks for that.
void TodoListScreen::refreshInvitations()
{
    const QList<Invitation>& invitations = m_app.todos->invitations();
    // Polls refresh the screen often. Keeping the cards when nothing has changed spares them being
    // rebuilt, for instance while the user is pressing one.
    if (invitations == m_shownInvitations)
        return;
    m_shownInvitations = invitations;
    clearCards(m_listHeaderCards);
    clearCards(m_wideInvitationCards);
    if (m_weekHeaderCards)
        clearCards(m_weekHeaderCards);
    // A widget can have only one parent, so each invitation gets a separate card in each column.
    for (const Invitation& invitation : invitations) {
        m_listHeaderCards->addWidget(new InvitationCard(m_app.todos, invitation));
        m_wideInvitationCards->addWidget(new InvitationCard(m_app.todos, invitation));
        if (m_weekHeaderCards)
            m_weekHeaderCards->addWidget(new InvitationCard(m_app.todos, invitation));
    }
}

// Makes the detail column match m_selectedId. The id itself is left alone even when no detail can
// be shown, so a task docked in the wide form comes back after the window has been narrow for a
// while.
void TodoListScreen::refreshDetail()
{
    std::optional<Todo> selected;
    if (m_wide && m_selectedId && m_app.todos) {
        // Searches all loaded tasks, not only the visible ones, so a filter that hides the row
        // does not close its detail.
        for (const Todo& todo : m_app.todos->todos()) {
            if (todo.id == *m_selectedId) {
                selected = todo;
                break;
            }
        }
    }
    if (!selected) {
        // A docked task held back for undo docks again if the delete is undone.
        if (m_wide && m_selectedId && m_detail && m_app.todos && m_app.todos->isHeld(*m_selectedId))
            m_dockedWhenDeleted = *m_selectedId;
        if (m_detail) {
            // The close callback below leads here from inside the detail itself, so it must not be
            // destroyed at once; deleteLater waits for the event loop.
            m_detail->hide();
            m_detail->deleteLater();
            m_detail = nullptr;
        }
        m_detailColumn->hide();
        return;
    }
    // A refresh for the same task keeps the existing detail. Only a different id builds a new one.
    if (!m_detail || m_detail->taskId() != selected->id) {
        if (m_detail) {
            m_detail->hide();
            m_detail->deleteLater();
        }
        // The callback holds a guarded pointer, so closing a detail that outlives the screen does
        // nothing.
        QPointer<TodoListScreen> self(this);
        m_detail = new TaskDetail(
            m_app, *selected,
            [self] {
                if (self)
                    self->selectTask(std::nullopt);
            },
            true);
        m_detailColumn->layout()->addWidget(m_detail);
    }
    m_detailColumn->show();
}

void TodoListScreen::selectTask(std::optional<std::int64_t> id)
{
    // Must come before the list is told: the list's currentTaskChanged handler then finds the same
    // id selected and does not call back. Clearing the selection leaves the list's current row as
    // it is.
    m_selectedId = id;
    if (id)
        m_list->setCurrentTaskId(id);
    refreshDetail();
}

// Notes the request and tries it at once. If the tasks are not there yet it waits for a later
// refresh; a newer request replaces one still waiting.
void TodoListScreen::openTask(std::int64_t id)
{
    m_openWhenLoaded = id;
    openWhenLoaded();
}

// Can run up to twice for one request. If the task is missing while a group is selected, the first
// pass widens to all groups and returns with the request still pending; the second, after that
// load, opens the task or reports it as gone.
void TodoListScreen::openWhenLoaded()
{
    // A failed load keeps the request for the next one.
    if (!m_openWhenLoaded || !m_loaded || !m_app.todos || m_app.todos->loading() || m_app.todos->error())
        return;
    const std::int64_t id = *m_openWhenLoaded;
    const QList<Todo>& loaded = m_app.todos->todos();
    const auto found = std::find_if(loaded.cbegin(), loaded.cend(), [id](const Todo& todo) { return todo.id == id; });
    if (found == loaded.cend() && m_app.todos->categoryFilter()) {
        // Only the selected group's tasks are loaded: the task may be in another group, so all
        // of them are loaded before it is called gone.
        m_groupBeforeOpen = m_app.todos->categoryFilter();
        m_app.todos->setCategoryFilter(std::nullopt);
        return;
    }
    // Cleared before anything below can set off another refresh, which would otherwise handle the
    // same request again.
    m_openWhenLoaded.reset();
    // Taken out and forgotten in one step. When the task is found, the group is not restored,
    // since the task may lie outside it.
    const std::optional<std::int64_t> groupBefore = std::exchange(m_groupBeforeOpen, std::nullopt);
    if (found == loaded.cend()) {
        // Nothing was found by widening the view, so the user's group comes back.
        if (groupBefore && !m_app.todos->categoryFilter())
            m_app.todos->setCategoryFilter(groupBefore);
        Toast::dismissCurrent(this);
        Toast::show(this, QStringLiteral("This task is no longer available."));
        return;
    }
    // A copy, because revealTask can change the provider's list and leave the iterator dangling.
    const Todo todo = *found;
    revealTask(todo);
    // In the wide form selectTask moves the current row as part of docking the task.
    if (!m_wide)
        m_list->setCurrentTaskId(todo.id);
    _show(todo, m_wide);
}

// Removes only what hides the task: first the filter, if the provider does not count the task as
// visible, then an open search, if the list still lacks it. A search that already shows the task
// stays open.
void TodoListScreen::revealTask(const Todo& todo)
{
    const auto shown = [&todo](const QList<Todo>& todos) {
        return std::any_of(todos.cbegin(), todos.cend(), [&todo](const Todo& each) { return each.id == todo.id; });
    };
    if (!shown(m_app.todos->visibleTodos()))
        m_app.todos->setFilter(TodoFilter::all);
    if (m_searchBar && m_searchBar->isOpen() && !shown(m_list->todos()))
        m_searchBar->close();
}

// The wide form docks the task beside the list; the narrow one leaves it to the application's
// showTask handler.
void TodoListScreen::_show(const Todo& todo, bool wide)
{
    if (!wide) {
        if (m_app.showTask)
            m_app.showTask(this, todo);
        return;
    }
    selectTask(todo.id);
}

void TodoListScreen::toggleTask(const Todo& todo)
{
    // Being offline is reported before missing rights, so only one notice appears. The change
    // itself is made by the handler in m_app.
    if (offlineNotice())
        return;
    if (!todo.canEdit()) {
        readOnlyNotice(todo);
        return;
    }
    if (m_app.toggleTask)
        m_app.toggleTask(this, todo);
}

void TodoListScreen::deleteTask(const Todo& todo)
{
    if (offlineNotice())
        return;
    // Read-only rows cannot be removed; the view-only notice says why.
    if (!todo.canEdit()) {
        readOnlyNotice(todo);
        return;
    }
    if (m_app.deleteTask)
        m_app.deleteTask(this, todo);
}

void TodoListScreen::showRestored(std::int64_t id)
{
    // Read and cleared before the early return below, so that an id left over from this deletion
    // cannot dock a task later.
    const bool wasDocked = m_dockedWhenDeleted == id;
    m_dockedWhenDeleted.reset();
    // Only a row the list shows can be selected: a search or a filter may hide it.
    const QModelIndex row = m_list->todoModel()->indexOfTask(id);
    if (!row.isValid())
        return;
    m_list->setCurrentTaskId(id);
    m_list->scrollTo(row, QAbstractItemView::EnsureVisible);
    // Docks the task again only if its detail was open when it was deleted; otherwise restoring
    // just selects the row.
    if (m_wide && wasDocked)
        selectTask(id);
}

void TodoListScreen::readOnlyNotice(const Todo& todo)
{
    // Removes a notice still on show, so repeated clicks replace it instead of adding more.
    Toast::dismissCurrent(this);
    Toast::show(this, todo.ownerName && !todo.ownerName->isEmpty()
                          ? *todo.ownerName + QStringLiteral(" shared this with you as view-only.")
                          : QStringLiteral("Shared with you as view-only."));
}

void TodoListScreen::openNewTask()
{
    // The shortcut reaches this method even while the button is disabled or hidden, so both
    // conditions are checked here again.
    if (offlineNotice())
        return;
    if (canAdd() && m_app.editTask)
        m_app.editTask(this, std::nullopt);
}

void TodoListScreen::openDrawer()
{
    // A drawer that is already open is left as it is.
    if (m_drawer || !m_app.todos)
        return;
    m_drawer = new GroupDrawer(this);
    TodoProvider* todos = m_app.todos;
    m_drawer->setState(todos->categories(), todos->todos(), todos->categoryFilter(), todos->collapsedGroups());
    connect(m_drawer, &GroupDrawer::picked, this, [this](std::optional<std::int64_t> id) {
        if (m_app.todos)
            m_app.todos->setCategoryFilter(id);
    });
    connect(m_drawer, &GroupDrawer::toggled, this, [this](std::int64_t id) {
        if (m_app.todos)
            m_app.todos->toggleGroupExpanded(id);
    });
    connect(m_drawer, &GroupDrawer::manageRequested, this, &TodoListScreen::_showGroupSheet);
    connect(m_drawer, &GroupDrawer::addRequested, this, &TodoListScreen::_showAddCategory);
    m_drawer->open();
}

void TodoListScreen::openAccountMenu()
{
    auto* menu = new Menu(this);
    // A new menu is built for each opening, with the user's current name and address, and frees
    // itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<User> user = m_app.auth ? m_app.auth->user() : std::nullopt;
    menu->addHeader(user ? user->displayName() : QString(), user ? user->email : QString());
    menu->addSeparator();
    menu->addItem(QStringLiteral("tune"), QStringLiteral("Settings"), QStringLiteral("settings"));
    menu->addItem(QStringLiteral("logout"), QStringLiteral("Log out"), QStringLiteral("logout"),
                  QColor::fromRgba(tone::rose));
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        // The entries are told apart by the key given as the last text of addItem, not by the
        // label shown.
        const QString value = action->data().toString();
        if (value == QStringLiteral("settings")) {
            if (m_app.openSettings)
                m_app.openSettings(this);
        } else if (value == QStringLiteral("logout")) {
            signOut(m_app.auth, m_app.todos);
        }
    });
    menu->popupBelow(m_avatar);
}

void TodoListScreen::_showGroupSheet(const Category& group)
{
    showGroupSheet(this, m_app, group);
}

void TodoListScreen::_showAddCategory()
{
    if (m_app.todos)
        showNewGroupDialog(this, *m_app.todos);
}

OfflineBand* TodoListScreen::offlineBand() const
{
    return m_offline->isVisibleTo(this) ? m_offline : nullptr;
}

void TodoListScreen::refreshOffline()
{
    const bool offline = m_app.todos->offline();
    m_offline->setVisible(offline);
    if (offline)
        m_offline->setLastUpdated(m_app.todos->lastUpdated(), now());
    // The band's busy state ends with the load, whether or not it brought the connection back.
    if (!m_app.todos->loading())
        m_offline->setBusy(false);
    // The obvious ways to change something are greyed out and say why; the store refuses the rest.
    const QString why = offline ? offlineChangesText : QString();
    m_list->setChangesOff(why);
    m_add->setEnabled(!offline);
    m_add->setToolTip(offline ? why : QStringLiteral("New task"));
    m_newTask->setEnabled(!offline);
    m_newTask->setToolTip(offline ? why : QStringLiteral("New task (Ctrl+N)"));
    m_quickAdd->setEnabled(!offline);
    // Empty while online, which leaves the field without a tooltip.
    m_quickAdd->setToolTip(why);

    // Back from offline, or started from the local copy: the account shown may be stale.
    const bool backOnline = m_wasOffline && !offline;
    // Stored before refreshUser, whose change signal can lead back here; the return from offline
    // is then already used up and does not ask twice.
    m_wasOffline = offline;
    const TodoProvider* todos = m_app.todos;
    // The account is asked for only after a load has finished without error and fresh tasks are
    // showing, as that proves the service can be reached.
    if (m_app.auth && !offline && !todos->loading() && !todos->error() && !todos->showingCached()
        && (backOnline || m_app.auth->userFromCache()))
        m_app.auth->refreshUser();
}

void TodoListScreen::retryOffline()
{
    // A load already running is not doubled.
    if (!m_app.todos || m_app.todos->loading())
        return;
    m_offline->setBusy(true);
    m_app.todos->load();
    // The load may already have ended by the time the call returns. This takes the band out of its
    // busy state in that case without relying on a further refresh.
    if (m_app.todos->offline() && !m_app.todos->loading())
        m_offline->setBusy(false);
}

// Returns true when the action must not go ahead, having already told the user why. Callers simply
// return.
bool TodoListScreen::offlineNotice()
{
    if (!m_app.todos || !m_app.todos->offline())
        return false;
    Toast::dismissCurrent(this);
    Toast::show(this, offlineChangesText);
    return true;
}

void TodoListScreen::reload()
{
    if (!m_app.todos)
        return;
    QPointer<TodoListScreen> self(this);
    m_list->setRefreshing(true);
    // The lambda captures nothing and takes its pointers as parameters on purpose: a coroutine
    // copies its parameters into its frame, while captures would vanish with the temporary lambda
    // at the end of this statement.
    [](QPointer<TodoListScreen> screen, QPointer<TodoProvider> todos) -> QCoro::Task<> {
        co_await todos->load();
        // The screen may have been closed while the load was running.
        if (screen)
            screen->m_list->setRefreshing(false);
    }(self, m_app.todos);
}

void TodoListScreen::_startPolling()
{
    m_clock->stop();
    // Starting again also restarts the count, so the next calendar load comes four ticks later.
    m_ticks = 0;
    m_clock->start(pollPeriodMs);
}

void TodoListScreen::tick()
{
    if (!isVisible() || !m_app.todos)
        return;
    // A slow service must not collect a pile of loads, one more every tick. A poll that finds
    // nothing changed costs a few hundred bytes and no repaint.
    if (!m_app.todos->loading() && !m_app.todos->polling())
        m_app.todos->poll();
    // Counts visible ticks, including those where the poll was skipped. Calendar events are loaded
    // on the 4th, 8th, 12th and so on, less often than tasks.
    ++m_ticks;
    if (m_ticks % 4 == 0)
        _loadEvents();
}

void TodoListScreen::_loadEvents()
{
    if (!m_app.todos)
        return;
    const QDateTime moment = now();
    // At noon on 22 March this asks for 1 March to 6 May.
    m_app.todos->loadEvents(moment.addSecs(-eventsBackSeconds).date(), moment.addSecs(eventsAheadSeconds).date());
}

// The first real load waits until the window has drawn once, so that a kept copy or the spinner
// appears without delay.
void TodoListScreen::afterFirstFrame()
{
    if (!m_app.todos)
        return;
    m_app.todos->load();
    m_app.todos->loadCollapsedGroups();
    _loadEvents();
}

void TodoListScreen::pause()
{
    m_paused = true;
    // Only stops further ticks; a load already under way is not cancelled.
    m_clock->stop();
}

void TodoListScreen::resume()
{
    m_paused = false;
    if (!isVisible() || !m_app.todos)
        return;
    // What is on screen may be old after a pause, so it loads now instead of waiting a full period
    // for the first tick.
    m_app.todos->load();
    _loadEvents();
    _startPolling();
}

// Any one of the three reasons pauses, and all must be gone to resume. Comparing with m_paused
// means only a real transition acts: minimising a window and then hiding the application pauses
// once.
void TodoListScreen::updatePaused()
{
    const bool paused = m_windowHidden || m_windowMinimised || m_appHidden;
    if (paused && !m_paused)
        pause();
    else if (!paused && m_paused)
        resume();
}

// The screen can end up under another top-level window, so this is checked on every show and the
// filter moves along.
void TodoListScreen::watchWindow()
{
    QWidget* top = window();
    if (top == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top;
    m_window->installEventFilter(this);
    // The new window's state is read directly, because changes made before the filter was
    // installed sent no event here.
    m_windowMinimised = m_window->isMinimized();
    m_windowHidden = !m_window->isVisible();
}

void TodoListScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchWindow();
    applyLayout();
    // Later shows only check the window and the layout; polling and the first load are started
    // once.
    if (m_started)
        return;
    m_started = true;
    _startPolling();
    // A zero timer runs once the event loop has drawn the frame that the show produced.
    QTimer::singleShot(0, this, &TodoListScreen::afterFirstFrame);
}

void TodoListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
    // Repeated here because applyLayout returns early when the form stays the same.
    placeAddButton();
}

// Keeps the button 16 from the right and bottom edges: on a 400 by 800 page a 56 by 56 button goes
// to 328, 728. Raising it keeps it above body pages added later.
void TodoListScreen::placeAddButton()
{
    const QSize size = m_add->sizeHint();
    m_add->resize(size);
    m_add->move(m_narrow->width() - size.width() - 16, m_narrow->height() - size.height() - 16);
    m_add->raise();
}

// Follows three things: the window's visibility for pausing, the narrow page's size for the
// floating button, and the first paint after loading. It only observes; each event still goes on
// to its receiver.
bool TodoListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Hide:
            m_windowHidden = true;
            updatePaused();
            break;
        case QEvent::Show:
            m_windowHidden = false;
            updatePaused();
            break;
        case QEvent::WindowStateChange:
            m_windowMinimised = m_window->isMinimized();
            updatePaused();
            break;
        default:
            break;
        }
    } else if (watched == m_narrow && event->type() == QEvent::Resize) {
        // The layout can give the page its size after this screen's own resizeEvent has run, so
        // the button is placed again here.
        placeAddButton();
    } else if (event->type() == QEvent::Paint && m_awaitingPaint) {
        // Cleared at once, so the many paints of one frame queue a single announcement.
        m_awaitingPaint = false;
        // Announced once the painted frame has gone out.
        QTimer::singleShot(0, this, [this] {
            // listPainted is sent at most once in the life of the screen.
            if (!m_painted) {
                m_painted = true;
                Q_EMIT listPainted();
            }
        });
    }
    return QWidget::eventFilter(watched, event);
}

void TodoListScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the whole screen with the current palette's background; a palette change needs only
    // the update() connected in the constructor.
    painter.fillRect(rect(), PaletteContext::current().background);
}

} // namespace orvel
