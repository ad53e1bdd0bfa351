// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/shortcuts_sheet.h"

#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "theme/typography.h"
#include "ui/bottom_sheet.h"
#include "ui/divider.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include <memory>

namespace orvel {

namespace {

// One key drawn as a keycap: a bordered, slightly raised box around the key's name.
class KeyCap : public QWidget {
public:
    // Builds a sheet that lists keyboard shortcuts by group and binds the keys that open it.
    // installShortcutsSheet() ties two key sequences to one opener, which asks for the groups and
    // calls showShortcutsSheet(); that adds a row for each shortcut, with the keycaps made by
    // keysOf() beside the action's text. Caps read their colours while painting, so a palette
    // change needs only a repaint.
    explicit KeyCap(const QString& key, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_key(key)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(key);
        connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        // The name plus 8 of padding on each side, but never narrower than the cap is high: a name
        // 30 wide gives 46, one 8 wide gives 26 instead of 24.
        return {std::max(26, 16 + QFontMetrics(font()).horizontalAdvance(m_key)), 26};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppPalette p = PaletteContext::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Leaves room below the face for the lip, which is the same box moved down by 2. In a cap
        // 26 high the face ends at 23.5 and the lip at 25.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5);
        // The cap's lower lip: a darker edge under the face.
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.border);
        painter.drawRoundedRect(box.translated(0, 2), 6, 6);
        painter.setPen(QPen(p.border, 1));
        painter.setBrush(over(p.text, 0.04, p.surface));
        painter.drawRoundedRect(box, 6, 6);
        painter.setFont(font());
        painter.setPen(p.text);
        painter.drawText(box, Qt::AlignCenter, m_key);
    }

private:
    QString m_key;
};

QWidget* keysOf(const Shortcut& shortcut)
{
    auto* keys = new QWidget;
    auto* row = new QHBoxLayout(keys);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QFont capFont = appFont(12, 600);
    for (qsizetype i = 0; i < shortcut.keys.size(); ++i) {
        if (i > 0)
            row->addWidget(new TextLabel(QStringLiteral("or"), TextStyle::small, PaletteRole::faint));
        // "Ctrl+/" is two caps; a lone "+" is one.
        const QString& combination = shortcut.keys[i];
        QStringList parts = combination.size() > 1 ? combination.split(QLatin1Char('+')) : QStringList{combination};
        for (qsizetype k = 0; k < parts.size(); ++k) {
            // Splitting at "+" also splits a plus that is itself the key: "Ctrl++" gives "Ctrl"
            // and two empty parts. The first empty part turns the next one into "+", so the row
            // shows the caps "Ctrl" and "+".
            if (parts[k].isEmpty() && k + 1 < parts.size()) {
                parts[k + 1] = QStringLiteral("+");
                continue;
            }
            // An empty last part, as left by "Ctrl+", gets no cap.
            if (parts[k].isEmpty())
                continue;
            auto* cap = new KeyCap(parts[k]);
            // sizeHint() measures with the widget's own font, so a cap left with the default one
            // would get another width.
            cap->setFont(capFont);
            row->addWidget(cap);
        }
    }
    // Gives the whole combination as one name, such as "? or Ctrl+/", next to the names of the
    // single caps.
    keys->setAccessibleName(shortcut.keys.join(QStringLiteral(" or ")));
    return keys;
}

} // namespace

// Builds the content anew on each call and returns the sheet already open, so that the caller can
// keep track of it.
BottomSheet* showShortcutsSheet(QWidget* context, const QString& screenName, const QList<ShortcutGroup>& groups)
{
    auto* sheet = new BottomSheet(context);
    sheet->setMaxWidth(560);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("shortcuts"));
    content->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 4, 24, 22);
    column->setSpacing(0);
    column->addWidget(new TextLabel(QStringLiteral("Keyboard shortcuts"), TextStyle::headline));
    column->addSpacing(2);
    column->addWidget(new TextLabel(screenName, TextStyle::caption, PaletteRole::muted));
    column->addSpacing(12);
    column->addWidget(new Divider);
    for (const ShortcutGroup& group : groups) {
        column->addSpacing(14);
        column->addWidget(new TextLabel(group.title, TextStyle::overline, PaletteRole::muted));
        column->addSpacing(4);
        for (const Shortcut& shortcut : group.shortcuts) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 5, 0, 5);
            row->setSpacing(12);
            auto* action = new TextLabel(shortcut.action, TextStyle::body);
            action->setWordWrap(true);
            row->addWidget(action, 1);
            row->addWidget(keysOf(shortcut), 0, Qt::AlignRight | Qt::AlignVCenter);
            column->addLayout(row);
        }
    }
    column->addSpacing(14);
    column->addWidget(new TextLabel(QStringLiteral("Press Esc to close."), TextStyle::small, PaletteRole::faint));
    sheet->setContent(content);
    sheet->open();
    return sheet;
}

void installShortcutsSheet(QWidget* screen, const QString& screenName, std::function<QList<ShortcutGroup>()> groups)
{
    // One sheet at a time: a second press while it shows does nothing.
    auto showing = std::make_shared<QPointer<BottomSheet>>();
    // The opener is copied into each of the two connections, and the shared pointer makes both
    // copies look at the same sheet. The QPointer inside turns null when that sheet is deleted,
    // after which the keys work again. The groups are asked for on each opening, so the list can
    // follow the screen's state; an empty function gives a sheet without groups.
    auto open = [screen, screenName, groups = std::move(groups), showing] {
        if (*showing)
            return;
        *showing = showShortcutsSheet(screen, screenName, groups ? groups() : QList<ShortcutGroup>{});
    };
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Question), QKeySequence(Qt::CTRL | Qt::Key_Slash)}) {
        auto* shortcut = new QShortcut(keys, screen);
        // The keys work only while the focus is in the screen or one of its children, so several
        // screens can each install their own sheet.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, screen, open);
    }
}

} // namespace orvel
