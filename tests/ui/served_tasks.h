// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "screens/navigation.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/scripted_peer.h"
#include "widgets/app_context.h"

#include <QApplication>
#include <QDateTime>
#include <QList>

#include <optional>

namespace orvel::test {

// A signed-in application state over a scripted service: GET /api/todos/ answers with tasks,
// groups and invitations are empty, and answers queued on peer come first. The ways of the
// app context only note what they were asked to open; ticking and deleting go to the store as
// the app's own ways do, with their undo toast.
class ServedTasks {
public:
    explicit ServedTasks(QDateTime now = QDateTime(QDate(2025, 3, 4), QTime(14, 30)))
        : state(peer.baseUrl(), std::move(now))
    {
        peer.setHandler([this](const RecordedRequest& request) {
            const QByteArray path = request.path();
            if (request.method == "GET" && path == "/api/todos/")
                return CannedResponse::json(200, tasks);
            if (request.method == "GET" && (path == "/api/categories/" || path == "/api/invitations/"))
                return CannedResponse::json(200, "[]");
            if (request.method == "DELETE")
                return CannedResponse::empty(204);
            return CannedResponse::json(404, R"({"detail":"Not found."})");
        });
    }

    // Serves json as the task list and loads the store; views redrawn from it have settled.
    void serve(QByteArray json)
    {
        tasks = std::move(json);
        awaitTask(state.todos.load());
        QApplication::processEvents();
    }

    [[nodiscard]] AppContext app()
    {
        AppContext context;
        context.auth = &state.auth;
        context.todos = &state.todos;
        context.api = &state.api;
        context.editTask = [this](QWidget*, std::optional<Todo> todo) { edited.append(todo); };
        context.toggleTask = [this](QWidget* where, const Todo& todo) { toggleWithUndo(where, state.todos, todo); };
        context.deleteTask = [this](QWidget* where, const Todo& todo) { deleteWithUndo(where, state.todos, todo); };
        context.share = [this](QWidget*, const QString& title, std::optional<std::int64_t> groupId,
                               std::optional<std::int64_t> taskId) { shared.append({title, groupId, taskId}); };
        return context;
    }

    // Requests with this method to this path, in order.
    [[nodiscard]] QList<RecordedRequest> requests(const QByteArray& method, const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : peer.requests()) {
            if (request.method == method && request.path() == path)
                found.append(request);
        }
        return found;
    }

    struct ShareCall {
        QString title;
        std::optional<std::int64_t> groupId;
        std::optional<std::int64_t> taskId;
    };

    ScriptedPeer peer;
    AppState state;
    QByteArray tasks = "[]";
    QList<std::optional<Todo>> edited;
    QList<ShareCall> shared;
};

} // namespace orvel::test
