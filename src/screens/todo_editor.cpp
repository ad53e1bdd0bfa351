// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/todo_editor.h"

#include "models/iso_time.h"
#include "providers/todo_provider.h"
#include "screens/todo_editor_parts.h"
#include "services/error_text.h"
#include "theme/error_banner.h"
#include "theme/field_label.h"
#include "theme/icon_label.h"
#include "theme/text_label.h"
#include "ui/bottom_sheet.h"
#include "ui/button.h"
#include "ui/chip.h"
#include "ui/date_picker.h"
#include "ui/dialog.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/segmented_control.h"
#include "ui/switch.h"
#include "ui/text_area.h"
#include "ui/text_field.h"
#include "ui/time_picker.h"
#include "widgets/attachment_list.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <coroutine>

namespace orvel {

using editor::Mode;

namespace {

// Holds the form that creates, edits or only shows one task. The widgets and the members for
// priority, group, due date and reminders together make up its state; values() gathers them, and
// comparing that with m_initial tells whether closing would lose something. User actions change
// the state, then call refresh(), showGroups() or showReminders() to bring the widgets in line.
// Pickers and saving are coroutines: they suspend while a pop-up or the provider is at work, and
// check a guarded pointer afterwards because the editor may be gone. The two functions at the end
// put an editor into a bottom sheet.
constexpr int sideMargin = 20;

// Waits for a pop-up's finished() signal. Pop-ups send it exactly once, also when they are torn
// down with the window, so the waiting coroutine always resumes.
template<typename Picker, typename Value>
class Finished {
public:
    explicit Finished(Picker* picker) : m_picker(picker) {}

    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The awaiter lives in the suspended coroutine's frame, so the captured this is valid
        // until resume(). The value is stored first because await_resume() reads it. resume() runs
        // the rest of the coroutine inside this handler and may destroy the frame, so nothing may
        // touch this afterwards. A second signal would resume a handle that no longer waits here.
        QObject::connect(m_picker, &Picker::finished, m_picker, [this, waiting](std::optional<Value> value) {
            m_value = value;
            waiting.resume();
        });
    }
    [[nodiscard]] std::optional<Value> await_resume() const { return m_value; }

private:
    Picker* m_picker;
    std::optional<Value> m_value;
};

QCoro::Task<std::optional<QDate>> askDate(QWidget* anchor, QDate initial, QDate first, QDate last)
{
    auto* picker = new DatePicker(initial, first, last, anchor);
    picker->open();
    co_return co_await Finished<DatePicker, QDate>(picker);
}

QCoro::Task<std::optional<QTime>> askTime(QWidget* anchor, QTime initial)
{
    auto* picker = new TimePicker(initial, anchor);
    picker->open();
    co_return co_await Finished<TimePicker, QTime>(picker);
}

TextLabel* note(const QString& text)
{
    auto* label = new TextLabel(text, TextStyle::caption, PaletteRole::muted);
    label->setWordWrap(true);
    return label;
}

// Everything under root stops taking clicks, keys and focus; wheel scrolling still reaches the
// scroll area around it.
void makeInert(QWidget* root)
{
    // This attribute covers the children as well, while focus policy and read-only state belong to
    // each widget and need the loops. Only children that exist now are reached, so showReminders()
    // calls this again for the rows it makes later.
    root->setAttribute(Qt::WA_TransparentForMouseEvents);
    root->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
        edit->setReadOnly(true);
    for (QPlainTextEdit* edit : root->findChildren<QPlainTextEdit*>())
        edit->setReadOnly(true);
}

} // namespace

TodoEditor::TodoEditor(AppContext app, std::optional<Todo> todo, QWidget* parent)
    : TodoEditor(std::move(app), std::move(todo), std::nullopt, parent)
{
}

// The given values become m_initial, so a prefilled form that nobody touched closes without a
// question.
TodoEditor::TodoEditor(AppContext app, editor::Values start, QWidget* parent)
    : TodoEditor(std::move(app), std::nullopt, std::move(start), parent)
{
}

