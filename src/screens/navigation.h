// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "widgets/app_context.h"

namespace orvel {

// The context of the signed-in application with its ways filled in: the editor and the detail
// open as sheets, the sharing and settings pages are pushed on the window's page stack.
[[nodiscard]] AppContext makeAppContext(AuthProvider* auth, TodoProvider* todos, SettingsProvider* settings,
                                        ApiClient* api);

// Tick-off and deletion as every view does them: the change shows at once and a toast offers to
// undo it for a while (a deletion reaches the service only once that time is over). context is
// any widget of the window that shows the toast. Reopening a done task offers no undo. While the
// store is offline both are refused at once with a notice that says why.
void toggleWithUndo(QWidget* context, TodoProvider& todos, const Todo& todo);
void deleteWithUndo(QWidget* context, TodoProvider& todos, const Todo& todo);

} // namespace orvel
