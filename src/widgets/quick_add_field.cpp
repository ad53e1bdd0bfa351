// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/quick_add_field.h"

#include "providers/todo_provider.h"
#include "services/error_text.h"
#include "services/todo_service.h"
#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "theme/tones.h"
#include "theme/typography.h"
#include "ui/chip.h"
#include "ui/flow_layout.h"
#include "ui/pressable.h"
#include "ui/spinner.h"
#include "ui/text_field.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Reads a one-line task entry as it is typed and creates the task from it. User edits, text set
// from code, a new clock and store changes all end in reread(), which parses the line and rebuilds
// the chips only when the reading has changed. Words the user has turned back into title text are
// held as spans in m_literal and go into each parse, and m_lastText lets those spans follow later
// edits. create() is a coroutine: it marks the field busy, awaits the store, then shows the
// failure or clears the line and reports the new task.
constexpr int kChipHeight = 26;

const QFont& chipFont()
{
    // Built once and shared by sizeHint() and paintEvent(), so the width measured for a label is
    // the width it is painted with.
    static const QFont font = appFont(12, 600);
    return font;
}

QString iconFor(QuickAddKind kind)
{
    switch (kind) {
    case QuickAddKind::Date:
        return QStringLiteral("event");
    case QuickAddKind::Time:
        return QStringLiteral("schedule");
    case QuickAddKind::Estimate:
        return QStringLiteral("hourglass_empty");
    case QuickAddKind::Priority:
        return QStringLiteral("flag");
    case QuickAddKind::Group:
        return QStringLiteral("folder");
    case QuickAddKind::Reminder:
        return QStringLiteral("notifications");
    }
    // A kind that matches no case gets an empty icon name.
    return {};
}

Tint tintFor(const QuickAddPiece& piece)
{
    // Only priority pieces have a colour of their own: 3 is rose, 2 is amber and any other value
    // falls through to emerald.
    if (piece.kind != QuickAddKind::Priority)
        return PaletteRole::accent;
    if (piece.priority == 3)
        return QColor::fromRgba(tone::rose);
    if (piece.priority == 2)
        return QColor::fromRgba(tone::amber);
    return QColor::fromRgba(tone::emerald);
}

// A recognised piece: the chip's label with the kind's icon and a small cross; a click turns
// the piece back into title text.
class PieceChip : public Pressable {
public:
    PieceChip(const QuickAddPiece& piece, const QString& typed, QWidget* parent)
        : Pressable(parent)
        , m_icon(iconFor(piece.kind))
        , m_tint(tintFor(piece))
    {
        setText(piece.label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        // The tooltip quotes the words as they were typed, while the chip itself shows the parsed
        // label, so the two may differ.
        setToolTip(plainToolTip(QStringLiteral("Keep \"") + typed + QStringLiteral("\" in the title")));
        setAccessibleName(piece.label);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        // Left pad, icon, gap, text, gap, cross, right pad; paintEvent() steps through the same
        // numbers, so change both together. A label 40 wide gives 93: icon at 8, text at 27, cross
        // from 73 to 85, then 8 of padding.
        return {8 + 14 + 5 + QFontMetrics(chipFont()).horizontalAdvance(text()) + 6 + 12 + 8, kChipHeight};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppPalette palette = PaletteContext::current();
        const QColor colour = m_tint.resolve(palette);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colour, hovered() || pressed() ? 0.26 : 0.16));
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        paintFocusRing(painter, box, box.height() / 2);
        qreal x = 8;
        paintIcon(painter, QRectF(x, (height() - 14) / 2.0, 14, 14), m_icon, colour);
        x += 19;
        painter.setFont(chipFont());
        painter.setPen(colour);
        const qreal textWidth = QFontMetrics(chipFont()).horizontalAdvance(text());
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += textWidth + 6;
        paintIcon(painter, QRectF(x, (height() - 12) / 2.0, 12, 12), QStringLiteral("close"),
                  withAlpha(colour, hovered() ? 1.0 : 0.7));
    }

private:
    QString m_icon;
    Tint m_tint;
};

} // namespace