TodoEditor::TodoEditor(AppContext app, std::optional<Todo> todo, std::optional<editor::Values> start,
                       QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_todo(std::move(todo))
    , m_mode(editor::modeFor(m_todo))
    , m_initial(start && !m_todo ? *std::move(start) : editor::initialValues(m_todo))
{
    // A new task starts in the selected group when the user may add to it.
    if (!m_todo && m_app.todos) {
        // The group goes into m_initial itself, so the preselection does not count as a change in
        // hasChanges().
        if (const std::optional<Category> selected = m_app.todos->activeCategory(); selected && selected->canEdit())
            m_initial.category = selected->id;
    }
    m_priorityValue = m_initial.priority;
    m_category = m_initial.category;
    m_dueDate = m_initial.dueDate;
    m_dueTime = m_initial.dueTime;
    m_reminders = m_initial.reminders;
    // The form itself can hold the focus, so that Esc and Tab work before any field has it.
    setFocusPolicy(Qt::ClickFocus);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(sideMargin, 0, 12, 10);
    m_heading = new TextLabel(editor::heading(m_mode), TextStyle::headline);
    head->addWidget(m_heading, 1);
    if (m_todo && m_todo->isMine()) {
        m_share = new IconButton(QStringLiteral("share"), QStringLiteral("Share this task"));
        head->addWidget(m_share);
        connect(m_share, &IconButton::clicked, this, &TodoEditor::share);
    }
    outer->addLayout(head);

    if (m_mode == Mode::readOnly) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(sideMargin, 0, sideMargin, 12);
        line->setSpacing(8);
        line->addWidget(new IconLabel(QStringLiteral("visibility"), 18, PaletteRole::muted));
        // m_todo is read without a test, so modeFor() must give readOnly only for an existing
        // task.
        const QString text = m_todo->ownerName && !m_todo->ownerName->isEmpty()
                                 ? *m_todo->ownerName + QStringLiteral(" shared this with you as view-only.")
                                 : QStringLiteral("Shared with you as view-only.");
        m_viewOnly = new TextLabel(text, TextStyle::body, PaletteRole::muted);
        m_viewOnly->setWordWrap(true);
        line->addWidget(m_viewOnly, 1);
        outer->addLayout(line);
    }

    auto* bannerRow = new QVBoxLayout;
    bannerRow->setContentsMargins(sideMargin, 0, sideMargin, 0);
    // The banner sits outside the scroll area, so an error stays in view however far the form is
    // scrolled.
    m_banner = new ErrorBanner;
    m_banner->hide();
    bannerRow->addWidget(m_banner);
    outer->addLayout(bannerRow);

    m_form = new QWidget;
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(sideMargin, 4, sideMargin, 16);
    column->setSpacing(0);
    buildForm(column);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_form);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_form->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    if (m_mode == Mode::readOnly) {
        auto* faded = new QGraphicsOpacityEffect(m_form);
        faded->setOpacity(0.7);
        m_form->setGraphicsEffect(faded);
        makeInert(m_form);
    } else {
        auto* bottom = new QVBoxLayout;
        bottom->setContentsMargins(sideMargin, 10, sideMargin, 18);
        m_save = new Button(m_mode == Mode::create ? QStringLiteral("Add task") : QStringLiteral("Save changes"));
        bottom->addWidget(m_save);
        outer->addLayout(bottom);
        connect(m_save, &Button::clicked, this, [this] { _save(); });
        // Key_Return is the main key, Key_Enter the one on the keypad. The context limits both to
        // times when the focus is on this form or a child of it.
        for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
            auto* shortcut = new QShortcut(keys, this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [this] { _save(); });
        }
    }

    // A change in the store updates only the group list and the save button; what has been typed
    // is left alone.
    if (m_app.todos) {
        connect(m_app.todos, &TodoProvider::changed, this, &TodoEditor::showGroups);
        connect(m_app.todos, &TodoProvider::changed, this, &TodoEditor::refreshSave);
    }
    refreshSave();
    showGroups();
    showReminders();
    refresh();
}

