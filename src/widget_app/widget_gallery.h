// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"

#include <QList>

namespace orvel {

class Gallery;
class SharedStore;

// The desktop widget's pages (`widget-` prefix): a feed with several pages, the read-only
// task, the empty feed, and the see-through look.
void addWidgetPages(Gallery& gallery);

// A small feed of tasks in two groups, one of them shared for viewing only.
[[nodiscard]] QList<Todo> widgetFixtureTodos();
// Writes the widget keys of todos into store, as the widget feed would.
void writeWidgetFeed(SharedStore& store, const QList<Todo>& todos);

} // namespace orvel