// The chip row must exist before the flow layout that is built on it, which the member order in
// the header ensures. Widgets made here without a parent get one when they are added to a layout.
QuickAddField::QuickAddField(TodoProvider* todos, QWidget* parent)
    : QWidget(parent)
    , m_todos(todos)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_field(new TextField({}, QStringLiteral("Add a task…")))
    , m_spinner(new Spinner(18, 2))
    , m_chipRow(new QWidget)
    , m_chips(new FlowLayout(m_chipRow, 6, 6))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_field->setLeadingIcon(QStringLiteral("add"));
    m_field->editor()->setAccessibleName(QStringLiteral("Add a task"));
    m_field->editor()->setToolTip(
        QStringLiteral("Type a task; words like \"tomorrow 9am\", \"for 1h\", \"!high\", \"#Work\" or "
                       "\"remind 30m before\" fill in its details."));
    // Esc is handled in eventFilter(), before the line edit sees it.
    m_field->editor()->installEventFilter(this);
    column->addWidget(m_field);
    m_chips->setContentsMargins(2, 0, 2, 0);
    m_chipRow->hide();
    column->addWidget(m_chipRow);

    // The spinner sits at the line's end while the task is being created.
    auto* overlayRow = new QHBoxLayout(m_field->editor());
    overlayRow->setContentsMargins(0, 0, 4, 0);
    overlayRow->addStretch();
    overlayRow->addWidget(m_spinner);
    m_spinner->hide();

    // textEdited fires for the user's typing only, not for setText(), so setText() and clear()
    // have to reset the spans and m_lastText themselves.
    connect(m_field->editor(), &QLineEdit::textEdited, this, &QuickAddField::edited);
    connect(m_field, &TextField::submitted, this, &QuickAddField::submit);
    if (m_todos)
        connect(m_todos, &TodoProvider::changed, this, &QuickAddField::reread);
}

// Dates and times are read relative to the clock, so a new one means a new parse. The function
// must be callable, as reread() calls it unchecked.
void QuickAddField::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    reread();
}

QString QuickAddField::text() const
{
    return m_field->text();
}

void QuickAddField::setText(const QString& text)
{
    m_field->setText(text);
    // The spans are positions in the old text and would mark the wrong words in the new one, so
    // they go before the parse.
    m_literal.clear();
    m_lastText = text;
    reread();
}

QString QuickAddField::error() const
{
    return m_field->error();
}

QLineEdit* QuickAddField::editor() const
{
    return m_field->editor();
}

QList<QWidget*> QuickAddField::chips() const
{
    QList<QWidget*> found;
    for (int i = 0; i < m_chips->count(); ++i) {
        if (QWidget* chip = m_chips->itemAt(i)->widget())
            found.append(chip);
    }
    return found;
}

void QuickAddField::focusField()
{
    m_field->editor()->setFocus(Qt::ShortcutFocusReason);
    m_field->editor()->selectAll();
}

void QuickAddField::edited(const QString& text)
{
    // Needs the text from before this edit as well as the new one to carry the spans over, so it
    // must run before m_lastText is overwritten.
    m_literal = followEdit(m_literal, m_lastText, text);
    m_lastText = text;
    m_field->clearError();
    reread();
}

// Only groups the user may edit are offered to the parser, and none at all without a store. The
// store's changed signal leads here too, since a group added or removed can alter what the line
// means.
void QuickAddField::reread()
{
    QList<Category> editable;
    if (m_todos) {
        for (const Category& group : m_todos->categories()) {
            if (group.canEdit())
                editable.append(group);
        }
    }
    QuickAdd reading = parseQuickAdd(m_field->text(), m_clock(), editable, m_literal);
    // An equal reading keeps the present chips, so they are not torn down on each keystroke.
    if (reading == m_reading)
        return;
    m_reading = std::move(reading);
    rebuildChips();
}

