// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/todo_editor_values.h"

#include "models/iso_time.h"
#include "models/schedule/duration.h"
#include "platform/date_format.h"

#include <algorithm>

namespace orvel::editor {

// No task at all means one is being created. A stored task opens for editing only when its own
// canEdit() agrees, otherwise read-only.
Mode modeFor(const std::optional<Todo>& todo)
{
    if (!todo)
        return Mode::create;
    return todo->canEdit() ? Mode::edit : Mode::readOnly;
}

QString heading(Mode mode)
{
    switch (mode) {
    case Mode::create:
        return QStringLiteral("New task");
    case Mode::edit:
        return QStringLiteral("Edit task");
    // Leaves the switch for the shared return below. With no default case, a compiler can warn
    // when a new Mode is added but not handled here.
    case Mode::readOnly:
        break;
    }
    return QStringLiteral("Task details");
}

// Seconds are dropped: a deadline of 14:30:45 local time gives a due time of 14:30. Fields not set
// here keep the defaults of Values, such as priority 2.
Values newTaskAt(const QDateTime& deadline, int minutes)
{
    Values values;
    const QDateTime local = deadline.toLocalTime();
    values.dueDate = local.date();
    values.dueTime = QTime(local.time().hour(), local.time().minute());
    values.estimate = formatDuration(minutes);
    return values;
}

Values initialValues(const std::optional<Todo>& todo)
{
    Values values;
    if (!todo)
        return values;
    values.title = todo->title;
    values.notes = todo->notes;
    values.estimate = formatDuration(todo->estimatedMinutes);
    // Pulls a stored priority into 1 to 3, so 0 becomes 1 and 7 becomes 3.
    values.priority = std::clamp(todo->priority, 1, 3);
    values.category = todo->category;
    values.dueDate = todo->dueDate;
    if (todo->dueTime)
        values.dueTime = readDueTime(*todo->dueTime);
    for (const Reminder& reminder : todo->reminders)
        values.reminders.append(reminder.remindAt.toLocalTime());
    values.autoComplete = todo->autoComplete;
    return values;
}

QTime readDueTime(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char(':'));
    // A missing piece counts as 0 just like an unreadable one, so "14" reads as 14:00 and an empty
    // text as 00:00.
    const auto number = [&pieces](qsizetype index) {
        if (index >= pieces.size())
            return 0LL;
        bool ok = false;
        const qlonglong value = pieces.at(index).trimmed().toLongLong(&ok);
        return ok ? value : 0LL;
    };
    constexpr long long day = 24 * 60;
    // The hours are reduced before the multiplication, so a huge number cannot overflow. For
    // "25:70" this is 25 * 60 + 70 = 1570, and 1570 % 1440 = 130, which is 02:10.
    const long long total = ((number(0) % day) * 60 + number(1) % day) % day;
    // In C++ the remainder of a negative number is negative, so a day is added first: "-1:00"
    // gives -60, then 1380, which is 23:00.
    const auto minuteOfDay = static_cast<int>((total + day) % day);
    return {minuteOfDay / 60, minuteOfDay % 60};
}

