// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace orvel {

class ApiClient;
class AuthProvider;
class SettingsProvider;
class TodoProvider;

// What a view of the signed-in application works with: the three models, the session's
// ApiClient, and the ways to open the pages that live above the widget layer. The screens
// layer fills the ways in (screens/navigation.h); a view calls them without knowing the pages.
// Every way takes a widget of the window that should show the page or the sheet.
struct AppContext {
    AuthProvider* auth = nullptr;
    TodoProvider* todos = nullptr;
    SettingsProvider* settings = nullptr;
    ApiClient* api = nullptr;

    // The task editor for todo, or for a new task when todo is empty.
    std::function<void(QWidget* context, std::optional<Todo> todo)> editTask;
    // The task editor for a new task due at deadline (local) with an estimate of minutes.
    std::function<void(QWidget* context, QDateTime deadline, int minutes)> newTaskAt;
    // The task detail in a sheet, as the narrow layout opens it.
    std::function<void(QWidget* context, const Todo& todo)> showTask;
    // The sharing page of a group or of a task; exactly one of the ids is given.
    std::function<void(QWidget* context, const QString& title, std::optional<std::int64_t> groupId,
                       std::optional<std::int64_t> taskId)>
        share;
    std::function<void(QWidget* context)> openSettings;
    // Ticks a task off (or on again) and deletes one the way every view does it: the change
    // shows at once and goes to the service.
    std::function<void(QWidget* context, const Todo& todo)> toggleTask;
    std::function<void(QWidget* context, const Todo& todo)> deleteTask;
    // The full-screen timeline that follows the clock, opening on a day or on a week.
    std::function<void(QWidget* context, bool dayMode)> immersive;
};

} // namespace orvel
