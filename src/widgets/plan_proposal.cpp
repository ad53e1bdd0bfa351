// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/plan_proposal.h"

#include "platform/date_format.h"
#include "providers/settings_provider.h"
#include "providers/todo_provider.h"
#include "services/error_text.h"
#include "services/todo_service.h"
#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "ui/button.h"
#include "ui/toast.h"
#include "widgets/week_grid.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <exception>

namespace orvel {

namespace {

// Proposes times for tasks on a week grid, shows them as ghost blocks and writes the accepted ones
// to the store. PlanProposalView computes the proposal and keeps, at matching positions, a flag
// per move that says whether it is taken; PlanGhosts only borrows both to paint and to name the
// ghosts. Clicks and keys on a ghost come back as signals, and the view flips the flag and
// refreshes the summary bar. Applying reschedules the taken moves one after another, reloads the
// store, drops the proposal and offers an undo. setRange has to supply a valid first day before
// anything can be proposed.
int wallMinute(const QDateTime& t)
{
    const QTime time = t.toLocalTime().time();
    return time.hour() * 60 + time.minute();
}

QString clockOf(const QDateTime& t)
{
    return formatDate(t.toLocalTime(), QStringLiteral("HH:mm"));
}

QString dayName(const QDateTime& t)
{
    return formatDate(t.toLocalTime(), QStringLiteral("EEEE"));
}

} // namespace

// ---------------------------------------------------------------------------------------------

PlanGhosts::PlanGhosts(WeekGrid* grid)
    : QWidget(grid->body())
    , m_grid(grid)
{
    setObjectName(QStringLiteral("planGhosts"));
    // Mouse events pass through to the grid's body, where eventFilter picks out those that hit a
    // ghost; the others work the grid as usual. Keyboard focus is not affected by this.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
    QWidget* body = grid->body();
    // Covering the body exactly gives ghost rectangles and the body's mouse positions the same
    // coordinates, which ghostAt relies on.
    setGeometry(body->rect());
    body->installEventFilter(this);
    // Ghost positions subtract the scroll offset, so they must be drawn again whenever the grid
    // scrolls.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(body->parentWidget()))
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
    hide();
}

// Both pointers are borrowed and read again at each paint, so the caller keeps the objects alive
// until it passes null for them. Flipping a flag in place needs only an update; a new proposal
// needs this call, which resets focus, name and visibility.
void PlanGhosts::setProposal(const ScheduleProposal* proposal, const QList<bool>* taken)
{
    m_proposal = proposal;
    m_taken = taken;
    const bool any = proposal && !proposal->moves.isEmpty();
    // An index into the previous proposal may lie beyond the end of the new one.
    m_focus.reset();
    setVisible(any);
    if (any)
        setFocusedGhost(0);
    else
        setAccessibleName(QString());
    if (any)
        raise();
    update();
}

// Gives the column of a moment by its local date, or -1 when the grid does not show that day. The
// index counts shown days, so it cannot be derived from the distance to the first date.
int PlanGhosts::dayOf(const QDateTime& moment) const
{
    const QDate date = moment.toLocalTime().date();
    const auto& days = m_grid->plan().days;
    for (int i = 0; i < days.size(); ++i)
        if (days[i].date.date() == date)
            return i;
    return -1;
}

// The result is in body coordinates, already scrolled. With 60 pixels an hour and a scroll
// position of 480, a 45 minute move to 09:30 has its top at 570 - 480 = 90 and is 45 high; a 5
// minute one is raised to 14 so that it can still be seen and hit. A bad index or a day not shown
// gives an empty rectangle, which contains no point and is skipped when painting.
QRectF PlanGhosts::ghostRect(int index) const
{
    if (!m_proposal || index < 0 || index >= m_proposal->moves.size())
        return {};
    const ScheduleMove& move = m_proposal->moves[index];
    const int day = dayOf(move.to.start);
    if (day < 0)
        return {};
    const double h = m_grid->hourHeight();
    const double top = wallMinute(move.to.start) * h / 60.0 - m_grid->scrollPosition();
    const double height = std::max(14.0, move.to.minutes * h / 60.0);
    const double left = m_grid->columnLeft(day) + 3;
    return QRectF(left, top, std::max(8.0, m_grid->columnWidth() - 6), height);
}

// Finds the task's present block by its id among the shown days. The result is empty for a task
// that had no time or whose block is not on show. Unlike ghostRect it checks neither the proposal
// nor the index, so the caller must have done so.
QRectF PlanGhosts::oldRect(int index) const
{
    const ScheduleMove& move = m_proposal->moves[index];
    if (!move.from)
        return {};
    const auto& days = m_grid->plan().days;
    for (int d = 0; d < days.size(); ++d) {
        const auto& timed = days[d].timed;
        for (int i = 0; i < timed.size(); ++i)
            if (timed[i].todo && timed[i].todo->id == move.todo.id)
                return m_grid->blockRect(d, i);
    }
    return {};
}

std::optional<int> PlanGhosts::ghostAt(const QPointF& bodyPos) const
{
    if (!m_proposal)
        return std::nullopt;
    // Later ghosts are painted over earlier ones, so searching backwards finds the one on top
    // where they overlap.
    for (int i = int(m_proposal->moves.size()) - 1; i >= 0; --i)
        if (ghostRect(i).contains(bodyPos))
            return i;
    return std::nullopt;
}

QString PlanGhosts::ghostName(int index) const
{
    if (!m_proposal || index < 0 || index >= m_proposal->moves.size())
        return {};
    const ScheduleMove& move = m_proposal->moves[index];
    // All four values go in with one arg call, so a title that itself contains "%2" is not filled
    // in again. A name may read "Proposed: Report, Tuesday 09:00 to 10:00, moved from Monday
    // 14:00".
    QString name = QStringLiteral("Proposed: %1, %2 %3 to %4")
                       .arg(move.todo.title, dayName(move.to.start), clockOf(move.to.start),
                            clockOf(move.to.deadline));
    if (move.from)
        name += QStringLiteral(", moved from %1 %2").arg(dayName(move.from->start), clockOf(move.from->start));
    else
        name += QStringLiteral(", undated until now");
    if (m_taken && index < m_taken->size() && !(*m_taken)[index])
        name += QStringLiteral(", left out");
    return name;
}

// Any index is accepted and wrapped, so the arrow keys need no bounds of their own. With 3 ghosts,
// 3 gives 0, and -1 gives (-1 + 3) % 3 = 2, where the plain remainder would stay negative.
void PlanGhosts::setFocusedGhost(int index)
{
    if (!m_proposal || m_proposal->moves.isEmpty())
        return;
    const int count = int(m_proposal->moves.size());
    m_focus = ((index % count) + count) % count;
    setAccessibleName(ghostName(*m_focus));
    // All ghosts share one widget, so moving between them causes no focus change that a screen
    // reader would notice; the new name has to be announced, and only after it is set.
    if (hasFocus()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    update();
}

void PlanGhosts::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    setFocusedGhost(m_focus.value_or(0));
}

void PlanGhosts::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        // Without a focused ghost this starts at -1 + 1 = 0, the first; going back starts at 0 -
        // 1, which wraps to the last.
        setFocusedGhost(m_focus.value_or(-1) + 1);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        setFocusedGhost(m_focus.value_or(0) - 1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_focus)
            Q_EMIT toggled(*m_focus);
        // toggled has already run the view's toggle by now, so building the name again picks up or
        // drops ", left out".
        setFocusedGhost(m_focus.value_or(0));
        return;
    case Qt::Key_Escape:
        Q_EMIT dismissRequested();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool PlanGhosts::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->body()) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_grid->body()->rect());
            break;
        case QEvent::Wheel:
            // The grid may zoom: draw again once it has.
            QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (isVisible()) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton) {
                    // A press on a ghost is kept from the grid, which would otherwise act on
                    // whatever lies beneath it. A double click counts as a further press, so its
                    // release toggles the ghost again.
                    if (const auto ghost = ghostAt(mouse->position())) {
                        m_pressed = ghost;
                        return true;
                    }
                }
            }
            break;
        case QEvent::MouseButtonRelease:
            // Once a press was taken, its release is swallowed too, even away from the ghost,
            // because the grid never saw the press. Only a release on the same ghost toggles it,
            // so dragging off cancels the click.
            if (m_pressed) {
                const int ghost = *m_pressed;
                m_pressed.reset();
                if (ghostAt(static_cast<QMouseEvent*>(event)->position()) == ghost) {
                    m_focus = ghost;
                    Q_EMIT toggled(ghost);
                    setFocusedGhost(ghost);
                }
                return true;
            }
            break;
        case QEvent::MouseMove:
            // Without this the grid would get the moves of a press it was not told about.
            if (m_pressed)
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlanGhosts::paintEvent(QPaintEvent*)
{
    if (!m_proposal)
        return;
    const AppPalette palette = PaletteContext::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Keeps ghosts and their connecting lines off the hour ruler at the left.
    p.setClipRect(QRectF(m_grid->rulerWidth(), 0, width() - m_grid->rulerWidth(), height()));
    const QFont font = p.font();
    QFont small = font;
    small.setPixelSize(11);
    QFont bold = small;
    bold.setBold(true);
    for (int i = 0; i < m_proposal->moves.size(); ++i) {
        const QRectF rect = ghostRect(i);
        if (rect.isEmpty())
            continue;
        const ScheduleMove& move = m_proposal->moves[i];
        // A missing flag counts as taken, the same default that summaryText and apply use.
        const bool taken = !m_taken || i >= m_taken->size() || (*m_taken)[i];
        QColor colour = QColor::fromRgba(move.todo.categoryColorValue());
        if (!taken)
            colour = palette.muted;
        // The faint line from where the block is now.
        const QRectF from = oldRect(i);
        // A move that is left out gets no line, since its block would stay where it is.
        if (taken && !from.isEmpty()) {
            QColor line = colour;
            line.setAlpha(110);
            QPen pen(line, 1.5, Qt::DashLine);
            p.setPen(pen);
            p.drawLine(from.center(), QPointF(rect.center().x(), rect.top()));
            p.setBrush(line);
            p.setPen(Qt::NoPen);
            p.drawEllipse(from.center(), 3, 3);
        }
        QColor fill = colour;
        fill.setAlpha(taken ? 46 : 14);
        QPen outline(colour, taken ? 2 : 1.5, taken ? Qt::SolidLine : Qt::DashLine);
        p.setPen(outline);
        p.setBrush(fill);
        const QRectF box = rect.adjusted(1, 1, -1, -1);
        p.drawRoundedRect(box, 6, 6);
        if (hasFocus() && m_focus == i) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(palette.accent, 2));
            p.drawRoundedRect(rect.adjusted(-2, -2, 2, 2), 8, 8);
        }
        // Title and the new times, as far as the ghost has room.
        const QRectF text = box.adjusted(6, 3, -6, -2);
        // The smallest ghost, 14 high, leaves 14 - 2 - 5 = 7 pixels here and so shows no text;
        // from a height of 17 the title fits the limit of 10.
        if (text.height() >= 10 && text.width() >= 16) {
            p.setPen(taken ? palette.text : palette.muted);
            p.setFont(bold);
            const QFontMetricsF boldMetrics(bold);
            const QString title = boldMetrics.elidedText(move.todo.title, Qt::ElideRight, text.width());
            p.drawText(QRectF(text.left(), text.top(), text.width(), boldMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                       title);
            // The times go on a second line, so they are dropped first when the ghost is low; the
            // accessible name still tells them.
            if (text.height() >= 2 * boldMetrics.height()) {
                p.setFont(small);
                const QString when = clockOf(move.to.start) + QStringLiteral(" – ") + clockOf(move.to.deadline)
                    + (taken ? QString() : QStringLiteral(" · left out"));
                p.drawText(QRectF(text.left(), text.top() + boldMetrics.height(), text.width(), boldMetrics.height()),
                           Qt::AlignLeft | Qt::AlignTop,
                           QFontMetricsF(small).elidedText(when, Qt::ElideRight, text.width()));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

PlanProposalView::PlanProposalView(AppContext app, WeekGrid* grid, QWidget* host)
    : QObject(host)
    , m_app(std::move(app))
    , m_grid(grid)
    , m_host(host)
    , m_planButton(new Button(QStringLiteral("Plan week"), ButtonKind::tonal, ButtonSize::small))
    , m_bar(new QWidget)
    , m_summary(new TextLabel(QString(), TextStyle::label))
    , m_unplaced(new TextLabel(QString(), TextStyle::small, PaletteRole::muted))
    , m_apply(new Button(QStringLiteral("Apply"), ButtonKind::filled, ButtonSize::small))
    , m_dismiss(new Button(QStringLiteral("Dismiss"), ButtonKind::text, ButtonSize::small))
    , m_ghosts(new PlanGhosts(grid))
{
    m_planButton->setObjectName(QStringLiteral("planWeek"));
    m_planButton->setIconName(QStringLiteral("auto_awesome"));
    m_planButton->setToolTip(QStringLiteral("Propose a place for each task (Ctrl+P)"));
    m_bar->setObjectName(QStringLiteral("planSummary"));
    m_summary->setObjectName(QStringLiteral("planSummaryText"));
    m_summary->setWordWrap(true);
    m_unplaced->setObjectName(QStringLiteral("planUnplaced"));
    m_unplaced->setWordWrap(true);
    m_apply->setObjectName(QStringLiteral("planApply"));
    m_dismiss->setObjectName(QStringLiteral("planDismiss"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_summary, 1);
    row->addWidget(m_dismiss);
    row->addWidget(m_apply);
    auto* column = new QVBoxLayout(m_bar);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(2);
    column->addLayout(row);
    column->addWidget(m_unplaced);
    m_bar->hide();

    connect(m_planButton, &Button::clicked, this, &PlanProposalView::propose);
    connect(m_dismiss, &Button::clicked, this, &PlanProposalView::dismiss);
    // The task is dropped here and runs on by itself; apply tells its outcome through the toast
    // and the applied signal.
    connect(m_apply, &Button::clicked, this, [this] { apply(); });
    connect(m_ghosts, &PlanGhosts::toggled, this, &PlanProposalView::toggle);
    connect(m_ghosts, &PlanGhosts::dismissRequested, this, &PlanProposalView::dismiss);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), host);
    // Ctrl+P works only while the focus is in the host or one of its children.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &PlanProposalView::propose);
}

// Call this whenever the shown days change. A proposal made for other days is dropped, while a new
// value of now alone leaves it standing.
void PlanProposalView::setRange(const QDateTime& first, int dayCount, bool showWeekend, const QDateTime& now)
{
    m_planButton->setText(dayCount == 1 ? QStringLiteral("Plan day") : QStringLiteral("Plan week"));
    // Compared before the members take the new values; afterwards the range would look unchanged
    // every time.
    const bool sameRange = first == m_first && dayCount == m_dayCount && showWeekend == m_showWeekend;
    m_first = first;
    m_dayCount = dayCount;
    m_showWeekend = showWeekend;
    m_now = now;
    // While moves are being written the proposal stays, and apply drops it at its end.
    if (!sameRange && m_shown && !m_applying)
        dismiss();
    else
        m_ghosts->update();
}

// Plans from the tasks and events the store holds at this moment and replaces any earlier
// proposal, including its left-out choices. Nothing is written to the store until apply.
void PlanProposalView::propose()
{
    if (m_applying || !m_app.todos || !m_first.isValid())
        return;
    ScheduleInput input;
    input.todos = m_app.todos->todos();
    input.events = m_app.todos->events();
    input.firstDay = m_first;
    input.dayCount = m_dayCount;
    input.showWeekend = m_showWeekend;
    input.now = m_now.isValid() ? m_now : QDateTime::currentDateTime();
    // Without settings the working hours and the gap keep the defaults of ScheduleInput.
    if (m_app.settings) {
        input.hours = m_app.settings->workingHours();
        input.gapMinutes = m_app.settings->planGap();
    }
    m_proposal = planSchedule(input);
    // One flag per move at the same index, all taken at first. The two lists must be replaced
    // together.
    m_taken = QList<bool>(m_proposal.moves.size(), true);
    m_shown = true;
    m_ghosts->setProposal(&m_proposal, &m_taken);
    refreshBar();
    // After the click or key that asked has finished with the focus.
    QPointer<QWidget> target = m_proposal.moves.isEmpty() ? static_cast<QWidget*>(m_dismiss) : m_ghosts;
    // The focus goes to the ghosts, or to Dismiss when there is no move to walk through.
    QMetaObject::invokeMethod(
        this,
        [target] {
            // The proposal may have been dismissed, or the widget destroyed, before this queued
            // call runs.
            if (target && target->isVisible())
                target->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// Does nothing while moves are being written, so apply has to clear m_applying before it calls
// this.
void PlanProposalView::dismiss()
{
    if (m_applying)
        return;
    m_shown = false;
    m_proposal = {};
    m_taken.clear();
    // The ghosts let go of the pointers and hide.
    m_ghosts->setProposal(nullptr, nullptr);
    refreshBar();
}

// Leaves a move out or takes it back by flipping its flag. The move stays in the proposal, so the
// other indices and the focus remain valid.
void PlanProposalView::toggle(int index)
{
    if (m_applying || index < 0 || index >= m_taken.size())
        return;
    m_taken[index] = !m_taken[index];
    m_ghosts->update();
    refreshBar();
}

QString PlanProposalView::summaryText() const
{
    // The summary is made from a copy holding only the taken moves. With 5 moves and 2 left out,
    // it sums up 3 and adds " · 2 left out".
    ScheduleProposal taken;
    taken.unplaced = m_proposal.unplaced;
    for (qsizetype i = 0; i < m_proposal.moves.size(); ++i)
        if (m_taken.value(i, true))
            taken.moves.append(m_proposal.moves[i]);
    QString text = proposalSummary(taken);
    const qsizetype left = m_proposal.moves.size() - taken.moves.size();
    if (left > 0)
        text += QStringLiteral(" · %1 left out").arg(left);
    return text;
}

QString PlanProposalView::unplacedText() const
{
    QStringList names;
    for (const UnplacedTask& u : m_proposal.unplaced)
        names.append(QStringLiteral("%1 (%2)").arg(u.todo.title, unplacedReasonText(u.reason)));
    return names.isEmpty() ? QString() : QStringLiteral("Not placed: ") + names.join(QStringLiteral(", "));
}

void PlanProposalView::refreshBar()
{
    m_bar->setVisible(m_shown);
    if (!m_shown)
        return;
    const QString summary = summaryText();
    m_summary->setText(summary);
    m_bar->setAccessibleName(summary);
    m_summary->setAccessibleName(summary);
    const QString unplaced = unplacedText();
    m_unplaced->setText(unplaced);
    m_unplaced->setAccessibleName(unplaced);
    m_unplaced->setVisible(!unplaced.isEmpty());
    // With every move left out, Apply stays visible but greyed; with no moves at all it is hidden.
    const bool anyTaken = m_taken.contains(true);
    m_apply->setVisible(!m_proposal.moves.isEmpty());
    m_apply->setEnabled(anyTaken && !m_applying);
    m_apply->setBusy(m_applying);
    m_dismiss->setEnabled(!m_applying);
    m_planButton->setEnabled(!m_applying);
}

// Writes the taken moves in order, each awaited before the next. One refusal does not stop the
// rest: it is collected and told at the end together with the number that succeeded.
QCoro::Task<> PlanProposalView::apply()
{
    if (m_applying || !m_app.todos || !m_shown)
        co_return;
    // A separate list, so the loop below does not depend on members across its waits.
    QList<ScheduleMove> moves;
    for (qsizetype i = 0; i < m_proposal.moves.size(); ++i)
        if (m_taken.value(i, true))
            moves.append(m_proposal.moves[i]);
    if (moves.isEmpty())
        co_return;
    m_applying = true;
    refreshBar();

    // The view may be destroyed during any wait, so each one is followed by a check before a
    // member is touched.
    QPointer<PlanProposalView> self(this);
    TodoProvider* todos = m_app.todos;
    QList<Todo> planned;
    QStringList refused;
    for (const ScheduleMove& move : std::as_const(moves)) {
        try {
            co_await todos->reschedule(move.todo, move.to.deadline, std::nullopt, false);
            // This is the task as it was before the move, with its old date, time, estimate and
            // reminders, which is what undo writes back.
            planned.append(move.todo);
        } catch (...) {
            refused.append(QStringLiteral("\u201C%1\u201D was not moved: %2")
                               .arg(move.todo.title, failureMessage(std::current_exception())));
        }
        // If the view is gone, the remaining moves are not sent and nothing is told; those already
        // sent stand.
        if (!self)
            co_return;
    }
    // The store reports a failed load itself; the moves already made stay made.
    co_await todos->load();
    if (!self)
        co_return;
    // Must come before dismiss, which returns early while this is set.
    m_applying = false;
    dismiss();

    QWidget* where = m_host;
    QString text;
    if (!planned.isEmpty())
        text = planned.size() == 1 ? QStringLiteral("Planned 1 task") : QStringLiteral("Planned %1 tasks").arg(planned.size());
    if (!refused.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(". ")) + refused.join(QStringLiteral(". "));
    // Undo is offered only when something was moved, and the button keeps its own copy of the old
    // tasks because the proposal is already cleared. The toast stays twice as long when there are
    // refusals to read.
    if (!planned.isEmpty()) {
        QPointer<PlanProposalView> view(this);
        Toast::show(where, text, QStringLiteral("Undo"), [view, planned] {
            if (view)
                view->undo(planned);
        }, refused.isEmpty() ? Toast::defaultDuration : 2 * Toast::defaultDuration);
    } else {
        // The list of moves was not empty, so having none planned means that each was refused and
        // the text holds the reasons.
        Toast::show(where, text, 2 * Toast::defaultDuration);
    }
    Q_EMIT applied(int(planned.size()), refused);
}

// Writes the old values back task by task, going on after a refusal. The list is taken by value so
// that it lives as long as the coroutine, beyond the toast that started it.
QCoro::Task<> PlanProposalView::undo(QList<Todo> before)
{
    if (!m_app.todos)
        co_return;
    QPointer<PlanProposalView> self(this);
    TodoProvider* todos = m_app.todos;
    QWidget* where = m_host;
    QStringList refused;
    for (const Todo& todo : std::as_const(before)) {
        // For the date, the time and the estimate either the old value or its clear flag is set,
        // so a task that was undated before loses the date it was given.
        TodoChanges changes;
        if (todo.dueDate)
            changes.dueDate = todo.dueDate;
        else
            changes.clearDueDate = true;
        // Only hours and minutes are kept: "14:05:00" becomes "14:05".
        if (todo.dueTime)
            changes.dueTime = todo.dueTime->left(5);
        else
            changes.clearDueTime = true;
        if (todo.estimatedMinutes)
            changes.estimatedMinutes = todo.estimatedMinutes;
        else
            changes.clearEstimate = true;
        QList<QDateTime> reminders;
        for (const Reminder& r : todo.reminders)
            reminders.append(r.remindAt);
        // Set even when the list is empty, since reminders have no clear flag here.
        changes.reminderTimes = reminders;
        try {
            co_await todos->editTodo(todo.id, changes);
        } catch (...) {
            refused.append(QStringLiteral("\u201C%1\u201D was not put back: %2")
                               .arg(todo.title, failureMessage(std::current_exception())));
        }
    }
    if (!refused.isEmpty() && where)
        Toast::show(where, refused.join(QStringLiteral(". ")), 2 * Toast::defaultDuration);
    // The loop runs to its end even if the view has gone, so only the signal needs the view.
    if (self)
        Q_EMIT undone();
}

} // namespace orvel
