// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/week_plan.h"

#include <QPoint>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace orvel {

class Menu;

// What a task's context menu offers. An entry whose way is unset is left out, and so are those
// that change the task when the user may only look at it. While changesOff says why nothing
// can be changed, those entries stay in place, greyed, with it as their tooltip.
struct TaskMenuActions {
    std::function<void(const Todo&)> open;
    std::function<void(const Todo&)> edit;
    std::function<void(const Todo&)> toggle;
    std::function<void(const Todo&)> remove;
    QString changesOff = {};
};

// Pops up the context menu of todo at globalPos, a child of parent that deletes itself on
// closing. Returns nullptr when the menu would be empty.
Menu* popupTaskMenu(QWidget* parent, const Todo& todo, const QPoint& globalPos, const TaskMenuActions& actions);

// How faded a block, chip or card paints when a search is on and its task does not match.
inline constexpr double searchFadeOpacity = 0.3;

// Whether a task paints faded under a search that matched the tasks of matches (nothing: no
// search).
[[nodiscard]] inline bool fadedBySearch(const std::optional<QSet<std::int64_t>>& matches, std::int64_t taskId)
{
    return matches && !matches->contains(taskId);
}

// The same for a placed item; events never match a search.
[[nodiscard]] inline bool fadedBySearch(const std::optional<QSet<std::int64_t>>& matches, const PlacedTask& item)
{
    return matches && !(item.todo && matches->contains(item.todo->id));
}

} // namespace orvel
