// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/attachment.h"
#include "models/calendar_event.h"
#include "models/category.h"
#include "models/todo.h"
#include "services/api_client.h"
#include "services/wire.h"

#include <QCoro/QCoroTask>
#include <boost/json/array.hpp>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

// A task to create; every field goes out, absent ones as null.
struct NewTodo {
    QString title = {};
    QString notes = {};
    std::optional<std::int64_t> categoryId = std::nullopt;
    int priority = 2;
    std::optional<QDate> dueDate = std::nullopt;
    std::optional<QString> dueTime = std::nullopt; // HH:MM
    std::optional<int> estimatedMinutes = std::nullopt;
    bool autoComplete = false;
    QList<QDateTime> reminderTimes = {};
};

// A partial change of a task: only what is given goes out. A clear flag sends null for
// its key and wins over a value given for the same key.
struct TodoChanges {
    std::optional<QString> title = std::nullopt;
    std::optional<QString> notes = std::nullopt;
    std::optional<std::int64_t> categoryId = std::nullopt;
    bool clearCategory = false;
    std::optional<int> priority = std::nullopt;
    std::optional<QDate> dueDate = std::nullopt;
    bool clearDueDate = false;
    std::optional<QString> dueTime = std::nullopt;
    bool clearDueTime = false;
    std::optional<int> estimatedMinutes = std::nullopt;
    bool clearEstimate = false;
    std::optional<bool> autoComplete = std::nullopt;
    std::optional<bool> completed = std::nullopt;
    std::optional<QList<QDateTime>> reminderTimes = std::nullopt; // an empty list clears all reminders
};

// Tasks, groups, calendar events and attachments. Stateless over the shared ApiClient;
// catches nothing.
class TodoService {
public:
    explicit TodoService(ApiClient& api);

    QCoro::Task<QList<Todo>> fetchTodos(std::optional<std::int64_t> categoryId = std::nullopt);
    QCoro::Task<QList<Category>> fetchCategories();
    QCoro::Task<QList<CalendarEvent>> fetchEvents(QDate from, QDate to);
    // The same lists "only if changed" since the copy named by tag (see ApiClient::getRevision).
    QCoro::Task<wire::Revised<Todo>> fetchTodosIfChanged(std::optional<std::int64_t> categoryId, QByteArray tag);
    QCoro::Task<wire::Revised<Category>> fetchCategoriesIfChanged(QByteArray tag);
    QCoro::Task<wire::Revised<CalendarEvent>> fetchEventsIfChanged(QDate from, QDate to, QByteArray tag);
    QCoro::Task<Category> createCategory(QString color, QString name, std::optional<std::int64_t> parent);
    QCoro::Task<Todo> createTodo(NewTodo todo);
    QCoro::Task<Todo> updateTodo(std::int64_t id, TodoChanges changes);
    QCoro::Task<> deleteTodo(std::int64_t id);
    // progress hears the upload's bytes sent against its total.
    QCoro::Task<Attachment> attach(std::int64_t todoId, QByteArray bytes, QString filename,
                                   ApiClient::UploadProgress progress = {});
    QCoro::Task<> removeAttachment(std::int64_t id);
    QCoro::Task<QByteArray> downloadAttachment(Attachment attachment);

    // A calendar date as YYYY-MM-DD from its own fields.
    [[nodiscard]] static QString _date(QDate date);
    // Each instant in UTC as 2024-05-31T07:30:00.000Z, order kept.
    [[nodiscard]] static boost::json::array _times(const QList<QDateTime>& times);

private:
    ApiClient& m_api;
};

} // namespace orvel
