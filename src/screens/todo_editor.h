// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"
#include "screens/todo_editor_values.h"
#include "widgets/app_context.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace orvel {

class AttachmentList;
class BottomSheet;
class Button;
class ChoiceChip;
class Dialog;
class ErrorBanner;
class GroupDropDown;
class IconButton;
class ReminderRow;
class SegmentedControl;
class SwitchRow;
class TextArea;
class TextField;
class TextLabel;

// The form that creates a task, edits one, or shows a read-only one. It keeps a working copy
// of the task's values, filled once, and hands a save to the task store; it never talks to the
// service. It lives in the sheet that showTodoEditor opens and closes itself only after a
// successful save or for sharing. Closing it with changed values asks first.
class TodoEditor : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    TodoEditor(AppContext app, std::optional<Todo> todo, QWidget* parent = nullptr);
    // A new task whose form opens with start; closing it unchanged asks nothing.
    TodoEditor(AppContext app, editor::Values start, QWidget* parent = nullptr);

    [[nodiscard]] editor::Mode mode() const { return m_mode; }
    // The working values as the form holds them now.
    [[nodiscard]] editor::Values values() const;
    // Whether anything differs from the values the form opened with.
    [[nodiscard]] bool hasChanges() const;
    [[nodiscard]] bool isSaving() const { return m_saving; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    // Where "now" comes from (passed reminders, the suggested reminder, the pickers' start).
    void setClock(Clock clock);

    // Closing as the user does: true when the editor may close now. With changed values it
    // asks "Discard changes?" instead and closes when the answer is "Discard".
    bool confirmClose();
    // The open "Discard changes?" question, if any.
    [[nodiscard]] Dialog* discardQuestion() const;

    // The parts of the form, in their order.
    [[nodiscard]] TextLabel* headingLabel() const { return m_heading; }
    [[nodiscard]] IconButton* shareButton() const { return m_share; }
    [[nodiscard]] TextLabel* viewOnlyLine() const { return m_viewOnly; }
    [[nodiscard]] ErrorBanner* errorBanner() const { return m_banner; }
    [[nodiscard]] QWidget* form() const { return m_form; }
    [[nodiscard]] TextField* titleField() const { return m_title; }
    [[nodiscard]] TextArea* notesField() const { return m_notes; }
    [[nodiscard]] SegmentedControl* priorityControl() const { return m_priority; }
    [[nodiscard]] GroupDropDown* groupDropDown() const { return m_group; }
    [[nodiscard]] Button* dateButton() const { return m_date; }
    [[nodiscard]] Button* timeButton() const { return m_time; }
    [[nodiscard]] Button* clearDueButton() const { return m_clearDue; }
    [[nodiscard]] TextLabel* dueReminderNote() const { return m_dueNote; }
    [[nodiscard]] SwitchRow* autoCompleteSwitch() const { return m_autoComplete; }
    // "It needs a due date to take effect." under the switch, shown while that is so.
    [[nodiscard]] TextLabel* autoCompleteNote() const { return m_autoNote; }
    [[nodiscard]] TextField* estimateField() const { return m_estimate; }
    [[nodiscard]] const QList<ChoiceChip*>& estimateChips() const { return m_chips; }
    [[nodiscard]] const QList<ReminderRow*>& reminderRows() const { return m_rows; }
    [[nodiscard]] Button* addReminderButton() const { return m_addReminder; }
    [[nodiscard]] TextLabel* remindersNote() const { return m_remindersNote; }
    // The task's files; only for an existing task.
    [[nodiscard]] QWidget* filesSection() const { return m_files; }
    [[nodiscard]] AttachmentList* attachmentList() const { return m_attachments; }
    // Absent in read-only mode.
    [[nodiscard]] Button* saveButton() const { return m_save; }

    [[nodiscard]] QDateTime _suggestedReminder() const;
    // A moment chosen with the date picker, then the time picker; nothing when either is
    // cancelled or the sheet has closed meanwhile.
    // The pickers open beside anchor, or beside the add button when there is none.
    QCoro::Task<std::optional<QDateTime>> _pickMoment(std::optional<QDateTime> start = std::nullopt,
                                                      QWidget* anchor = nullptr);
    QCoro::Task<> _addReminder();
    QCoro::Task<> _editReminder(int index);
    QCoro::Task<> _pickDate();
    QCoro::Task<> _pickTime();
    QCoro::Task<> _save();

    // Where the keyboard starts once the sheet is open: the title for a new task, else the
    // form itself, so that Tab walks on from its top.
    void takeInitialFocus();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    // Scrolls the form so that part shows.
    void reveal(QWidget* part);

Q_SIGNALS:
    // A save went through and the sheet is closing.
    void saved();

private:
    TodoEditor(AppContext app, std::optional<Todo> todo, std::optional<editor::Values> start, QWidget* parent);
    void buildForm(QVBoxLayout* column);
    void setError(std::optional<QString> error);
    void setSaving(bool saving);
    // Save is off, saying why, while the task store is offline.
    void refreshSave();
    // Redraws what follows the working values; rows only when rebuildRows.
    void refresh();
    void showReminders();
    void showGroups();
    void orderTabs();
    void share();
    // Asks "Discard changes?"; on "Discard" closes the sheet and then runs after.
    void askDiscard(std::function<void()> after = {});
    void closeSheet();
    [[nodiscard]] BottomSheet* sheet() const;
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] QDate today() const;

    AppContext m_app;
    std::optional<Todo> m_todo;
    editor::Mode m_mode;
    editor::Values m_initial;
    // The values that have no text field of their own.
    int m_priorityValue = 2;
    std::optional<std::int64_t> m_category;
    std::optional<QDate> m_dueDate;
    std::optional<QTime> m_dueTime;
    QList<QDateTime> m_reminders;
    bool m_saving = false;
    bool m_picking = false;
    std::optional<QString> m_error;
    Clock m_clock;
    QPointer<Dialog> m_question;

    TextLabel* m_heading = nullptr;
    IconButton* m_share = nullptr;
    TextLabel* m_viewOnly = nullptr;
    ErrorBanner* m_banner = nullptr;
    QWidget* m_form = nullptr;
    TextField* m_title = nullptr;
    TextArea* m_notes = nullptr;
    SegmentedControl* m_priority = nullptr;
    GroupDropDown* m_group = nullptr;
    Button* m_date = nullptr;
    Button* m_time = nullptr;
    Button* m_clearDue = nullptr;
    TextLabel* m_dueNote = nullptr;
    SwitchRow* m_autoComplete = nullptr;
    TextLabel* m_autoNote = nullptr;
    TextField* m_estimate = nullptr;
    QList<ChoiceChip*> m_chips;
    QVBoxLayout* m_rowsColumn = nullptr;
    QList<ReminderRow*> m_rows;
    Button* m_addReminder = nullptr;
    TextLabel* m_remindersNote = nullptr;
    QWidget* m_files = nullptr;
    AttachmentList* m_attachments = nullptr;
    QScrollArea* m_scroll = nullptr;
    Button* m_save = nullptr;
};

// Opens the editor for todo, or for a new task when todo is empty, in a sheet over the window
// of context. Returns the form; the sheet deletes it when it closes.
TodoEditor* showTodoEditor(QWidget* context, const AppContext& app, std::optional<Todo> todo = std::nullopt);
// The editor for a new task that starts from start instead of empty values.
TodoEditor* showNewTodoEditor(QWidget* context, const AppContext& app, editor::Values start);

} // namespace orvel