void QuickAddField::rebuildChips()
{
    // A rebuild can start from a chip's own clicked signal, through keepAsTitle(), so the chip is
    // hidden now and deleted later, once its handler has returned. The layout item taken out is
    // owned here, and deleting it does not delete its widget.
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        if (QWidget* chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    const QString typed = m_field->text();
    for (const QuickAddPiece& piece : std::as_const(m_reading.pieces)) {
        const QString words = typed.mid(piece.span.start, piece.span.length);
        if (!piece.taken) {
            // Nothing to undo: the words are title text already. The chip says why.
            auto* note = new Chip(piece.label, PaletteRole::muted, m_chipRow);
            note->setIconName(QStringLiteral("help_outline"));
            note->setAccessibleName(piece.label);
            note->setToolTip(piece.kind == QuickAddKind::Group
                                 ? QStringLiteral("You have no group of that name to add tasks to; it stays in the title.")
                                 : QStringLiteral("Give the task a due date to remind before it."));
            m_chips->addWidget(note);
            continue;
        }
        auto* chip = new PieceChip(piece, words, m_chipRow);
        // Copied for the lambda, because the pieces are replaced by the next reading that differs.
        const QuickAddSpan span = piece.span;
        connect(chip, &PieceChip::clicked, this, [this, span] { keepAsTitle(span); });
        m_chips->addWidget(chip);
    }
    m_chipRow->setVisible(!m_reading.pieces.isEmpty());
}

// Marks the piece's words as plain text for the parses that follow. In "lunch tomorrow" a click on
// the date chip adds the span starting at 6 with length 8, so "tomorrow" stays in the title. Focus
// returns to the line because the rebuild removes the clicked chip.
void QuickAddField::keepAsTitle(const QuickAddSpan& span)
{
    m_literal.append(span);
    reread();
    m_field->editor()->setFocus(Qt::OtherFocusReason);
}

void QuickAddField::clear()
{
    m_field->setText({});
    m_field->clearError();
    m_literal.clear();
    m_lastText.clear();
    reread();
}

void QuickAddField::setBusy(bool busy)
{
    m_busy = busy;
    m_field->setReadOnly(busy);
    m_spinner->setVisible(busy);
}

void QuickAddField::submit()
{
    create();
}

QCoro::Task<> QuickAddField::create()
{
    // The busy check keeps a second Enter from creating the task twice while the first is on its
    // way.
    if (m_busy || !m_todos)
        co_return;
    // Time may have passed since the last edit: "tomorrow" typed at 23:59 and entered at 00:01
    // means another date.
    reread();
    if (m_field->text().trimmed().isEmpty())
        co_return;
    // The line has text but every word was taken as a detail, as with "tomorrow 9am" alone, so
    // there is nothing to call the task.
    if (m_reading.title.isEmpty()) {
        m_field->setError(QStringLiteral("Add a few words to say what the task is."));
        co_return;
    }
    NewTodo todo;
    todo.title = m_reading.title;
    todo.categoryId = m_reading.categoryId;
    todo.priority = m_reading.priority;
    todo.dueDate = m_reading.dueDate;
    todo.dueTime = m_reading.dueTime;
    todo.estimatedMinutes = m_reading.estimatedMinutes;
    todo.reminderTimes = m_reading.reminderTimes;

    // The field may be destroyed during the await, so after it members are reached only through
    // this guarded pointer, once it has been checked.
    QPointer<QuickAddField> self(this);
    TodoProvider* todos = m_todos;
    const QString sent = m_field->text();
    setBusy(true);
    std::exception_ptr failure;
    std::optional<Todo> made;
    try {
        made = co_await todos->addTodo(std::move(todo));
    } catch (...) {
        // Kept for later, so that the check that the field still exists comes before the error is
        // shown on it.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    self->setBusy(false);
    if (failure) {
        self->m_field->setError(failureMessage(failure));
        co_return;
    }
    // The user may have typed on while the task was being sent; keep what is new.
    if (self->m_field->text() == sent)
        self->clear();
    // made is always set here, since a failed call has returned above.
    Q_EMIT self->created(*made);
}

bool QuickAddField::eventFilter(QObject* watched, QEvent* event)
{
    // The first Esc clears the text or error, the next one on an empty line reports dismissed().
    // While a task is being sent, Esc leaves the text alone. It is consumed in each case, so
    // nothing further out reacts to it.
    if (watched == m_field->editor() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (m_field->text().isEmpty() && !m_field->hasError()) {
            Q_EMIT dismissed();
        } else if (!m_busy) {
            clear();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvel
