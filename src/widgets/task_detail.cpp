// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/task_detail.h"

#include "models/schedule/duration.h"
#include "models/schedule/task_window.h"
#include "platform/date_format.h"
#include "providers/todo_provider.h"
#include "theme/icon_label.h"
#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "theme/typography.h"
#include "ui/bottom_sheet.h"
#include "ui/button.h"
#include "ui/chip.h"
#include "ui/dialog.h"
#include "ui/divider.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/scroll_column.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Without the service nothing can be changed: the actions stay in place, greyed, and say why.
void greyOutWhileOffline(QLayout* actions, const std::optional<QString>& why)
{
    // Works both ways: an empty why enables the buttons again and clears their tooltips. Items
    // that are not a Button are passed over.
    for (int i = 0; i < actions->count(); ++i) {
        if (auto* button = qobject_cast<Button*>(actions->itemAt(i)->widget())) {
            button->setEnabled(!why);
            button->setToolTip(why.value_or(QString()));
        }
    }
}

// Shared by every fact row, so that the values line up in one column.
constexpr int kFactCaptionWidth = 74;

QColor rgba(QRgb value)
{
    return QColor::fromRgba(value);
}

// Takes every item out of layout; widgets go later, as this may run inside one of their clicks.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The widget leaves the screen and the widget tree at once, while its deletion waits
            // for the event loop. Hiding comes before the null parent because a visible widget
            // without a parent would be a window of its own.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // Empties a nested layout first; the item is that layout itself, so the delete below
            // frees it. For a widget the delete frees only the layout item, and a spacer needs
            // nothing more.
            clearLayout(inner);
        }
        delete item;
    }
}