// Builds the widgets from top to bottom and loads them from m_initial and the members copied from
// it. Starting values are set before the signals that call refresh() are connected: refresh() also
// uses m_addReminder and m_remindersNote, which are made near the end, so an early call would
// reach widgets that do not exist yet.
void TodoEditor::buildForm(QVBoxLayout* column)
{
    const auto gap = [column](int pixels) { column->addSpacing(pixels); };

    m_title = new TextField(QStringLiteral("What needs doing?"), QStringLiteral("e.g. Call the bank"));
    m_title->setText(m_initial.title);
    column->addWidget(m_title);
    gap(14);

    m_notes = new TextArea(QStringLiteral("Notes (optional)"), QStringLiteral("Add details…"), 2);
    m_notes->setText(m_initial.notes);
    // Tab leaves the notes for the next field instead of typing a tab.
    m_notes->editor()->setTabChangesFocus(true);
    column->addWidget(m_notes);
    gap(14);

    column->addWidget(new FieldLabel(QStringLiteral("Priority")));
    m_priority = new SegmentedControl({QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    m_priority->setAccessibleName(QStringLiteral("Priority"));
    // Priorities count from 1 and segments from 0: priority 2 selects segment 1, "Medium", and
    // picking segment 2 stores 3.
    m_priority->setCurrentIndex(m_priorityValue - 1);
    column->addWidget(m_priority);
    connect(m_priority, &SegmentedControl::currentChanged, this, [this](int index) { m_priorityValue = index + 1; });
    gap(14);

    column->addWidget(new FieldLabel(QStringLiteral("Group")));
    m_group = new GroupDropDown;
    column->addWidget(m_group);
    connect(m_group, &GroupDropDown::picked, this, [this](std::optional<std::int64_t> id) {
        m_category = id;
        showGroups();
    });
    gap(14);

    column->addWidget(new FieldLabel(QStringLiteral("Due date & time")));
    auto* due = new QHBoxLayout;
    due->setSpacing(10);
    m_date = new Button(QStringLiteral("Date"), ButtonKind::outlined, ButtonSize::compact);
    m_date->setIconName(QStringLiteral("calendar_today"));
    m_date->setAccessibleName(QStringLiteral("Due date"));
    m_time = new Button(QStringLiteral("Time"), ButtonKind::outlined, ButtonSize::compact);
    m_time->setIconName(QStringLiteral("schedule"));
    m_time->setAccessibleName(QStringLiteral("Due time"));
    m_date->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_time->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    due->addWidget(m_date, 1);
    due->addWidget(m_time, 1);
    column->addLayout(due);
    connect(m_date, &Button::clicked, this, [this] { _pickDate(); });
    connect(m_time, &Button::clicked, this, [this] { _pickTime(); });

    m_clearDue = new Button(QStringLiteral("Clear"), ButtonKind::text, ButtonSize::small);
    m_clearDue->setIconName(QStringLiteral("close"));
    m_clearDue->setAccessibleName(QStringLiteral("Clear the due date and time"));
    auto* clearRow = new QHBoxLayout;
    clearRow->setContentsMargins(0, 6, 0, 0);
    clearRow->addWidget(m_clearDue);
    clearRow->addStretch(1);
    column->addLayout(clearRow);
    // refresh() hides this button once both values are gone, so the focus moves on to the date
    // button.
    connect(m_clearDue, &Button::clicked, this, [this] {
        m_dueDate.reset();
        m_dueTime.reset();
        refresh();
        m_date->setFocus(Qt::OtherFocusReason);
    });

    m_dueNote = note(QStringLiteral("You'll get a reminder at this time."));
    m_dueNote->setContentsMargins(0, 6, 0, 0);
    column->addWidget(m_dueNote);
    gap(12);

    m_autoComplete = new SwitchRow(QStringLiteral("Mark it done by itself"),
                                   QStringLiteral("For things that finish by happening. A meeting is over when it is "
                                                  "over, whether or not you came back to tick it off."));
    m_autoComplete->setChecked(m_initial.autoComplete);
    column->addWidget(m_autoComplete);
    m_autoNote = new TextLabel(QStringLiteral("It needs a due date to take effect."), TextStyle::caption,
                               PaletteRole::muted);
    m_autoNote->setTextFormat(Qt::PlainText);
    m_autoNote->setContentsMargins(0, 4, 0, 0);
    column->addWidget(m_autoNote);
    connect(m_autoComplete, &SwitchRow::toggled, this, [this] { refresh(); });
    gap(14);

    m_estimate = new TextField(QStringLiteral("How long will it take?"), QStringLiteral("e.g. 1h30"));
    m_estimate->setText(m_initial.estimate);
    column->addWidget(m_estimate);
    connect(m_estimate, &TextField::textChanged, this, &TodoEditor::refresh);
    gap(8);

    auto* chipBox = new QWidget;
    auto* chips = new FlowLayout(chipBox, 8, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    for (const QString& label : editor::estimateChips()) {
        auto* chip = new ChoiceChip(label);
        chips->addWidget(chip);
        m_chips.append(chip);
        connect(chip, &ChoiceChip::clicked, this, [this, chip] {
            // The text field is the one record of the estimate. A chip only rewrites the text, and
            // refresh() then derives each chip's checked state from it.
            m_estimate->setText(editor::afterChipClick(m_estimate->text(), chip->text()));
            refresh();
        });
    }
    column->addWidget(chipBox);
    gap(8);
    column->addWidget(note(QStringLiteral("The week view puts the task this long before its deadline, so you can see "
                                          "when the work has to happen.")));
    gap(16);

    column->addWidget(new FieldLabel(QStringLiteral("Reminders")));
    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setSpacing(8);
    column->addLayout(m_rowsColumn);
    m_addReminder = new Button(QStringLiteral("Add a reminder"), ButtonKind::tonal, ButtonSize::compact);
    m_addReminder->setIconName(QStringLiteral("alarm_add"));
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(0, 8, 0, 0);
    addRow->addWidget(m_addReminder);
    addRow->addStretch(1);
    column->addLayout(addRow);
    connect(m_addReminder, &Button::clicked, this, [this] { _addReminder(); });
    m_remindersNote = note({});
    m_remindersNote->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_remindersNote);

    // Files belong to a task that exists already. A new one has no such section, so m_files has to
    // be tested before use.
    if (m_todo) {
        gap(18);
        m_files = new QWidget;
        auto* files = new QVBoxLayout(m_files);
        files->setContentsMargins(0, 0, 0, 0);
        files->setSpacing(0);
        files->addWidget(new FieldLabel(QStringLiteral("Files")));
        // It follows the store's copy of the task itself, and lists read-only exactly when the
        // task may not be changed, as this form's read-only mode.
        m_attachments = new AttachmentList(m_app, *m_todo);
        files->addWidget(m_attachments);
        column->addWidget(m_files);
    }
    column->addStretch(1);
}

// A snapshot of the form as typed, with nothing trimmed here. hasChanges(), refresh(), the
// reminder suggestion and _save() all work from it.
editor::Values TodoEditor::values() const
{
    editor::Values values;
    values.title = m_title->text();
    values.notes = m_notes->text();
    values.estimate = m_estimate->text();
    values.priority = m_priorityValue;
    values.category = m_category;
    values.dueDate = m_dueDate;
    values.dueTime = m_dueTime;
    values.reminders = m_reminders;
    values.autoComplete = m_autoComplete->isChecked();
    return values;
}

Dialog* TodoEditor::discardQuestion() const { return m_question && m_question->isOpen() ? m_question.data() : nullptr; }

bool TodoEditor::hasChanges() const { return values() != m_initial; }

// The rows were built against the old time, so they are made anew.
void TodoEditor::setClock(Clock clock)
{
    m_clock = std::move(clock);
    showReminders();
}

QDateTime TodoEditor::now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

// The date is the local one: in a zone two hours ahead of UTC, a clock at 23:30 UTC already gives
// the next day.
QDate TodoEditor::today() const { return now().toLocalTime().date(); }

void TodoEditor::takeInitialFocus()
{
    if (m_mode == Mode::create)
        m_title->editor()->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

QSize TodoEditor::sizeHint() const
{
    // The scroll area asks only for a little; the sheet should rather fit the whole form.
    QSize size = QWidget::sizeHint();
    // With a layout hint of 400, a scroll area hint of 150 and a form of 650, the result is 400 +
    // 650 - 150 + 2 = 902.
    size.rheight() += m_form->sizeHint().height() - m_scroll->sizeHint().height() + 2;
    return size;
}

// The same exchange as in sizeHint(), but for a given width, since wrapped texts need more lines
// in a narrow sheet. The outer height includes the scroll area's own hint, which is taken out and
// replaced by the full height of the form.
int TodoEditor::heightForWidth(int width) const
{
    QLayout* outer = layout();
    const int around = outer->hasHeightForWidth() ? outer->heightForWidth(width) : outer->sizeHint().height();
    QLayout* inner = m_form->layout();
    const int form = inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
    return around - m_scroll->sizeHint().height() + form + 2;
}

void TodoEditor::reveal(QWidget* part)
{
    // Null and parts outside the scrolled form, such as the save button, are ignored.
    if (part && m_form->isAncestorOf(part))
        m_scroll->ensureWidgetVisible(part, 0, 24);
}

void TodoEditor::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_banner->showError(m_error);
    if (m_error)
        m_scroll->ensureVisible(0, 0);
}

// The flag must be set before refreshSave(): during a save that call returns at once and leaves
// the busy button alone, and afterwards it restores the enabled state, which may have changed
// meanwhile.
void TodoEditor::setSaving(bool saving)
{
    m_saving = saving;
    if (m_save)
        m_save->setBusy(saving);
    refreshSave();
}

void TodoEditor::refreshSave()
{
    if (!m_save || m_saving)
        return;
    // Offline the form stays open with what was typed, so that it can be saved once back.
    const std::optional<QString> refused = m_app.todos ? m_app.todos->changesRefused() : std::nullopt;
    m_save->setEnabled(!refused);
    m_save->setToolTip(refused.value_or(QString()));
}

// Derives button texts, notes and chip states from the current values. It changes none of those
// values, so repeated calls give the same result.
void TodoEditor::refresh()
{
    m_date->setText(editor::dateButtonText(m_dueDate));
    m_time->setText(m_dueTime ? clockText(*m_dueTime, systemClockFormat()) : QStringLiteral("Time"));
    m_clearDue->setVisible(m_dueDate || m_dueTime);
    m_dueNote->setVisible(m_dueDate && m_dueTime && m_reminders.isEmpty());
    m_autoNote->setVisible(m_autoComplete->isChecked() && !m_dueDate);
    const QString estimate = m_estimate->text();
    for (ChoiceChip* chip : m_chips)
        chip->setChecked(editor::chipSelected(estimate, chip->text()));
    m_addReminder->setText(m_reminders.isEmpty() ? QStringLiteral("Add a reminder")
                                                 : QStringLiteral("Add another reminder"));
    m_remindersNote->setVisible(m_reminders.isEmpty());
    m_remindersNote->setText(editor::emptyRemindersNote(values()));
}

// Rebuilds all rows, because a label depends on the row's place and on the count. Old rows are
// hidden and taken out of the layout at once, since deleteLater() frees them only back in the
// event loop. The new rows are then put into the tab order.
void TodoEditor::showReminders()
{
    for (ReminderRow* row : std::as_const(m_rows)) {
        row->hide();
        m_rowsColumn->removeWidget(row);
        // A row may be the sender of the click that got us here.
        row->deleteLater();
    }
    m_rows.clear();
    const QDateTime current = now();
    const auto count = static_cast<int>(m_reminders.size());
    for (int i = 0; i < count; ++i) {
        const QDateTime moment = m_reminders.at(i);
        auto* row = new ReminderRow(Reminder::labelFor(i, count), moment, current);
        row->setAccessibleName(Reminder::labelFor(i, count));
        m_rowsColumn->addWidget(row);
        m_rows.append(row);
        if (m_mode == Mode::readOnly) {
            makeInert(row);
            continue;
        }
        connect(row, &ReminderRow::clicked, this, [this, i] { _editReminder(i); });
        // The entry is found by its moment, not by i. Removing row 0 of 3 rebuilds two rows and
        // focuses the new row 0; removing row 2 leaves no row 2, so the add button gets the focus.
        connect(row, &ReminderRow::removeRequested, this, [this, moment, i] {
            const qsizetype at = m_reminders.indexOf(moment);
            if (at < 0)
                return;
            m_reminders.removeAt(at);
            showReminders();
            refresh();
            // The keyboard stays in the list: on the row that moved up, else on the add button.
            if (i < m_rows.size())
                m_rows.at(i)->setFocus(Qt::OtherFocusReason);
            else
                m_addReminder->setFocus(Qt::OtherFocusReason);
        });
    }
    orderTabs();
}

// Runs at construction, after a pick and on each store change. The fallback name and colour are
// filled in only while the task's own group is selected; for another group they stay empty, so the
// old name is not passed along with it.
void TodoEditor::showGroups()
{
    const QList<Category> groups = m_app.todos ? m_app.todos->categories() : QList<Category>{};
    QString fallbackName;
    QColor fallbackColour;
    // A group the user cannot see keeps the name the task carries.
    if (m_todo && m_category && m_todo->category == m_category) {
        fallbackName = m_todo->categoryName.value_or(QString());
        fallbackColour = QColor::fromRgba(m_todo->categoryColorValue());
    }
    m_group->setChoices(editor::groupChoices(groups, m_category), m_category, fallbackName, fallbackColour);
}

// setTabOrder() links only two widgets, so the chain is walked pair by pair. It has to run again
// whenever rows are rebuilt, or the new ones would not be in their place. Focusable children of
// m_files come between the add button and the save button.
void TodoEditor::orderTabs()
{
    if (m_mode == Mode::readOnly)
        return;
    QList<QWidget*> chain;
    if (m_share)
        chain << m_share;
    chain << m_title->editor() << m_notes->editor() << m_priority << m_group << m_date << m_time << m_clearDue
          << m_autoComplete->toggle() << m_estimate->editor();
    for (ChoiceChip* chip : std::as_const(m_chips))
        chain << chip;
    for (ReminderRow* row : std::as_const(m_rows))
        chain << row << row->removeButton();
    chain << m_addReminder;
    if (m_files) {
        for (QWidget* child : m_files->findChildren<QWidget*>()) {
            if (child->focusPolicy() & Qt::TabFocus)
                chain << child;
        }
    }
    if (m_save)
        chain << m_save;
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// Walks up the parents to the nearest sheet. Null means the editor is shown elsewhere, and
// closeSheet() then does nothing.
BottomSheet* TodoEditor::sheet() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* found = qobject_cast<BottomSheet*>(w))
            return found;
    }
    return nullptr;
}

