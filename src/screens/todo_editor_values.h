// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/category.h"
#include "models/todo.h"
#include "services/todo_service.h"
#include "widgets/group_tree.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <optional>
#include <variant>

// What the task editor decides without drawing anything: its working values, the save it
// sends, the reminder list edits and the estimate chips. The clock comes in as an argument.
namespace orvel::editor {

enum class Mode { create, edit, readOnly };

// The editor's working copy of a task, filled once when it opens.
struct Values {
    QString title;
    QString notes;
    QString estimate; // as typed
    int priority = 2;
    std::optional<std::int64_t> category;
    std::optional<QDate> dueDate;
    std::optional<QTime> dueTime; // hour and minute
    QList<QDateTime> reminders;   // local moments, in list order
    bool autoComplete = false;

    bool operator==(const Values&) const = default;
};

[[nodiscard]] Mode modeFor(const std::optional<Todo>& todo);
// "New task", "Edit task", "Task details".
[[nodiscard]] QString heading(Mode mode);

// The values of a task as it is stored, or of a new one.
[[nodiscard]] Values initialValues(const std::optional<Todo>& todo);
// The values of a new task due at deadline (local) with an estimate of minutes.
[[nodiscard]] Values newTaskAt(const QDateTime& deadline, int minutes);

// The hour and minute of a stored due time ("14:30:00" is 14:30). A piece that is not a whole
// number reads as 0; hours and minutes beyond a day wrap around the clock.
[[nodiscard]] QTime readDueTime(const QString& text);
// HH:MM with both parts zero-padded: 9:05 is "09:05".
[[nodiscard]] QString dueTimeText(QTime time);

// Why a save does not go out; the message is for the error box.
struct Refusal {
    QString message;
};

inline const QString noTitleMessage = QStringLiteral("Give your task a title.");

// What pressing save does: refuse, create, or change the task (each clear flag set exactly
// when its value is empty now).
using SaveAction = std::variant<Refusal, NewTodo, TodoChanges>;
[[nodiscard]] SaveAction decideSave(const Values& values, Mode mode);

// The moment offered for a new reminder: an hour before the stored task's due moment, else
// an hour before the form's date and time when both are set, else 09:00 tomorrow.
[[nodiscard]] QDateTime suggestedReminder(const std::optional<Todo>& todo, const Values& values,
                                          const QDateTime& now);

// The list with moment added and sorted; a moment already in it changes nothing.
[[nodiscard]] QList<QDateTime> addReminder(QList<QDateTime> reminders, const QDateTime& moment);
// The list with the entry at index moved to moment, sorted, equal neighbours merged.
[[nodiscard]] QList<QDateTime> editReminder(QList<QDateTime> reminders, int index, const QDateTime& moment);
// "Tue, Mar 4 · 09:00", with "  (already passed)" for a moment before now.
[[nodiscard]] QString reminderMomentText(const QDateTime& moment, const QDateTime& now);

// The five estimate chips, shortest first.
[[nodiscard]] const QStringList& estimateChips();
[[nodiscard]] bool chipSelected(const QString& estimateText, const QString& chip);
// The estimate text after a click on chip: empty when the chip was selected, else its label.
[[nodiscard]] QString afterChipClick(const QString& estimateText, const QString& chip);

// The groups the drop-down offers after "No group": those the user may add to, as the group
// tree lists them, and the chosen one even when it is not among them.
[[nodiscard]] QList<GroupPlace> groupChoices(const QList<Category>& groups, std::optional<std::int64_t> chosen);

// The days the date pickers offer: 1 January of last year to 1 January five years ahead.
[[nodiscard]] QDate firstPickableDay(QDate today);
[[nodiscard]] QDate lastPickableDay(QDate today);

// The due date button's text: "Date" or "Tue, Mar 4".
[[nodiscard]] QString dateButtonText(const std::optional<QDate>& date);

// The note under the reminders while the list is empty.
[[nodiscard]] QString emptyRemindersNote(const Values& values);

} // namespace orvel::editor
