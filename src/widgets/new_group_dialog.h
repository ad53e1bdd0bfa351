// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace orvel {

class Dialog;
class TodoProvider;

// The colours a new group may take, the first chosen at first.
[[nodiscard]] const QStringList& groupSwatches();

// The "New group" dialog: a name, one of the swatches and, when the store holds groups, an
// optional parent among them (as held when the dialog opened). "Add" (or Enter) with a name
// that is not blank calls todos.addCategory without waiting and closes; a blank name just
// closes. A refused group is logged and said in a notice; it never throws. Returns the dialog.
Dialog* showNewGroupDialog(QWidget* context, TodoProvider& todos);

} // namespace orvel