void TodoEditor::closeSheet()
{
    if (BottomSheet* own = sheet())
        own->dismiss();
}

// Serves as the sheet's close guard. False holds the sheet open while the question is up; choosing
// Discard then closes it through askDiscard().
bool TodoEditor::confirmClose()
{
    if (!hasChanges())
        return true;
    askDiscard();
    return false;
}

// Only one question is open at a time; a further call returns without keeping its after. On
// Discard the sheet is closed first and after runs next.
void TodoEditor::askDiscard(std::function<void()> after)
{
    if (m_question && m_question->isOpen())
        return;
    auto* question = new Dialog(this, QStringLiteral("Discard changes?"));
    question->setMessage(QStringLiteral("What you changed in this task has not been saved."));
    // Enter keeps the work; throwing it away takes a deliberate choice.
    question->addAction(QStringLiteral("Keep editing"), DialogRole::reject, true);
    question->addAction(QStringLiteral("Discard"), DialogRole::destructive);
    connect(question, &Dialog::finished, this, [this, after = std::move(after)](bool discard) {
        if (!discard)
            return;
        closeSheet();
        if (after)
            after();
    });
    m_question = question;
    question->open();
}

// The sharing page opens from the sheet's host, because the sheet itself is closed first. open
// holds copies and a guarded pointer to the host, so it does not depend on this editor. Title and
// id come from the stored task, not from unsaved text. With unsaved changes it runs only after
// Discard.
void TodoEditor::share()
{
    if (!m_todo)
        return;
    BottomSheet* own = sheet();
    QPointer<QWidget> context = own ? own->host() : window();
    const Todo todo = *m_todo;
    const auto open = [shareWay = m_app.share, context, todo] {
        if (shareWay && context)
            shareWay(context, todo.title, std::nullopt, todo.id);
    };
    if (hasChanges()) {
        askDiscard(open);
        return;
    }
    closeSheet();
    open();
}

