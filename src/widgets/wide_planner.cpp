// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/wide_planner.h"

#include "models/schedule/week_plan.h"
#include "providers/auth_provider.h"
#include "providers/todo_provider.h"
#include "theme/text_label.h"
#include "ui/button.h"
#include "ui/card.h"
#include "ui/icon_button.h"
#include "ui/spinner.h"
#include "widgets/plan_proposal.h"
#include "widgets/timeline_math.h"
#include "widgets/week_grid.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orvel {

// Shows the planner for wide layouts: a navigation bar above a grid that gives way to a spinner
// while the first tasks load. The central state is an optional anchor: when empty, the planner
// follows the clock, and stepping pins it to a date. The anchor is stored as it is and turned into
// a day or week start when used, so changing the mode does not alter it. Provider changes and user
// actions lead to refresh, which builds a local plan, fills the bar from it and then moves it into
// the grid.
WidePlanner::WidePlanner(AppContext app, std::function<void(const Todo&)> onOpen, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_onOpen(std::move(onOpen))
    , m_previous(new IconButton(QStringLiteral("chevron_left"), QStringLiteral("Previous week"), 34))
    , m_next(new IconButton(QStringLiteral("chevron_right"), QStringLiteral("Next week"), 34))
    , m_title(new TextLabel(QString(), TextStyle::subtitle))
    , m_today(new Button(QStringLiteral("This week"), ButtonKind::text, ButtonSize::small))
    , m_count(new TextLabel(QString(), TextStyle::small, PaletteRole::muted))
    , m_immersive(new Button(QStringLiteral("Immersive"), ButtonKind::text, ButtonSize::small))
    , m_stack(new QStackedLayout)
    , m_grid(new WeekGrid)
    , m_planning(new PlanProposalView(m_app, m_grid, this))
{
    m_title->setObjectName(QStringLiteral("plannerTitle"));
    m_title->setElide(Qt::ElideRight);
    m_immersive->setIconName(QStringLiteral("open_in_full"));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(4);
    bar->addWidget(m_previous);
    bar->addWidget(m_next);
    bar->addSpacing(6);
    // With no stretch the title keeps to its own width and the button back sits right beside it;
    // the stretch after them takes the spare room.
    bar->addWidget(m_title, 0);
    bar->addWidget(m_today);
    bar->addStretch(1);
    bar->addWidget(m_planning->planButton());
    bar->addSpacing(8);
    bar->addWidget(m_count);
    bar->addSpacing(8);
    bar->addWidget(m_immersive);

    auto* card = new Card;
    card->setPadding(0);
    card->setRadius(14);
    card->column()->setContentsMargins(1, 1, 1, 1);
    card->column()->addWidget(m_grid);

    auto* busy = new QWidget;
    auto* busyColumn = new QVBoxLayout(busy);
    busyColumn->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    // The order fixes the page numbers that refresh relies on: 0 is the grid, 1 the spinner.
    m_stack->addWidget(card);
    m_stack->addWidget(busy);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(bar);
    column->addWidget(m_planning->summaryBar());
    column->addLayout(m_stack, 1);

    // There is no drawer in this layout, so the grid has to show the undated tasks itself.
    m_grid->setShowUndated(true);
    m_grid->setOnOpen([this](const Todo& todo) {
        // Without a handler a click on a task does nothing; there is no fallback to the app's
        // detail sheet.
        if (m_onOpen)
            m_onOpen(todo);
    });
    // A local is enough because only the grid uses these actions, and refresh passes the offline
    // text separately.
    TaskMenuActions actions;
    if (m_app.editTask)
        actions.edit = [this](const Todo& todo) { m_app.editTask(this, todo); };
    if (m_app.toggleTask)
        actions.toggle = [this](const Todo& todo) { m_app.toggleTask(this, todo); };
    if (m_app.deleteTask)
        actions.remove = [this](const Todo& todo) { m_app.deleteTask(this, todo); };
    m_grid->setMenuActions(std::move(actions));
    if (TodoProvider* todos = m_app.todos) {
        m_grid->setReschedule([todos](Todo todo, QDateTime deadline, int minutes) {
            return todos->reschedule(std::move(todo), std::move(deadline), minutes);
        });
        connect(todos, &TodoProvider::changed, this, &WidePlanner::refresh);
    }
    if (m_app.auth)
        connect(m_app.auth, &AuthProvider::changed, this, &WidePlanner::refresh);

    connect(m_previous, &IconButton::clicked, this, [this] { _step(-1); });
    connect(m_next, &IconButton::clicked, this, [this] { _step(1); });
    connect(m_today, &Button::clicked, this, &WidePlanner::showToday);
    connect(m_immersive, &Button::clicked, this, [this] {
        if (m_app.immersive)
            m_app.immersive(this, m_day);
    });
    refresh();
}

void WidePlanner::setDay(bool day)
{
    if (m_day == day)
        return;
    // The anchor is left untouched. With weeks starting on Monday, a day pinned to Wednesday shows
    // Monday's week, and switching back without stepping returns to Wednesday.
    m_day = day;
    refresh();
}

void WidePlanner::setSearchMatches(std::optional<QSet<std::int64_t>> taskIds)
{
    m_grid->setSearchMatches(std::move(taskIds));
}

// Keeps a pinned range; only an unpinned planner moves to the new clock's date.
void WidePlanner::setClock(Clock clock)
{
    m_clock = std::move(clock);
    refresh();
}

QDateTime WidePlanner::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

int WidePlanner::weekStartsOn() const
{
    return weekStartsOnOf(m_app.auth);
}

QDateTime WidePlanner::_startFor(const QDateTime& moment) const
{
    return planStartFor(moment, m_day, weekStartsOn());
}

void WidePlanner::_step(int delta)
{
    // Snaps to the start of the range before stepping. Unpinned on a Wednesday, with weeks
    // starting on Monday, a step of 1 goes from this Monday to the next one.
    m_anchor = stepStart(_startFor(m_anchor.value_or(now())), delta, m_day);
    refresh();
}

void WidePlanner::showToday()
{
    // Clearing the anchor, instead of setting it to now, lets later refreshes move on with the
    // clock.
    m_anchor.reset();
    refresh();
}

bool WidePlanner::offersToday() const
{
    // A pinned anchor can still lie in the current range, for example after one step forward and
    // one back, so the starts are compared as well.
    return m_anchor && _startFor(*m_anchor) != _startFor(now());
}

QString WidePlanner::rangeTitle() const
{
    return m_title->text();
}

QString WidePlanner::deadlineLabel() const
{
    return m_count->text();
}

void WidePlanner::refresh()
{
    const QDateTime current = now();
    const bool showWeekend = showWeekendOf(m_app.auth);
    QList<Todo> todos;
    QList<CalendarEvent> events;
    bool busy = false;
    if (m_app.todos) {
        todos = m_app.todos->visibleTodos();
        events = m_app.todos->events();
        busy = m_app.todos->loading() && m_app.todos->todos().isEmpty();
    }
    // Recomputed on each refresh and not stored, so an unpinned planner shows the new day or week
    // at the first refresh after it begins.
    const QDateTime start = _startFor(m_anchor.value_or(current));
    WeekPlan plan = buildWeek(todos, start, events, current, m_day ? 1 : 7, showWeekend);

    m_previous->setToolTip(m_day ? QStringLiteral("Previous day") : QStringLiteral("Previous week"));
    m_next->setToolTip(m_day ? QStringLiteral("Next day") : QStringLiteral("Next week"));
    m_title->setText(gridBarTitle(plan, m_day));
    m_today->setText(m_day ? QStringLiteral("Today") : QStringLiteral("This week"));
    m_today->setVisible(offersToday());
    m_count->setText(deadlineText(plan.dueCount));
    m_stack->setCurrentIndex(busy ? 1 : 0);
    m_grid->setChangesOff(m_app.todos && m_app.todos->offline() ? offlineChangesText : QString());
    // Has to stay behind the title and count lines, which still read the plan; after the move it
    // must not be used. The planning view therefore gets start and not a value from the plan.
    m_grid->setPlan(std::move(plan), current);
    m_planning->setRange(start, m_day ? 1 : 7, showWeekend, current);
}

} // namespace orvel