// A label of text from the service: shown as written, never read as markup.
TextLabel* plainLabel(const QString& text, TextStyle style = TextStyle::body, Tint tint = PaletteRole::text)
{
    auto* label = new TextLabel(text, style, tint);
    // Without a fixed format a label guesses from the text, and a title that looks like HTML would
    // be rendered as such.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A small round dot in a group's colour.
class Dot : public QWidget {
public:
    explicit Dot(const QColor& colour, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_colour(colour)
    {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        // Half a pixel in on each side gives a circle 9 wide, whose smoothed edge is not cut off
        // by the 10 by 10 widget.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor m_colour;
};

// A section heading: small, extra-bold capitals in the muted colour.
TextLabel* heading(const QString& text)
{
    auto* label = new TextLabel(text, TextStyle::overline, PaletteRole::muted);
    QFont font = appFont(11.5, 800);
    // Only the drawing is in capitals; the label's text stays as given, e.g. "Files".
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    label->setFont(font);
    label->setObjectName(QStringLiteral("heading"));
    return label;
}

// One fact: its caption in a fixed column and the value beside it.
QWidget* fact(const QString& caption, QWidget* value)
{
    auto* row = new QWidget;
    // The name is built from the caption, e.g. "fact-Due", so changing a caption also changes the
    // name the row can be found by.
    row->setObjectName(QStringLiteral("fact-") + caption);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(8);
    auto* label = new TextLabel(caption, TextStyle::label, PaletteRole::muted);
    label->setFixedWidth(kFactCaptionWidth);
    // Kept at the top so the caption stays level with the first line when the value wraps.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(label, 0, Qt::AlignTop);
    layout->addWidget(value, 1);
    return row;
}

TextLabel* factText(const QString& text, Tint tint = PaletteRole::text, bool strong = false)
{
    auto* label = plainLabel(text, strong ? TextStyle::bodyStrong : TextStyle::body, tint);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("value"));
    return label;
}

// 3 is rose and 1 is emerald; 2 and any value outside the range fall through to amber.
Tint priorityTint(int priority)
{
    if (priority == 3)
        return rgba(tone::rose);
    if (priority == 1)
        return rgba(tone::emerald);
    return rgba(tone::amber);
}

// The notes with a generous line height, kept as typed: escaped, spaces and breaks preserved.
QString notesHtml(const QString& notes)
{
    // Escaping has to happen before the wrapping, as the label shows this as rich text: a "<" in
    // the notes must come out as a character. pre-wrap keeps the typed line breaks without turning
    // them into tags.
    return QStringLiteral("<div style=\"line-height:145%; white-space:pre-wrap\">") + notes.toHtmlEscaped()
        + QStringLiteral("</div>");
}

} // namespace

// Passes on default adapters, so that both constructors share one set-up.
TaskDetail::TaskDetail(AppContext app, Todo todo, std::function<void()> onClose, bool docked, QWidget* parent)
    : TaskDetail(std::move(app), std::move(todo), std::move(onClose), docked, AttachmentAdapters{}, parent)
{
}

TaskDetail::TaskDetail(AppContext app, Todo todo, std::function<void()> onClose, bool docked,
                       AttachmentAdapters files, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_todo(std::move(todo))
    , m_onClose(std::move(onClose))
    , m_docked(docked)
    , m_marks(new QHBoxLayout)
    , m_top(new QVBoxLayout)
    , m_actions(new FlowLayout(nullptr, 8, 8))
    , m_close(new IconButton(QStringLiteral("close"), QStringLiteral("Close")))
    , m_files(new AttachmentList(m_app, m_todo, std::move(files)))
{
    setObjectName(QStringLiteral("task-detail"));
    auto* outer = new QVBoxLayout(this);
    // Docked, one pixel on the left stays free for the border line that paintEvent draws there.
    outer->setContentsMargins(docked ? 1 : 0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new ScrollColumn(720);
    // The viewport and its content stay unfilled so that the background behind them shows through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->widget()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    QVBoxLayout* column = scroll->column();
    column->setContentsMargins(20, docked ? 16 : 4, 20, 20);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    m_marks->setContentsMargins(0, 0, 0, 0);
    m_marks->setSpacing(6);
    top->addLayout(m_marks);
    top->addStretch(1);
    top->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addSpacing(8);

    // rebuild empties and refills m_marks, m_top and m_actions, while the layouts themselves live
    // as long as the view. The file list sits outside them, so it survives a rebuild and is only
    // handed the new task.
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(0);
    column->addLayout(m_top);

    column->addSpacing(18);
    column->addWidget(heading(QStringLiteral("Files")));
    column->addSpacing(8);
    column->addWidget(m_files);

    // The divider and the buttons under it, hidden together when no action is allowed.
    auto* actionHost = new QWidget;
    // The top margin belongs to the host, so hiding the host also removes the gap above the
    // divider.
    auto* actionColumn = new QVBoxLayout(actionHost);
    actionColumn->setContentsMargins(0, 18, 0, 0);
    actionColumn->setSpacing(14);
    actionColumn->addWidget(new Divider);
    actionColumn->addLayout(m_actions);
    column->addWidget(actionHost);

    connect(m_close, &IconButton::clicked, this, &TaskDetail::closeView);
    if (m_app.todos)
        connect(m_app.todos, &TodoProvider::changed, this, &TaskDetail::refresh);
    // Must come after all the layouts are in place, as it fills them through rebuild.
    refresh();
}

void TaskDetail::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // Forgetting what was shown forces a rebuild even when the task and its lateness come out the
    // same under the new clock.
    m_shown.reset();
    refresh();
}

// Without a clock set, this is the system's local time.
QDateTime TaskDetail::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// Looks the task up by id each time and returns a copy, so callers get the store's latest version.
// When there is no store or it does not hold the task, the one given at construction is used.
Todo TaskDetail::currentTodo() const
{
    if (m_app.todos) {
        for (const Todo& held : m_app.todos->todos()) {
            if (held.id == m_todo.id)
                return held;
        }
    }
    return m_todo;
}

// Runs at construction, on each store change and after setClock. It first decides whether the view
// should still exist, then rebuilds only if what it shows has changed, and lastly sets whether the
// actions can be used.
void TaskDetail::refresh()
{
    // The store can still signal between closing and the deletion of the widget.
    if (m_closed)
        return;
    bool inStore = false;
    if (m_app.todos) {
        for (const Todo& held : m_app.todos->todos()) {
            if (held.id == m_todo.id) {
                inStore = true;
                break;
            }
        }
    }
    // m_held records that the store has had the task at least once. Only then does its absence
    // mean it is gone and close the view; a task the store never held is simply shown as given.
    // During _delete the closing is left to that method.
    if (inStore) {
        m_held = true;
    } else if (m_held && !m_deleting) {
        closeView();
        return;
    }
    const Todo todo = currentTodo();
    // Lateness depends on the time as well as the task, so it is part of the comparison: the same
    // task may have passed its deadline since the last refresh.
    const bool late = isLate(todo, now());
    // A change to some other task leaves the widgets alone, which also keeps any text selected in
    // the title or notes.
    if (!m_shown || m_shown->first != todo || m_shown->second != late) {
        m_shown = std::pair{todo, late};
        rebuild(todo, late);
    }
    // Outside the condition, as the refusal can come or go while the task stays the same, and
    // after it, as rebuild makes new buttons that start enabled.
    greyOutWhileOffline(m_actions, m_app.todos ? m_app.todos->changesRefused() : std::nullopt);
}

// Makes the marks, facts and buttons anew and reuses none of the old ones, so no widget made here
// may be kept across calls.
void TaskDetail::rebuild(const Todo& todo, bool late)
{
    // Marks.
    clearLayout(m_marks);
    auto* priority = new Chip(todo.priorityLabel, priorityTint(todo.priority));
    priority->setObjectName(QStringLiteral("mark-priority"));
    m_marks->addWidget(priority);
    if (todo.completed) {
        auto* done = new Chip(QStringLiteral("Done"), rgba(tone::emerald));
        done->setObjectName(QStringLiteral("mark-done"));
        m_marks->addWidget(done);
    }
    if (!todo.canEdit()) {
        auto* viewOnly = new Chip(QStringLiteral("View only"), PaletteRole::faint);
        viewOnly->setObjectName(QStringLiteral("mark-view-only"));
        m_marks->addWidget(viewOnly);
    }

    clearLayout(m_top);
    auto* title = plainLabel(todo.title, TextStyle::display, todo.completed ? PaletteRole::faint : PaletteRole::text);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    title->setStrikeOut(todo.completed);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_top->addWidget(title);
    if (todo.ownerName) {
        m_top->addSpacing(4);
        auto* owner = plainLabel(QStringLiteral("Added by ") + *todo.ownerName, TextStyle::small, PaletteRole::muted);
        owner->setObjectName(QStringLiteral("owner"));
        m_top->addWidget(owner);
    }

    // Facts.
    m_top->addSpacing(14);
    if (todo.categoryName) {
        auto* value = new QWidget;
        auto* row = new QHBoxLayout(value);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new Dot(rgba(todo.categoryColorValue())), 0, Qt::AlignVCenter);
        row->addWidget(factText(*todo.categoryName), 1);
        m_top->addWidget(fact(QStringLiteral("Group"), value));
    }
    // The time is shown only along with a date. With a time label of "14:30", a late task reads
    // "Fri 6 Mar 2026 at 14:30  ·  late", in rose and bold.
    if (todo.dueDate) {
        QString due = formatDate(*todo.dueDate, u"EEE d MMM y");
        if (const auto time = todo.dueTimeLabel())
            due += QStringLiteral(" at ") + *time;
        if (late)
            due += QStringLiteral("  ·  late");
        m_top->addWidget(fact(QStringLiteral("Due"), late ? factText(due, rgba(tone::rose), true) : factText(due)));
    }
    if (todo.estimatedMinutes)
        m_top->addWidget(fact(QStringLiteral("Estimate"), factText(formatDuration(todo.estimatedMinutes))));
    // Left out once the task is done, as there is nothing left to finish.
    if (todo.autoComplete && !todo.completed) {
        m_top->addWidget(fact(QStringLiteral("Finishes"),
                              factText(QStringLiteral("by itself when the deadline passes"), rgba(tone::darkTeal), true)));
    }
    if (const auto window = windowFor(todo)) {
        QString when = formatDate(window->start, u"EEE d MMM, HH:mm") + QStringLiteral(" to ")
            + formatDate(window->deadline, u"HH:mm");
        // One assumed part is enough to mark the whole line, whether it is the time or the
        // estimate.
        if (window->timeAssumed || window->estimateAssumed)
            when += QStringLiteral("  (assumed)");
        m_top->addWidget(fact(QStringLiteral("When"), factText(when)));
    }

    if (!todo.notes.isEmpty()) {
        m_top->addSpacing(18);
        m_top->addWidget(heading(QStringLiteral("Notes")));
        m_top->addSpacing(6);
        auto* notes = new TextLabel({}, TextStyle::body);
        notes->setObjectName(QStringLiteral("notes"));
        // The format is set before the text, so the notes are read as rich text from the start.
        notes->setTextFormat(Qt::RichText);
        notes->setText(notesHtml(todo.notes));
        notes->setWordWrap(true);
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_top->addWidget(notes);
    }

    if (!todo.reminders.isEmpty()) {
        m_top->addSpacing(18);
        m_top->addWidget(heading(QStringLiteral("Reminders")));
        m_top->addSpacing(6);
        const int count = int(todo.reminders.size());
        // The label depends on the position and the number of reminders, so the list's order
        // counts: two reminders ask for labelFor(0, 2) and labelFor(1, 2).
        for (int i = 0; i < count; ++i) {
            auto* line = new QWidget;
            line->setObjectName(QStringLiteral("reminder"));
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 3, 0, 3);
            row->setSpacing(8);
            row->addWidget(new IconLabel(QStringLiteral("alarm"), 18));
            auto* moment = new TextLabel(formatDate(todo.reminders[i].remindAt.toLocalTime(), u"EEE d MMM, HH:mm"));
            moment->setObjectName(QStringLiteral("moment"));
            row->addWidget(moment);
            auto* label = new TextLabel(Reminder::labelFor(i, count), TextStyle::small, PaletteRole::muted);
            label->setObjectName(QStringLiteral("label"));
            row->addWidget(label);
            row->addStretch(1);
            m_top->addWidget(line);
        }
    }

    m_files->setTodo(todo);

    // Actions.
    clearLayout(m_actions);
    // Someone who may edit but does not own the task gets all the buttons but "Share"; an owner
    // gets that too.
    if (todo.canEdit()) {
        auto* edit = new Button(QStringLiteral("Edit"), ButtonKind::filled, ButtonSize::compact);
        edit->setIconName(QStringLiteral("edit"));
        connect(edit, &Button::clicked, this, &TaskDetail::edit);
        m_actions->addWidget(edit);

        auto* toggle = new Button(todo.completed ? QStringLiteral("Reopen") : QStringLiteral("Mark done"),
                                  ButtonKind::outlined, ButtonSize::compact);
        toggle->setIconName(todo.completed ? QStringLiteral("replay") : QStringLiteral("check"));
        // Asks for the task at the moment of the click, so the callback gets the store's current
        // version and not the one this button was built from.
        connect(toggle, &Button::clicked, this, [this] {
            if (m_app.toggleTask)
                m_app.toggleTask(this, currentTodo());
        });
        m_actions->addWidget(toggle);
    }
    if (todo.isMine()) {
        auto* shareButton = new Button(QStringLiteral("Share"), ButtonKind::outlined, ButtonSize::compact);
        shareButton->setIconName(QStringLiteral("share"));
        connect(shareButton, &Button::clicked, this, &TaskDetail::share);
        m_actions->addWidget(shareButton);
    }
    // A second check of the same right, because buttons appear in the order they are added and
    // "Delete" goes last, after "Share".
    if (todo.canEdit()) {
        auto* remove = new Button(QStringLiteral("Delete"), ButtonKind::dangerOutlined, ButtonSize::compact);
        remove->setIconName(QStringLiteral("delete"));
        connect(remove, &Button::clicked, this, &TaskDetail::askDelete);
        m_actions->addWidget(remove);
    }
    // The parent widget is the host made in the constructor, so the divider disappears along with
    // the empty row.
    m_actions->parentWidget()->setVisible(m_actions->count() > 0);
}

