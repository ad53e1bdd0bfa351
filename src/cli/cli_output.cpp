// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "cli/cli_output.h"

#include "models/schedule/duration.h"
#include "models/schedule/task_window.h"
#include "platform/date_format.h"
#include "services/wire.h"

#include <boost/json.hpp>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace orvel {

namespace {

namespace json = boost::json;

// Goes through the shared wire conversion; a bare QString has no conversion to a Boost.JSON value,
// so the strings in the JSON below pass through here, directly or by way of maybe().
json::value text(const QString& value)
{
    return wire::text(value);
}

// An absent value becomes JSON null, so a key stays in the output instead of disappearing. QString
// needs its own branch because json::value cannot be built from it; if constexpr keeps the other
// branch from being compiled for that type.
template<typename T>
json::value maybe(const std::optional<T>& value)
{
    if (!value)
        return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return text(*value);
    else
        return json::value(*value);
}

QString isoDay(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

// Converts to local time before printing, unlike isoMoment, which keeps the offset the moment
// already has. The date is dropped, so a caller has to name the day elsewhere in its line.
QString clock(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("HH:mm"));
}

// A run of rows printed as columns two blanks apart; the last column is not padded.
class Table {
public:
    // One flag per column, true for right-aligned. The number of flags also fixes how many widths
    // render() keeps, so a row must not have more cells than there are flags.
    explicit Table(QList<bool> rightAligned)
        : m_right(std::move(rightAligned))
    {
    }

    void add(QStringList row) { m_rows.append(std::move(row)); }
    // A line printed as it is, outside the columns (a section heading).
    void addLine(const QString& line)
    {
        // The index is recorded before the append, when size() is still the position the new row
        // will get. Swapping the two lines would mark the row after it.
        m_lines.insert(m_rows.size());
        m_rows.append(QStringList{line});
    }

    // Works in two passes: the first finds the widest cell of each column, the second pads and
    // joins. With IDs 7 and 120 in a right-aligned column the width is 3, so 7 is printed with two
    // blanks before it.
    [[nodiscard]] QString render(const QString& indent = {}) const
    {
        QList<qsizetype> widths(m_right.size(), 0);
        for (qsizetype r = 0; r < m_rows.size(); ++r) {
            const QStringList& row = m_rows.at(r);
            // A row's last cell is not measured, so one long title does not make the other rows
            // wider.
            for (qsizetype c = 0; c + 1 < row.size() && !m_lines.contains(r); ++c)
                widths[c] = std::max(widths[c], row.at(c).size());
        }
        QString out;
        for (qsizetype r = 0; r < m_rows.size(); ++r) {
            const QStringList& row = m_rows.at(r);
            if (m_lines.contains(r)) {
                out += row.at(0) + QLatin1Char('\n');
                continue;
            }
            QString line = indent;
            bool first = true;
            for (qsizetype c = 0; c < row.size(); ++c) {
                const bool last = c + 1 == row.size();
                // A column that is empty in every row takes no room at all.
                if (!last && widths[c] == 0)
                    continue;
                // The gap is tied to the first printed cell, not to column 0, so a dropped leading
                // column does not leave two stray blanks at the start.
                if (!first)
                    line += QStringLiteral("  ");
                first = false;
                // value() reads a column without a flag as left-aligned, where at() would need the
                // index to exist.
                if (last && !m_right.value(c))
                    line += row.at(c);
                else if (m_right.value(c))
                    line += row.at(c).rightJustified(widths[c]);
                else
                    line += row.at(c).leftJustified(widths[c]);
            }
            // An empty last cell, such as a group without a mark, would otherwise leave the gap
            // and the padding before it at the end of the line.
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out += line + QLatin1Char('\n');
        }
        return out;
    }

private:
    QList<bool> m_right;
    QList<QStringList> m_rows;
    // Indexes into m_rows of the rows that addLine() added; render() prints those without indent
    // or padding.
    QSet<qsizetype> m_lines;
};

QString tick(bool completed)
{
    return completed ? QStringLiteral("[x]") : QStringLiteral("[ ]");
}

// Date and time are independent: both give "2025-06-02 09:00", one alone is printed by itself, and
// neither gives "-", so the column is never blank.
QString dueLabel(const Todo& todo)
{
    QStringList parts;
    if (todo.dueDate)
        parts.append(isoDay(*todo.dueDate));
    if (const auto time = todo.dueTimeLabel())
        parts.append(*time);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QLatin1Char(' '));
}

