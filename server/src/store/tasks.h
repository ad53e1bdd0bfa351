// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "store/access.h"

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvel::server {

class Connection;
class Query;

// A task as stored.
struct TaskRow {
    std::int64_t id = 0;
    std::int64_t ownerId = 0;
    std::optional<std::int64_t> categoryId;
    std::string title;
    std::string notes;
    int priority = 2;
    std::optional<std::string> dueDate; // YYYY-MM-DD
    std::optional<std::string> dueTime; // HH:MM:SS
    std::optional<std::int64_t> estimatedMinutes;
    bool autoComplete = false;
    bool completed = false;
};

// What a create or an edit sets. An outer nothing leaves the value as it is; an inner nothing
// clears it.
struct TaskChanges {
    std::optional<std::string> title;
    std::optional<std::string> notes;
    std::optional<std::optional<std::int64_t>> categoryId;
    std::optional<int> priority;
    std::optional<std::optional<std::string>> dueDate;
    std::optional<std::optional<std::string>> dueTime;
    std::optional<std::optional<std::int64_t>> estimatedMinutes;
    std::optional<bool> autoComplete;
    std::optional<bool> completed;
    std::optional<std::vector<std::int64_t>> reminders; // instants
};

[[nodiscard]] std::optional<TaskRow> findTask(Connection &conn, std::int64_t id);

// Creates a task owned by `ownerId` (the owner of its group when a shared group's member adds it).
std::int64_t createTask(Connection &conn, std::int64_t ownerId, std::int64_t createdBy, const TaskChanges &changes,
                        std::int64_t now);
void updateTask(Connection &conn, const TaskRow &current, const TaskChanges &changes, std::int64_t now);
// Deletes the task and returns the stored names of its files, to be removed after commit.
std::vector<std::string> deleteTask(Connection &conn, std::int64_t id);

// Finishes every task with "auto_complete" whose deadline (due date and time, or the end of
// the due day without a time, in the service's local zone) has passed. Each deadline fires once:
// a task the user reopens stays open until its deadline changes.
void completeOverdueTasks(Connection &conn, std::int64_t now);

[[nodiscard]] std::string_view priorityLabel(int priority);

// Task answers as one account sees them: its access, whether the task is shared, the owner's
// name for tasks of others, reminders and files.
class TaskReader
{
public:
    TaskReader(Connection &conn, std::int64_t viewer, std::string baseUrl);

    // Every task the viewer can see.
    boost::json::array all();
    // The tasks of a group the viewer can see and of every group below it.
    boost::json::array inGroup(std::int64_t groupId);
    std::optional<boost::json::object> one(std::int64_t taskId);

private:
    boost::json::array read(Query &q);
    void addDetails(boost::json::array &tasks);

    Connection &m_conn;
    // A list of a thousand tasks is tens of thousands of small values: one arena for all of them.
    boost::json::storage_ptr m_storage;
    std::int64_t m_viewer;
    std::string m_baseUrl;
    AccessMap m_groupAccess;
    AccessMap m_taskAccess;
    IdSet m_exposedGroups;
    IdSet m_exposedTasks;
};

[[nodiscard]] boost::json::object attachmentJson(std::int64_t id, const std::string &name, std::int64_t sizeBytes,
                                                 const std::string &contentType, const std::string &baseUrl);

} // namespace orvel::server