void TaskDetail::closeView()
{
    if (m_closed)
        return;
    // Set before the callback, so that m_onClose runs at most once even if it leads back here or
    // to refresh.
    m_closed = true;
    if (m_onClose)
        m_onClose();
}

void TaskDetail::edit()
{
    // The task and the window are fetched while the view is still open. m_app is read after
    // closeView, so m_onClose must not delete this view on the spot.
    const Todo todo = currentTodo();
    QPointer<QWidget> context = window();
    // The sheet goes first, so the editor does not open over it.
    if (!m_docked)
        closeView();
    if (context && m_app.editTask)
        m_app.editTask(context, todo);
}

void TaskDetail::share()
{
    const Todo todo = currentTodo();
    // Same order as in edit: fetch first, close the sheet, then share over the window if it still
    // exists.
    QPointer<QWidget> context = window();
    if (!m_docked)
        closeView();
    if (context && m_app.share)
        m_app.share(context, todo.title, std::nullopt, todo.id);
}

void TaskDetail::askDelete()
{
    if (m_deleting)
        return;
    const Todo todo = currentTodo();
    // The answer may come after the view is gone; the guarded pointer then turns it into nothing.
    QPointer<TaskDetail> self(this);
    Dialog::ask(
        this, QStringLiteral("Delete this task?"), todo.title, QStringLiteral("Delete"),
        [self, id = todo.id](bool yes) {
            if (yes && self)
                self->_delete(id);
        },
        QStringLiteral("Keep it"), true);
}