QDateTime TodoEditor::_suggestedReminder() const { return editor::suggestedReminder(m_todo, values(), now()); }

// m_picking is shared by the date, time and reminder pickers, so just one of these pop-ups is open
// at a time. The flag is released also when nothing was picked, or no picker could be opened
// again. Without a due date the picker starts at today.
QCoro::Task<> TodoEditor::_pickDate()
{
    if (m_picking || m_mode == Mode::readOnly)
        co_return;
    m_picking = true;
    QPointer<TodoEditor> self(this);
    const QDate day = today();
    const auto picked = co_await askDate(m_date, m_dueDate.value_or(day), editor::firstPickableDay(day),
                                         editor::lastPickableDay(day));
    if (!self)
        co_return;
    self->m_picking = false;
    if (picked) {
        self->m_dueDate = *picked;
        self->refresh();
    }
    self->m_date->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> TodoEditor::_pickTime()
{
    if (m_picking || m_mode == Mode::readOnly)
        co_return;
    m_picking = true;
    QPointer<TodoEditor> self(this);
    const QTime clock = now().toLocalTime().time();
    // Seconds are dropped: at 14:37:52 the picker starts at 14:37.
    const auto picked = co_await askTime(m_time, m_dueTime.value_or(QTime(clock.hour(), clock.minute())));
    if (!self)
        co_return;
    self->m_picking = false;
    if (picked) {
        self->m_dueTime = *picked;
        self->refresh();
    }
    self->m_time->setFocus(Qt::OtherFocusReason);
}

// Asks for a date, then a time, and gives a moment only when both were chosen. It does not touch
// m_picking; the callers hold the flag through both pop-ups and release it.
QCoro::Task<std::optional<QDateTime>> TodoEditor::_pickMoment(std::optional<QDateTime> start, QWidget* anchor)
{
    QPointer<TodoEditor> self(this);
    // A guarded pointer, because showReminders() replaces rows and the anchor may go while a
    // picker is up; the editor then serves as the anchor.
    QPointer<QWidget> near = anchor ? anchor : m_addReminder;
    const QDateTime from = (start ? *start : _suggestedReminder()).toLocalTime();
    const QDate day = today();
    const auto date = co_await askDate(near ? near.data() : this, from.date(), editor::firstPickableDay(day),
                                       editor::lastPickableDay(day));
    if (!date || !self)
        co_return std::nullopt;
    BottomSheet* own = self->sheet();
    // A sheet can be closed and still exist, so the pointer check alone would let a time picker
    // open over it.
    if (own && !own->isOpen())
        co_return std::nullopt;
    const auto time = co_await askTime(near ? near.data() : self.data(), QTime(from.time().hour(), from.time().minute()));
    if (!time || !self)
        co_return std::nullopt;
    co_return localDateTime(*date, *time);
}

QCoro::Task<> TodoEditor::_addReminder()
{
    if (m_picking || m_mode == Mode::readOnly)
        co_return;
    m_picking = true;
    QPointer<TodoEditor> self(this);
    const auto moment = co_await _pickMoment(std::nullopt, m_addReminder);
    if (!self)
        co_return;
    self->m_picking = false;
    if (moment) {
        self->m_reminders = editor::addReminder(self->m_reminders, *moment);
        self->showReminders();
        self->refresh();
    }
    self->m_addReminder->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> TodoEditor::_editReminder(int index)
{
    if (m_picking || m_mode == Mode::readOnly || index < 0 || index >= m_reminders.size())
        co_return;
    m_picking = true;
    QPointer<TodoEditor> self(this);
    const QDateTime was = m_reminders.at(index);
    const auto moment = co_await _pickMoment(was, m_rows.value(index));
    if (!self)
        co_return;
    self->m_picking = false;
    if (moment) {
        // The list cannot change while a picker is up, but the entry is looked up again anyway.
        const qsizetype at = self->m_reminders.indexOf(was);
        if (at >= 0) {
            self->m_reminders = editor::editReminder(self->m_reminders, static_cast<int>(at), *moment);
            self->showReminders();
            self->refresh();
        }
    }
    // The edited entry may have a new place in the list, so its row is found by moment: the new
    // one, or the old one when picking was cancelled. If neither row is found, the focus is left
    // alone.
    const qsizetype row = self->m_reminders.indexOf(moment.value_or(was));
    if (row >= 0 && row < self->m_rows.size())
        self->m_rows.at(row)->setFocus(Qt::OtherFocusReason);
}

// decideSave() turns the values into a refusal, a new task or a set of changes, and the provider
// carries out the last two. m_saving stops a second run. After success it stays set, so nothing is
// saved twice while the sheet closes; after a failure it is cleared and the typed text is still
// there.
QCoro::Task<> TodoEditor::_save()
{
    if (m_saving || m_mode == Mode::readOnly)
        co_return;
    // The shortcuts get here without the button, so disabling the button is not enough to stop a
    // save.
    if (const std::optional<QString> refused = m_app.todos ? m_app.todos->changesRefused() : std::nullopt) {
        setError(*refused);
        co_return;
    }
    const editor::SaveAction action = editor::decideSave(values(), m_mode);
    if (const auto* refusal = std::get_if<editor::Refusal>(&action)) {
        setError(refusal->message);
        co_return;
    }
    if (!m_app.todos)
        co_return;
    setSaving(true);
    setError(std::nullopt);

    QPointer<TodoEditor> self(this);
    TodoProvider* todos = m_app.todos;
    std::exception_ptr failure;
    try {
        // created points into action, which stays in the coroutine's frame during the wait.
        if (const auto* created = std::get_if<NewTodo>(&action))
            co_await todos->addTodo(*created);
        else
            co_await todos->editTodo(m_todo->id, std::get<TodoChanges>(action));
    } catch (...) {
        failure = std::current_exception();
    }
    // The sheet may have been closed while the call ran; then the answer has nowhere to go.
    if (!self)
        co_return;
    if (failure) {
        self->setSaving(false);
        self->setError(failureMessage(failure));
        co_return;
    }
    Q_EMIT self->saved();
    self->closeSheet();
}

// The editor has to end up inside the sheet's widget tree, or sheet() would not find it and saving
// could not close it. The guard lets the sheet close when the editor is already gone. The focus is
// set after open(), once the sheet is up.
TodoEditor* showTodoEditor(QWidget* context, const AppContext& app, std::optional<Todo> todo)
{
    auto* sheet = new BottomSheet(context);
    sheet->setMaxHeightFraction(0.94);
    auto* editor = new TodoEditor(app, std::move(todo));
    sheet->setContent(editor);
    QPointer<TodoEditor> guarded(editor);
    sheet->setCloseGuard([guarded] { return !guarded || guarded->confirmClose(); });
    sheet->open();
    editor->takeInitialFocus();
    return editor;
}

// The same steps as in showTodoEditor(), but for a new task whose fields start with the given
// values.
TodoEditor* showNewTodoEditor(QWidget* context, const AppContext& app, editor::Values start)
{
    auto* sheet = new BottomSheet(context);
    sheet->setMaxHeightFraction(0.94);
    auto* editor = new TodoEditor(app, std::move(start));
    sheet->setContent(editor);
    QPointer<TodoEditor> guarded(editor);
    sheet->setCloseGuard([guarded] { return !guarded || guarded->confirmClose(); });
    sheet->open();
    editor->takeInitialFocus();
    return editor;
}

} // namespace orvel