// The title with what a reader must know about access: whose task it is and whether it
// can be changed from here.
QString titleLabel(const Todo& todo)
{
    QString label = todo.title;
    if (todo.ownerName)
        label += QStringLiteral("  (from %1)").arg(*todo.ownerName);
    if (!todo.canEdit())
        label += QStringLiteral("  [view only]");
    return label;
}

// An item without a task must carry an event, since the second return reads it unchecked. The
// title is filled in by the last arg(), so a "%1" typed in a title is not taken for a placeholder.
QString itemTitle(const PlacedTask& item)
{
    if (item.todo)
        return QStringLiteral("%1 #%2 %3").arg(tick(item.todo->completed)).arg(item.todo->id).arg(item.todo->title);
    return item.event->summary + QStringLiteral("  (event)");
}

QString windowLabel(const TaskWindow& window)
{
    return clock(window.start) + QLatin1Char('-') + clock(window.deadline);
}

// Adds a plain "s" for every count but 1: "0 deadlines", "1 deadline", "2 deadlines". The word
// therefore has to form its plural that way.
QString countOf(int count, const char* word)
{
    return QStringLiteral("%1 %2%3")
        .arg(count)
        .arg(QLatin1String(word))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

int nameOrder(const Category& a, const Category& b)
{
    // Code point by code point after lower-casing, so the order does not depend on the
    // locale of the machine.
    return QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive);
}

// Names that differ only in case compare as equal, and the stable sort leaves such groups in the
// order they came in, so the same input gives the same output.
void sortNodes(QList<CliGroupNode>& nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), [](const CliGroupNode& a, const CliGroupNode& b) {
        return nameOrder(a.group, b.group) < 0;
    });
}

// Sorts the groups into roots and children first and nests them afterwards, so a child may come
// before its parent in the list. For 3 (parent 2), 2 (no parent) and 5 (parent 9, not listed), the
// roots are 2 and 5, and 3 goes under 2.
QList<CliGroupNode> treeOf(const QList<Category>& groups)
{
    QHash<std::int64_t, qsizetype> indexOf;
    for (qsizetype i = 0; i < groups.size(); ++i)
        indexOf.insert(groups.at(i).id, i);
    QHash<std::int64_t, QList<qsizetype>> childrenOf;
    QList<qsizetype> roots;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const Category& group = groups.at(i);
        // Only this list is searched for the parent. A group naming itself as parent counts as a
        // child here, so it is never a root and drops out like any other loop.
        if (group.parent && indexOf.contains(*group.parent))
            childrenOf[*group.parent].append(i);
        else
            roots.append(i);
    }
    // Built from the roots down, so a group on a loop is never reached and the walk ends.
    const auto build = [&](const auto& self, qsizetype index, QSet<std::int64_t>& onPath) -> CliGroupNode {
        CliGroupNode node;
        node.group = groups.at(index);
        // Starts from the group's own tasks; each child then adds its finished total. A group with
        // 2 tasks and children totalling 3 and 1 ends at 6.
        node.total = node.group.todoCount;
        onPath.insert(node.group.id);
        for (const qsizetype child : childrenOf.value(node.group.id)) {
            // Guards against a repeated id. If a root with id 1 is followed by another entry with
            // id 1 and parent 1, that entry is listed as a child of id 1, and without this test
            // the recursion would not end.
            if (onPath.contains(groups.at(child).id))
                continue;
            node.children.append(self(self, child, onPath));
            // The recursive call has returned by now, so the child's total already covers its
            // whole subtree.
            node.total += node.children.last().total;
        }
        // Taking the id off again keeps the set to the ancestors of the current group, rather than
        // everything visited so far.
        onPath.remove(node.group.id);
        sortNodes(node.children);
        return node;
    };
    QList<CliGroupNode> nodes;
    for (const qsizetype root : roots) {
        QSet<std::int64_t> onPath;
        nodes.append(build(build, root, onPath));
    }
    sortNodes(nodes);
    return nodes;
}