void TaskDetail::_delete(std::int64_t id)
{
    if (m_deleting || !m_app.deleteTask)
        return;
    Todo todo = currentTodo();
    // The id is the one the question was asked about, so a yes can only delete that task.
    if (todo.id != id)
        return;
    // The deletion is held back while its toast offers to undo it; the view goes at once, and
    // the toast stays with the window.
    QPointer<QWidget> context = window();
    // deleteTask may make the store drop the task and signal a change while it is still running.
    // The flag keeps refresh from closing the view in the middle of that call; closeView below
    // does it once the call has returned.
    m_deleting = true;
    m_app.deleteTask(context, todo);
    m_deleting = false;
    closeView();
}

void TaskDetail::paintEvent(QPaintEvent* /*event*/)
{
    // In a sheet nothing is painted here, so the sheet's own background shows.
    if (!m_docked)
        return;
    QPainter painter(this);
    const AppPalette palette = PaletteContext::current();
    painter.fillRect(rect(), palette.surface);
    painter.fillRect(QRect(0, 0, 1, height()), palette.border);
}

void TaskDetail::keyPressEvent(QKeyEvent* event)
{
    // In the sheet, Esc belongs to the sheet; docked, it closes the column.
    if (m_docked && event->key() == Qt::Key_Escape) {
        closeView();
        return;
    }
    QWidget::keyPressEvent(event);
}

TaskDetail* showTaskDetail(QWidget* context, const AppContext& app, const Todo& todo)
{
    auto* sheet = new BottomSheet(context);
    sheet->setHeightFraction(0.85);
    // The view's close callback can outlast the sheet, so it holds a guarded pointer. The close
    // button runs closeView, which runs the callback, which dismisses the sheet.
    QPointer<BottomSheet> guard(sheet);
    auto* detail = new TaskDetail(app, todo, [guard] {
        if (guard)
            guard->dismiss();
    }, false);
    sheet->setContent(detail);
    sheet->open();
    return detail;
}

} // namespace orvel
