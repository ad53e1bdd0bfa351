// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/timeline_menu.h"

#include "theme/tones.h"
#include "ui/menu.h"

namespace orvel {

// Builds a task's context menu from the ways the caller set and shows it without waiting for a
// choice. Entries go through one helper, which skips unset ways and greys those given a reason to
// be off.
Menu* popupTaskMenu(QWidget* parent, const Todo& todo, const QPoint& globalPos, const TaskMenuActions& actions)
{
    auto* menu = new Menu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Task actions"));
    const auto add = [menu, &todo](const std::function<void(const Todo&)>& way, const QString& icon,
                                   const QString& text, const QString& value, Tint tint = PaletteRole::muted,
                                   const QString& off = {}) {
        if (!way)
            return;
        QAction* action = menu->addItem(icon, text, value, tint);
        if (!off.isEmpty()) {
            action->setEnabled(false);
            action->setToolTip(off);
            menu->setToolTipsVisible(true);
        }
        QObject::connect(action, &QAction::triggered, menu, [way, todo] { way(todo); });
    };
    add(actions.open, QStringLiteral("open_in_new"), QStringLiteral("Open"), QStringLiteral("open"));
    if (todo.canEdit()) {
        const QString& off = actions.changesOff;
        add(actions.edit, QStringLiteral("edit"), QStringLiteral("Edit"), QStringLiteral("edit"), PaletteRole::muted,
            off);
        add(actions.toggle, todo.completed ? QStringLiteral("undo") : QStringLiteral("check_circle"),
            todo.completed ? QStringLiteral("Reopen") : QStringLiteral("Mark done"), QStringLiteral("toggle"),
            PaletteRole::muted, off);
        if (actions.remove) {
            // Delete gets no separator when it is the first entry.
            if (!menu->actions().isEmpty())
                menu->addSeparator();
            add(actions.remove, QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("delete"),
                QColor::fromRgba(tone::rose), off);
        }
    }
    if (menu->actions().isEmpty()) {
        // The menu was not shown, so no close will come to trigger WA_DeleteOnClose.
        delete menu;
        return nullptr;
    }
    menu->popup(globalPos);
    return menu;
}

} // namespace orvel
