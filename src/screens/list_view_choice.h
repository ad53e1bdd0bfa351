// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"
#include "services/settings_types.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace orvel {

// What the task list's body shows once the view choice is resolved.
enum class ListView { list, week, day };

// "list", "week" or "day": the hint the view bar shows beside "Automatic".
[[nodiscard]] QString keyOf(ListView view);

// The view for a choice. The automatic choice counts the deadlines among the visible tasks:
// four or more today give the day, else seven or more in the week holding now (starting on
// weekStartsOn, 1 Monday to 7 Sunday) give the week, else the list.
[[nodiscard]] ListView resolveView(ViewChoice choice, const QList<Todo>& visible, const QDateTime& now,
                                   int weekStartsOn);

} // namespace orvel
