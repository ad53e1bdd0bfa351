// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace orvel {

class BottomSheet;

// One shortcut: the keys that do it (alternatives, each like "Ctrl+F" or "?") and what it does.
struct Shortcut {
    QStringList keys;
    QString action;
};

// Shortcuts under a heading, such as "Tasks" or "Search".
struct ShortcutGroup {
    QString title;
    QList<Shortcut> shortcuts;
};

// Opens the sheet that lists a screen's shortcuts, grouped, over the window of `context`.
BottomSheet* showShortcutsSheet(QWidget* context, const QString& screenName, const QList<ShortcutGroup>& groups);

// Makes ? and Ctrl+/ open the sheet while focus is inside `screen`; the screen hands over its
// list each time, so it may change with the screen's state. Typing "?" into a text field
// still types it.
void installShortcutsSheet(QWidget* screen, const QString& screenName,
                           std::function<QList<ShortcutGroup>()> groups);

} // namespace orvel