// Walks depth first, so each group is followed directly by its descendants. The indent, two blanks
// per level, is part of the name cell and so counts towards the column width.
void addGroupRows(Table& table, const QList<CliGroupNode>& nodes, int depth)
{
    for (const CliGroupNode& node : nodes) {
        QString mark;
        // For another user's group the mark says what may be done with it, after the owner's name
        // if that is known: "from NAME, view only". An own group is marked only when it is shared.
        if (node.group.sharedWithMe()) {
            mark = node.group.canEdit() ? QStringLiteral("can edit") : QStringLiteral("view only");
            if (node.group.ownerName)
                mark = QStringLiteral("from %1, %2").arg(*node.group.ownerName, mark);
        } else if (node.group.isShared) {
            mark = QStringLiteral("shared");
        }
        table.add({QString::number(node.group.id), QString(depth * 2, QLatin1Char(' ')) + node.group.name,
                   QString::number(node.total), mark});
        addGroupRows(table, node.children, depth + 1);
    }
}

// "count" is the group's own tasks and "total" includes all descendants. "children" is written
// even when empty, so a reader of the JSON can always loop over it.
json::value groupNodeJson(const CliGroupNode& node)
{
    json::object object;
    object["id"] = node.group.id;
    object["name"] = text(node.group.name);
    object["color"] = text(node.group.color);
    object["count"] = node.group.todoCount;
    object["total"] = node.total;
    object["parent"] = maybe(node.group.parent);
    object["access"] = text(node.group.access);
    object["is_shared"] = node.group.isShared;
    object["owner_name"] = maybe(node.group.ownerName);
    json::array children;
    for (const CliGroupNode& child : node.children)
        children.push_back(groupNodeJson(child));
    object["children"] = std::move(children);
    return object;
}

// Tasks and events share one set of keys; "kind" tells them apart. An event has a null task_id and
// is never completed. As in itemTitle, an item without a task must have an event.
json::value itemJson(const PlacedTask& item)
{
    json::object object;
    object["kind"] = item.todo ? "task" : "event";
    // Both arms are wrapped because a conditional expression needs one common type, which an id
    // and nullptr do not have.
    object["task_id"] = item.todo ? json::value(item.todo->id) : json::value(nullptr);
    object["title"] = text(item.todo ? item.todo->title : item.event->summary);
    object["start"] = text(isoMoment(item.window.start));
    object["end"] = text(isoMoment(item.window.deadline));
    object["minutes"] = item.window.minutes;
    // Counted from 0 here, while formatWeek prints the same lane counted from 1.
    object["lane"] = item.lane;
    object["lanes"] = item.lanes;
    object["completed"] = item.todo ? item.todo->completed : false;
    object["time_assumed"] = item.window.timeAssumed;
    object["estimate_assumed"] = item.window.estimateAssumed;
    return object;
}

} // namespace

// An invalid moment gives an empty string rather than a made-up date.
QString isoMoment(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    // Qt's ISO format leaves the offset out for a local time. Converting to a fixed offset equal
    // to the current one keeps the clock reading and makes Qt write it; an offset of zero is
    // written as "Z".
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate);
}

// Splits the groups by ownership before nesting, so the two trees never mix. An own group whose
// parent belongs to someone else becomes a root among the own groups.
CliGroupTree buildCliGroupTree(const QList<Category>& groups)
{
    QList<Category> own;
    QList<Category> shared;
    for (const Category& group : groups)
        (group.isMine() ? own : shared).append(group);
    return {treeOf(own), treeOf(shared)};
}

QString formatUser(const User& user)
{
    static const char* const weekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    // Days count from 1 for Monday to 7 for Sunday. Clamping keeps the array index valid: 0 is
    // shown as Monday and 9 as Sunday.
    const int first = std::clamp(user.weekStartsOn, 1, 7);
    Table table({false, false});
    table.add({QStringLiteral("Name"), user.displayName()});
    table.add({QStringLiteral("User name"), user.username});
    table.add({QStringLiteral("E-mail"), user.email});
    table.add({QStringLiteral("Week starts"), QLatin1String(weekdays[first - 1])});
    table.add({QStringLiteral("Weekend"), user.showWeekend ? QStringLiteral("shown") : QStringLiteral("hidden")});
    return table.render();
}

// Ends with its own newline, so callers put text in front of it, and one that wants to add text
// after it has to trim it first.
QString formatTodoLine(const Todo& todo)
{
    return QStringLiteral("%1 #%2 %3\n").arg(tick(todo.completed)).arg(todo.id).arg(titleLabel(todo));
}

QString formatTodoList(const QList<Todo>& todos, const QDateTime& now)
{
    if (todos.isEmpty())
        return QStringLiteral("No tasks.\n");
    Table table({true, false, false, false, false, false, false});
    // The header is an ordinary row, so each column is at least as wide as its heading. The blank
    // heading stands above the tick box, which keeps that column from being dropped as empty.
    table.add({QStringLiteral("ID"), QString(), QStringLiteral("PRIORITY"), QStringLiteral("DUE"),
               QStringLiteral("EST"), QStringLiteral("GROUP"), QStringLiteral("TITLE")});
    for (const Todo& todo : todos) {
        QString due = dueLabel(todo);
        if (isLate(todo, now))
            due += QStringLiteral(" late");
        // An empty duration text is shown as "-", as are a missing due date and a missing group.
        const QString estimate = formatDuration(todo.estimatedMinutes);
        table.add({QString::number(todo.id), tick(todo.completed), todo.priorityLabel, due,
                   estimate.isEmpty() ? QStringLiteral("-") : estimate,
                   todo.categoryName.value_or(QStringLiteral("-")), titleLabel(todo)});
    }
    return table.render();
}

// Both trees go into one table, so their columns line up even though a heading stands between
// them.
QString formatGroups(const CliGroupTree& tree)
{
    if (tree.own.isEmpty() && tree.shared.isEmpty())
        return QStringLiteral("No groups yet.\n");
    Table table({true, false, true, false});
    table.add({QStringLiteral("ID"), QStringLiteral("GROUP"), QStringLiteral("TASKS"), QString()});
    addGroupRows(table, tree.own, 0);
    if (!tree.shared.isEmpty()) {
        // An empty line and the heading go in through addLine(), which keeps them out of the
        // columns.
        table.addLine(QString());
        table.addLine(QStringLiteral("Shared with me"));
        addGroupRows(table, tree.shared, 0);
    }
    return table.render();
}

QString formatInvitations(const QList<Invitation>& invitations)
{
    if (invitations.isEmpty())
        return QStringLiteral("No invitations.\n");
    QString out;
    for (const Invitation& invitation : invitations) {
        // The four texts are passed in one arg() call, which replaces them in a single pass; a
        // "%4" inside a name stays as it is instead of being filled in by the next text.
        out += QStringLiteral("#%1  %2 shared the %3 %4 with you. You can %5.")
                   .arg(invitation.id)
                   .arg(invitation.fromName, invitation.targetKind, invitation.targetName,
                        invitation.accessLabel());
        if (!invitation.fromEmail.isEmpty())
            out += QStringLiteral(" <%1>").arg(invitation.fromEmail);
        out += QLatin1Char('\n');
    }
    return out;
}

// The caller passes the moment the plan was built for, because the time left is worked out from it
// here.
QString formatWeek(const WeekPlan& plan, const QDateTime& now)
{
    QString out = QStringLiteral("%1 to %2 · %3\n")
                      .arg(formatDate(plan.first(), QStringLiteral("EEE, MMM d")),
                           formatDate(plan.end(), QStringLiteral("EEE, MMM d y")),
                           countOf(plan.dueCount, "deadline"));
    for (const DayPlan& day : plan.days) {
        out += QLatin1Char('\n') + formatDate(day.date, QStringLiteral("EEEE, MMM d")) + QLatin1Char('\n');
        if (day.allDay.isEmpty() && day.timed.isEmpty()) {
            out += QStringLiteral("  nothing planned\n");
            continue;
        }
        // Each day gets its own table, so a wide row on one day does not shift the others. On a
        // day with only all-day items the lane column is empty in every row and disappears.
        Table table({false, false, false});
        for (const PlacedTask& item : day.allDay)
            table.add({QStringLiteral("all day"), QString(), itemTitle(item)});
        for (const PlacedTask& item : day.timed)
            table.add({windowLabel(item.window),
                       QStringLiteral("lane %1/%2").arg(item.lane + 1).arg(item.lanes), itemTitle(item)});
        out += table.render(QStringLiteral("  "));
    }
    if (!plan.undated.isEmpty()) {
        out += QStringLiteral("\nUndated\n");
        for (const Todo& todo : plan.undated)
            out += QStringLiteral("  ") + formatTodoLine(todo);
    }
    out += QLatin1Char('\n');
    if (plan.now) {
        const PlacedTask& item = *plan.now;
        out += QStringLiteral("Now: %1 (%2), %3 left")
                   .arg(item.todo ? QStringLiteral("#%1 %2").arg(item.todo->id).arg(item.todo->title)
                                  : item.event->summary,
                        windowLabel(item.window), spokenDuration(item.window.minutesLeft(now)));
        if (plan.alsoNow > 0)
            out += QStringLiteral("; %1 more running").arg(plan.alsoNow);
        out += QLatin1Char('\n');
    } else {
        out += QStringLiteral("Nothing runs now.\n");
    }
    return out;
}

// The slices come ready-made from the caller. The 18 hours in the message are plain text, so they
// must be changed together with the span the slices cover.
QString formatNow(const QList<NowSlice>& slices)
{
    if (slices.isEmpty())
        return QStringLiteral("Nothing planned for the next 18 hours.\n");
    Table table({false, false, false});
    for (const NowSlice& slice : slices) {
        QString title = QStringLiteral("#%1 %2").arg(slice.todo.id).arg(slice.todo.title);
        // The title names one task; the others running in the same slice are only counted, as in
        // "(+2 others)".
        if (slice.others > 0)
            title += QStringLiteral("  (+%1)").arg(countOf(slice.others, "other"));
        table.add({formatDate(slice.from, QStringLiteral("EEE, MMM d")),
                   clock(slice.from) + QLatin1Char('-') + clock(slice.until), title});
    }
    return table.render();
}

// Every key is written for every task, with null for what is not set, so a script can read a key
// without first testing that it exists. Reminders become an array of moments, empty if there are
// none.
json::value todoJson(const Todo& todo)
{
    json::object object;
    object["id"] = todo.id;
    object["title"] = text(todo.title);
    object["notes"] = text(todo.notes);
    object["group"] = maybe(todo.category);
    object["group_name"] = maybe(todo.categoryName);
    object["priority"] = todo.priority;
    object["priority_label"] = text(todo.priorityLabel);
    object["due_date"] = todo.dueDate ? text(isoDay(*todo.dueDate)) : json::value(nullptr);
    object["due_time"] = maybe(todo.dueTimeLabel());
    object["estimated_minutes"] = maybe(todo.estimatedMinutes);
    object["completed"] = todo.completed;
    object["auto_complete"] = todo.autoComplete;
    object["access"] = text(todo.access);
    object["is_shared"] = todo.isShared;
    object["owner_name"] = maybe(todo.ownerName);
    json::array reminders;
    for (const Reminder& reminder : todo.reminders)
        reminders.push_back(text(isoMoment(reminder.remindAt)));
    object["reminders"] = std::move(reminders);
    return object;
}

json::value todoListJson(const QList<Todo>& todos)
{
    json::array tasks;
    for (const Todo& todo : todos)
        tasks.push_back(todoJson(todo));
    json::object object;
    object["tasks"] = std::move(tasks);
    return object;
}

json::value groupsJson(const CliGroupTree& tree)
{
    json::array own;
    for (const CliGroupNode& node : tree.own)
        own.push_back(groupNodeJson(node));
    json::array shared;
    for (const CliGroupNode& node : tree.shared)
        shared.push_back(groupNodeJson(node));
    json::object object;
    object["groups"] = std::move(own);
    object["shared_with_me"] = std::move(shared);
    return object;
}

json::value weekJson(const WeekPlan& plan, const QDateTime& now)
{
    json::object object;
    object["first"] = text(isoDay(plan.first().date()));
    object["end"] = text(isoDay(plan.end().date()));
    object["due_count"] = plan.dueCount;
    json::array days;
    for (const DayPlan& day : plan.days) {
        json::object dayObject;
        dayObject["date"] = text(isoDay(day.date.date()));
        dayObject["weekend"] = day.isWeekend();
        json::array allDay;
        for (const PlacedTask& item : day.allDay)
            allDay.push_back(itemJson(item));
        dayObject["all_day"] = std::move(allDay);
        json::array timed;
        for (const PlacedTask& item : day.timed)
            timed.push_back(itemJson(item));
        dayObject["timed"] = std::move(timed);
        days.push_back(std::move(dayObject));
    }
    object["days"] = std::move(days);
    json::array undated;
    for (const Todo& todo : plan.undated)
        undated.push_back(todoJson(todo));
    object["undated"] = std::move(undated);
    // This key and the two below are null together when nothing runs. The time left is given
    // twice, as a number to calculate with and as words to show; "also_now" stays a number in
    // either case.
    object["now"] = plan.now ? itemJson(*plan.now) : json::value(nullptr);
    object["now_minutes_left"] = plan.now ? json::value(plan.now->window.minutesLeft(now)) : json::value(nullptr);
    object["now_left"] = plan.now ? text(spokenDuration(plan.now->window.minutesLeft(now))) : json::value(nullptr);
    object["also_now"] = plan.alsoNow;
    return object;
}

// Prints the proposal only and does not say whether it was applied; the sections for moves and
// unplaced tasks are left out when empty.
QString formatPlan(const ScheduleProposal& proposal, const QDate& first, const QDate& end, const WorkingHours& hours,
                   int gap)
{
    // Relies on the hours text having a dash only between its two clock times: "09:00-17:00"
    // becomes "09:00 to 17:00". planJson splits the same text at that dash, so a change of its
    // format affects both.
    const QString hoursText = workingHoursText(hours).replace(QLatin1Char('-'), QStringLiteral(" to "));
    QString out = QStringLiteral("%1 to %2 · working hours %3%4\n")
                      .arg(formatDate(QDateTime(first, QTime(0, 0)), QStringLiteral("EEE, MMM d")),
                           formatDate(QDateTime(end, QTime(0, 0)), QStringLiteral("EEE, MMM d y")), hoursText,
                           gap > 0 ? QStringLiteral(" · %1 min between tasks").arg(gap) : QString());
    out += proposalSummary(proposal) + QStringLiteral(".\n");
    if (!proposal.moves.isEmpty()) {
        Table table({false, false, false, false});
        for (const ScheduleMove& move : proposal.moves) {
            // Only the weekday is printed beside the window, since the heading already gives the
            // range of dates.
            const QString to = formatDate(move.to.start, QStringLiteral("EEE")) + QLatin1Char(' ') + windowLabel(move.to);
            // A task without an earlier window has nowhere to come from and is shown as "undated".
            const QString from = move.from ? QStringLiteral("from ") + formatDate(move.from->start, QStringLiteral("EEE"))
                    + QLatin1Char(' ') + windowLabel(*move.from)
                                           : QStringLiteral("undated");
            table.add({to, from, QStringLiteral("#%1").arg(move.todo.id), titleLabel(move.todo)});
        }
        out += QLatin1Char('\n') + table.render(QStringLiteral("  "));
    }
    if (!proposal.unplaced.isEmpty()) {
        out += QStringLiteral("\nNot placed\n");
        Table table({false, false, false});
        for (const UnplacedTask& u : proposal.unplaced)
            table.add({QStringLiteral("#%1").arg(u.todo.id), titleLabel(u.todo), unplacedReasonText(u.reason)});
        out += table.render(QStringLiteral("  "));
    }
    return out;
}

