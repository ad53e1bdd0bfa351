// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/new_group_dialog.h"

#include "providers/todo_provider.h"
#include "services/error_text.h"
#include "theme/field_label.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "ui/dialog.h"
#include "ui/pressable.h"
#include "ui/text_field.h"
#include "ui/toast.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Builds the dialog that asks for a new group's name, colour and optional parent, and hands the
// answer to the store. The colour row is made of Swatch buttons built from two lists matched by
// position, the hex values and these spoken names. Add reads the fields once, starts addGroup and
// closes the dialog, so the request works on its own copies and can outlast the widgets. A failure
// is logged and, if the calling widget still exists, shown there as a toast.
const QStringList& swatchNames()
{
    static const QStringList names{QStringLiteral("Teal"), QStringLiteral("Emerald"), QStringLiteral("Amber"),
                                   QStringLiteral("Rose"), QStringLiteral("Sky"),     QStringLiteral("Purple")};
    return names;
}

// A round colour to choose; the chosen one wears a ring in the text colour. The swatches of a
// row are exclusive, so the arrow keys walk along them.
class Swatch : public Pressable {
public:
    Swatch(const QString& colour, const QString& name) : m_colour(colour)
    {
        setCheckable(true);
        setAutoExclusive(true);
        setAccessibleName(name);
        setToolTip(name);
        setFixedSize(36, 36);
    }

    [[nodiscard]] const QString& colour() const { return m_colour; }

protected:
    // The widget is 36 pixels square and box 32, so the ring is drawn 30 across and the disc 22.
    // With its 2 pixel pen the ring's inner edge has radius 14 and the disc radius 11, which
    // leaves a gap of 3 pixels around the colour.
    void paintEvent(QPaintEvent*) override
    {
        const AppPalette p = PaletteContext::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isChecked()) {
            painter.setPen(QPen(p.text, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        } else if (hovered()) {
            painter.setPen(QPen(withAlpha(p.text, 0.25), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(m_colour));
        painter.drawEllipse(box.adjusted(5, 5, -5, -5));
        paintFocusRing(painter, box, box.width() / 2);
    }

private:
    QString m_colour;
};

// Runs without anyone waiting: the dialog is gone by the time the service answers.
QCoro::Task<> addGroup(TodoProvider& todos, QPointer<QWidget> where, QString name, QString colour,
                       std::optional<std::int64_t> parent)
{
    // The caller drops the task, so nobody is left to receive an exception; whatever is thrown has
    // to end here.
    try {
        co_await todos.addCategory(std::move(name), std::move(colour), parent);
    } catch (...) {
        const QString message = failureMessage(std::current_exception());
        qWarning().noquote() << QStringLiteral("Adding a group failed: ") + message;
        // The name the user typed would otherwise vanish without a word.
        if (where)
            Toast::show(where, message);
    }
}

} // namespace

const QStringList& groupSwatches()
{
    // swatchNames holds the name for each entry at the same position, so a colour added, removed
    // or moved here needs the same change there. The first entry is also what Add falls back to
    // when no swatch is checked.
    static const QStringList colours{QStringLiteral("#14b8a6"), QStringLiteral("#10b981"),
                                     QStringLiteral("#f59e0b"), QStringLiteral("#f43f5e"),
                                     QStringLiteral("#0ea5e9"), QStringLiteral("#a855f7")};
    return colours;
}

Dialog* showNewGroupDialog(QWidget* context, TodoProvider& todos)
{
    auto* dialog = new Dialog(context, QStringLiteral("New group"));
    dialog->setPreferredWidth(400);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* name = new TextField(QStringLiteral("Name"), QStringLiteral("e.g. Shopping"));
    name->setObjectName(QStringLiteral("groupName"));
    column->addWidget(name);
    column->addSpacing(14);

    column->addWidget(new FieldLabel(QStringLiteral("Colour")));
    column->addSpacing(6);
    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(4);
    swatches->setContentsMargins(0, 0, 0, 0);
    auto* colours = new QButtonGroup(body);
    // The bound comes from the colours alone, so swatchNames must be at least as long or it is
    // read past its end.
    for (qsizetype i = 0; i < groupSwatches().size(); ++i) {
        auto* swatch = new Swatch(groupSwatches()[i], swatchNames()[i]);
        swatch->setChecked(i == 0);
        colours->addButton(swatch);
        swatches->addWidget(swatch);
    }
    swatches->addStretch(1);
    column->addLayout(swatches);

    // The groups as the store holds them now; a reload while the dialog is open changes nothing.
    QComboBox* parents = nullptr;
    // With no groups the picker is not built and parents stays null, which the Add handler takes
    // as top level.
    const QList<Category> groups = todos.categories();
    if (!groups.isEmpty()) {
        column->addSpacing(14);
        auto* caption = new FieldLabel(QStringLiteral("Parent group (optional)"));
        column->addWidget(caption);
        column->addSpacing(6);
        parents = new QComboBox;
        parents->setObjectName(QStringLiteral("parentGroup"));
        parents->setAccessibleName(QStringLiteral("Parent group (optional)"));
        // The width follows the minimum length of 12 characters set below and not the longest
        // entry, so a long group path cannot widen the dialog; the popup elides it instead.
        parents->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        parents->setMinimumContentsLength(12);
        parents->view()->setTextElideMode(Qt::ElideRight);
        parents->addItem(QStringLiteral("No parent (top level)"));
        // Each entry carries the group's id as its data, so two groups with the same label stay
        // distinct and Add need not look the label up.
        for (const Category& group : groups)
            parents->addItem(withoutBidiControls(group.pathLabel()), QVariant::fromValue(static_cast<qlonglong>(group.id)));
        caption->setBuddy(parents);
        column->addWidget(parents);
    }
    dialog->setBody(body);

    dialog->addAction(QStringLiteral("Cancel"), DialogRole::reject);
    QPointer<QWidget> where(context);
    TodoProvider* store = &todos;
    // The store and the field widgets are captured as plain pointers, so the provider has to live
    // as long as the dialog can be answered. The context is guarded because the toast may come
    // long after that.
    dialog->addCustomAction(
        QStringLiteral("Add"), ButtonKind::filled,
        [dialog, name, colours, parents, where, store] {
            // "  Shopping " is sent as "Shopping", and a name of spaces alone becomes empty and
            // sends nothing.
            const QString text = name->text().trimmed();
            if (!text.isEmpty()) {
                auto* chosen = static_cast<Swatch*>(colours->checkedButton());
                std::optional<std::int64_t> parent;
                // Row 0 is the "No parent" entry, so only a higher index names a group; otherwise
                // parent stays empty.
                if (parents && parents->currentIndex() > 0)
                    parent = parents->currentData().toLongLong();
                // The returned task is dropped on purpose: a QCoro task starts at once and runs on
                // without its handle.
                addGroup(*store, where, text, chosen ? chosen->colour() : groupSwatches().first(), parent);
            }
            dialog->accept();
        },
        true);
    dialog->open();
    return dialog;
}

} // namespace orvel