QString dueTimeText(QTime time)
{
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// The checks run in order and the first failure is the one reported: a missing title hides a bad
// estimate. Title and notes go out trimmed, so a title of spaces alone is refused.
SaveAction decideSave(const Values& values, Mode mode)
{
    const QString title = values.title.trimmed();
    if (title.isEmpty())
        return Refusal{noTitleMessage};
    std::optional<int> estimate;
    try {
        // parseDuration reports text it cannot read by throwing; the catch turns that into a
        // refusal carrying its message.
        estimate = parseDuration(values.estimate);
    } catch (const DurationFormatError& error) {
        return Refusal{error.message()};
    }
    const QString notes = values.notes.trimmed();
    std::optional<QString> dueTime;
    if (values.dueTime)
        dueTime = dueTimeText(*values.dueTime);

    if (mode != Mode::edit) {
        return NewTodo{
            .title = title,
            .notes = notes,
            .categoryId = values.category,
            .priority = values.priority,
            .dueDate = values.dueDate,
            .dueTime = dueTime,
            .estimatedMinutes = estimate,
            .autoComplete = values.autoComplete,
            .reminderTimes = values.reminders,
        };
    }
    // Every field goes out; an empty one as a clear, whether or not it was empty before.
    return TodoChanges{
        .title = title,
        .notes = notes,
        .categoryId = values.category,
        .clearCategory = !values.category,
        .priority = values.priority,
        .dueDate = values.dueDate,
        .clearDueDate = !values.dueDate,
        .dueTime = dueTime,
        .clearDueTime = !dueTime,
        .estimatedMinutes = estimate,
        .clearEstimate = !estimate,
        .autoComplete = values.autoComplete,
        .completed = std::nullopt,
        .reminderTimes = values.reminders,
    };
}

QDateTime suggestedReminder(const std::optional<Todo>& todo, const Values& values, const QDateTime& now)
{
    std::optional<QDateTime> base;
    // The stored deadline, not the one being typed: the reminder belongs to what is saved.
    if (todo)
        base = todo->dueAt();
    // The form's date and time count only when the stored task gives no due moment, and only when
    // both are set.
    if (!base && values.dueDate && values.dueTime)
        base = localDateTime(*values.dueDate, *values.dueTime);
    // An hour earlier in elapsed seconds: due at 15:00 suggests 14:00.
    if (base)
        return base->addSecs(-3600);
    // The conversion to local time comes before the day is added, so "tomorrow" follows the user's
    // calendar and not the zone that now came in.
    return localDateTime(now.toLocalTime().date().addDays(1), QTime(9, 0));
}

QList<QDateTime> addReminder(QList<QDateTime> reminders, const QDateTime& moment)
{
    // QDateTime compares moments, so the same instant written in another time zone also counts as
    // already present.
    if (reminders.contains(moment))
        return reminders;
    reminders.append(moment);
    std::stable_sort(reminders.begin(), reminders.end());
    return reminders;
}

// An index outside the list returns it unchanged. Sorting can move the entry, so the index passed
// in may point at another reminder in the result.
QList<QDateTime> editReminder(QList<QDateTime> reminders, int index, const QDateTime& moment)
{
    if (index < 0 || index >= reminders.size())
        return reminders;
    reminders[index] = moment;
    std::stable_sort(reminders.begin(), reminders.end());
    // std::unique only drops equal neighbours, which is why the sort comes first. Moving the first
    // of 09:00, 10:00, 11:00 to 11:00 leaves 10:00, 11:00.
    reminders.erase(std::unique(reminders.begin(), reminders.end()), reminders.end());
    return reminders;
}

QString reminderMomentText(const QDateTime& moment, const QDateTime& now)
{
    QString text = formatDate(moment.toLocalTime(), u"EEE, MMM d · HH:mm");
    // The comparison is strict: a reminder due exactly now is not yet marked as passed.
    if (moment < now)
        text += QStringLiteral("  (already passed)");
    return text;
}

const QStringList& estimateChips()
{
    static const QStringList chips{QStringLiteral("15m"), QStringLiteral("30m"), QStringLiteral("1h"),
                                   QStringLiteral("2h"), QStringLiteral("4h")};
    return chips;
}

// Compares text, not length of time: " 1h " selects the "1h" chip, but "60m" does not.
bool chipSelected(const QString& estimateText, const QString& chip)
{
    return estimateText.trimmed() == chip;
}

QString afterChipClick(const QString& estimateText, const QString& chip)
{
    return chipSelected(estimateText, chip) ? QString() : chip;
}

QList<GroupPlace> groupChoices(const QList<Category>& groups, std::optional<std::int64_t> chosen)
{
    QList<GroupPlace> choices;
    for (const GroupPlace& place : groupPlaces(groups)) {
        // The chosen group stays on offer even if it cannot be edited, so a task already in it
        // keeps its entry in the menu. The order of groupPlaces is kept.
        if (place.group.canEdit() || (chosen && place.group.id == *chosen))
            choices.append(place);
    }
    return choices;
}

// For any day in 2026 the range runs from 1 January 2025 to 1 January 2031.
QDate firstPickableDay(QDate today) { return {today.year() - 1, 1, 1}; }

QDate lastPickableDay(QDate today) { return {today.year() + 5, 1, 1}; }

QString dateButtonText(const std::optional<QDate>& date)
{
    return date ? formatDate(*date, u"EEE, MMM d") : QStringLiteral("Date");
}

// Without both a date and a time there is no due moment to be nudged before, so the text speaks of
// the final reminder instead.
QString emptyRemindersNote(const Values& values)
{
    if (!values.dueDate || !values.dueTime)
        return QStringLiteral("Add as many as you need. The last one is the final reminder.");
    return QStringLiteral("Add reminders to be nudged before it is due.");
}

} // namespace orvel::editor