// Carries the same data as formatPlan but with full moments instead of weekday and clock, and
// without the summary sentence.
json::value planJson(const ScheduleProposal& proposal, const QDate& first, const QDate& end, const WorkingHours& hours,
                     int gap)
{
    const QStringList clocks = workingHoursText(hours).split(QLatin1Char('-'));
    json::object object;
    object["first"] = text(isoDay(first));
    object["end"] = text(isoDay(end));
    json::object hoursObject;
    // value() gives an empty string if a part is missing, where at() would require it to be there.
    hoursObject["start"] = text(clocks.value(0));
    hoursObject["end"] = text(clocks.value(1));
    object["hours"] = std::move(hoursObject);
    object["gap"] = gap;
    json::array moves;
    for (const ScheduleMove& move : proposal.moves) {
        json::object m;
        m["task_id"] = move.todo.id;
        m["title"] = text(move.todo.title);
        // Two words cover all kinds: every kind other than earlier is written as "scheduled".
        m["kind"] = move.kind == ScheduleMove::Kind::earlier ? "earlier" : "scheduled";
        // Both ends of the old window are null for a task that had none, so testing one of them is
        // enough.
        m["from_start"] = move.from ? text(isoMoment(move.from->start)) : json::value(nullptr);
        m["from_end"] = move.from ? text(isoMoment(move.from->deadline)) : json::value(nullptr);
        m["start"] = text(isoMoment(move.to.start));
        m["end"] = text(isoMoment(move.to.deadline));
        moves.push_back(std::move(m));
    }
    object["moves"] = std::move(moves);
    json::array unplaced;
    for (const UnplacedTask& u : proposal.unplaced) {
        json::object o;
        o["task_id"] = u.todo.id;
        o["title"] = text(u.todo.title);
        o["reason"] = text(unplacedReasonText(u.reason));
        unplaced.push_back(std::move(o));
    }
    object["unplaced"] = std::move(unplaced);
    return object;
}

// The reference moment is written along with the slices, so a reader can relate them to it.
// Without slices the array is empty, not missing.
json::value nowJson(const QList<NowSlice>& slices, const QDateTime& now)
{
    json::array list;
    for (const NowSlice& slice : slices) {
        json::object object;
        object["from"] = text(isoMoment(slice.from));
        object["until"] = text(isoMoment(slice.until));
        object["task_id"] = slice.todo.id;
        object["title"] = text(slice.todo.title);
        object["others"] = slice.others;
        list.push_back(std::move(object));
    }
    json::object object;
    object["now"] = text(isoMoment(now));
    object["slices"] = std::move(list);
    return object;
}

// Replaces one character by one, so the text keeps its length and columns aligned earlier stay
// aligned. An ESC followed by "[31m" becomes U+FFFD followed by "[31m", which is printed as plain
// letters.
QString terminalText(const QString& text)
{
    QString shown = text;
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        // A carriage return counts as a control here, so a line ending in CR and LF shows a
        // replacement mark before the break.
        const bool c0 = u < 0x20 && u != u'\t' && u != u'\n';
        const bool c1 = u >= 0x80 && u <= 0x9F;
        if (c0 || c1)
            c = QChar(QChar::ReplacementCharacter);
    }
    return shown;
}

// The serializer writes compact UTF-8 without line breaks, so each value takes exactly one line,
// closed by the newline added here.
QString jsonText(const json::value& value)
{
    const std::string serialized = json::serialize(value);
    return QString::fromUtf8(serialized.data(), static_cast<qsizetype>(serialized.size())) + QLatin1Char('\n');
}

} // namespace orvel
