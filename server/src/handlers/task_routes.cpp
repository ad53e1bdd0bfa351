// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/text.h"
#include "core/time_text.h"
#include "handlers/routes.h"
#include "http/api_server.h"
#include "http/json_fields.h"
#include "store/access.h"
#include "store/sharing.h"
#include "store/tasks.h"

namespace orvel::server {
namespace {

// Serves the task list and single tasks, and creates, changes and deletes them. Bodies pass
// through readTaskChanges, which turns present keys into a TaskChanges and records mistakes in
// JsonFields; handlers add their own checks on the group and then call throwIfInvalid before
// opening a transaction. Access is checked against the task or group before it is read or written.
// Answers that carry a task are read back through TaskReader after the commit, so they show what
// was stored.
constexpr std::size_t maxTitle = 500;
constexpr std::size_t maxNotes = 20000;
// In minutes: 365 * 24 * 60 = 525600.
constexpr std::int64_t maxEstimate = 365 * 24 * 60;
constexpr std::size_t maxReminders = 50;

// Reads the task fields of a request body, in the order the client writes them. Only keys that
// are present change anything.
TaskChanges readTaskChanges(JsonFields &fields, bool creating)
{
    // A field that fails stays unset here while the others are still read, so the result must not
    // be used until throwIfInvalid has passed.
    TaskChanges changes;

    // Creating checks the title even when the key is absent, which then counts as empty and is
    // refused. An update without the key leaves the title alone, but a null title is refused.
    if (fields.has("title") || creating) {
        auto title = fields.text("title");
        if (!fields.failed("title")) {
            std::string trimmed = trim(cleanLine(title.value_or("")));
            if (trimmed.empty()) {
                fields.fail("title", "Give your task a title.");
            } else if (codePoints(trimmed) > maxTitle) {
                fields.fail("title", "Keep the title under 500 characters.");
            } else {
                changes.title = trimmed;
            }
        }
    }
    if (fields.has("notes")) {
        auto notes = fields.text("notes");
        if (!fields.failed("notes")) {
            // Null notes become an empty string, which is how a client clears them.
            std::string clean = cleanMultiline(notes.value_or(""));
            if (codePoints(clean) > maxNotes) {
                fields.fail("notes", "Keep the notes under 20000 characters.");
            } else {
                changes.notes = std::move(clean);
            }
        }
    }
    if (fields.has("category")) {
        auto id = fields.integer("category");
        if (!fields.failed("category")) {
            // The optional is nested: an absent key leaves the outer one unset, null sets it with
            // nothing inside (no group), and 7 sets it to group 7.
            changes.categoryId = id;
        }
    }
    if (fields.has("priority")) {
        auto priority = fields.integer("priority");
        if (!fields.failed("priority")) {
            // Null is refused as well, and the range check comes before the cast to int so that
            // the cast cannot lose anything.
            if (!priority || *priority < 1 || *priority > 3) {
                fields.fail("priority", "Priority must be 1 (low), 2 (medium) or 3 (high).");
            } else {
                changes.priority = static_cast<int>(*priority);
            }
        }
    }
    if (fields.has("due_date")) {
        auto text = fields.text("due_date");
        if (!fields.failed("due_date")) {
            // Null and "" both clear the date: the outer optional is set and the inner one is
            // empty, which differs from leaving the key out. The due time below works the same
            // way.
            if (!text || text->empty()) {
                changes.dueDate = std::optional<std::string>();
            } else if (auto date = normalizeDate(*text)) {
                changes.dueDate = date;
            } else {
                fields.fail("due_date", "Enter the due date as YYYY-MM-DD.");
            }
        }
    }
    if (fields.has("due_time")) {
        auto text = fields.text("due_time");
        if (!fields.failed("due_time")) {
            if (!text || text->empty()) {
                changes.dueTime = std::optional<std::string>();
            } else if (auto time = normalizeTime(*text)) {
                changes.dueTime = time;
            } else {
                fields.fail("due_time", "Enter the due time as HH:MM (24-hour).");
            }
        }
    }
    if (fields.has("estimated_minutes")) {
        auto minutes = fields.integer("estimated_minutes");
        if (!fields.failed("estimated_minutes")) {
            // Null skips the range check; 0 and 525600 are both accepted.
            if (minutes && (*minutes < 0 || *minutes > maxEstimate)) {
                fields.fail("estimated_minutes", "The estimate must be between 0 minutes and one year.");
            } else {
                changes.estimatedMinutes = minutes;
            }
        }
    }
    if (fields.has("auto_complete")) {
        // A null flag changes nothing.
        changes.autoComplete = fields.flag("auto_complete");
    }
    if (fields.has("completed")) {
        changes.completed = fields.flag("completed");
    }
    if (fields.has("reminder_times")) {
        const auto *list = fields.list("reminder_times");
        if (!fields.failed("reminder_times")) {
            std::vector<std::int64_t> instants;
            if (list) {
                if (list->size() > maxReminders) {
                    fields.fail("reminder_times", "A task can have at most 50 reminders.");
                }
                for (const auto &item : *list) {
                    std::optional<std::int64_t> at;
                    if (item.is_string()) {
                        at = parseIsoInstant(item.as_string());
                    }
                    // Covers items that are not strings as well as text that does not parse. The
                    // first bad item ends the loop, since one message serves the whole list.
                    if (!at) {
                        fields.fail("reminder_times",
                                    "Enter reminder times as ISO-8601 date-times, such as 2025-01-05T07:30:00.000Z.");
                        break;
                    }
                    instants.push_back(*at);
                }
            }
            // Null and an empty list both set an empty set of reminders, while an absent key
            // leaves this field unset.
            changes.reminders = std::move(instants);
        }
    }
    return changes;
}

// The group a task goes into must be one the user may add tasks to; the task then belongs to
// the group's owner.
std::int64_t checkTargetGroup(Connection &db, JsonFields &fields, std::int64_t user, std::int64_t groupId)
{
    // An unseen group is recorded as a field error, so it can be reported along with other
    // mistakes. A group the user can only read throws at once.
    Access access = groupAccess(db, user, groupId);
    if (access == Access::None) {
        fields.fail("category", "Unknown group.");
        return 0;
    }
    if (access == Access::Read) {
        throw HttpError::readOnly();
    }
    Query q = db.query("SELECT owner_id FROM categories WHERE id = ?1", groupId);
    return q.step() ? q.integer(0) : 0;
}

void listTasks(Call &call)
{
    auto &db = call.db();
    // Runs before the read so that the list already shows tasks this call completes.
    completeOverdueTasks(db, call.now);
    auto group = call.idParam("category");
    TaskReader reader(db, call.user(), call.ctx.baseUrl());
    if (group) {
        requireVisible(groupAccess(db, call.user(), *group));
        call.reply(200, reader.inGroup(*group));
        return;
    }
    // Read before the shares are marked as seen; the listing of a single group above returns
    // without marking them.
    auto tasks = reader.all();
    // Opening the list is what "last seen" means for the people a task or group was shared with.
    markSharesSeen(db, call.user(), call.now);
    call.reply(200, tasks);
}

void getTask(Call &call)
{
    auto &db = call.db();
    completeOverdueTasks(db, call.now);
    const std::int64_t id = call.pathId();
    requireVisible(taskAccess(db, call.user(), id));
    call.reply(200, *TaskReader(db, call.user(), call.ctx.baseUrl()).one(id));
}

void createTaskRoute(Call &call)
{
    auto body = call.jsonBody();
    JsonFields fields(body);
    TaskChanges changes = readTaskChanges(fields, true);
    auto &db = call.db();
    std::int64_t owner = call.user();
    // The first test asks whether the key was sent, the second whether it names a group rather
    // than null. If user 5 adds a task to a group of user 3, the owner is 3 and 5 is passed on as
    // the one creating it.
    if (changes.categoryId && *changes.categoryId) {
        owner = checkTargetGroup(db, fields, call.user(), **changes.categoryId);
    }
    // Must follow checkTargetGroup, whose 0 for an unknown group would otherwise reach createTask
    // as the owner.
    fields.throwIfInvalid();

    Transaction tx(db);
    std::int64_t id = createTask(db, owner, call.user(), changes, call.now);
    tx.commit();
    call.reply(201, *TaskReader(db, call.user(), call.ctx.baseUrl()).one(id));
}

void updateTaskRoute(Call &call)
{
    auto &db = call.db();
    const std::int64_t id = call.pathId();
    const std::int64_t user = call.user();
    Access access = taskAccess(db, user, id);
    // Checked before the body is parsed, so a caller without write access gets no field errors.
    requireWrite(access);
    auto body = call.jsonBody();
    JsonFields fields(body);
    TaskChanges changes = readTaskChanges(fields, false);
    auto current = findTask(db, id);
    if (!current) {
        throw HttpError::notFound();
    }
    if (changes.categoryId && access != Access::Owner) {
        // Where a task lives decides who else sees it, its notes and files: only the owner moves
        // it. Sending the group it is in is no move; nor is "no group" from someone who cannot see
        // its group (the editor sends that for a group it does not know).
        const bool same = *changes.categoryId == current->categoryId;
        // With the task in group 7, a null category from a writer who cannot see group 7 counts as
        // no move. A writer who can see it is asking for a real move and gets 403.
        const bool unknownToUser = !*changes.categoryId && current->categoryId
                                   && groupAccess(db, user, *current->categoryId) == Access::None;
        if (!same && !unknownToUser) {
            throw HttpError(403, "Only the owner can move a task to another group.");
        }
        // Dropping the entry keeps the stored group and skips the group checks below, which would
        // refuse a group this user cannot see.
        changes.categoryId.reset();
    }
    if (changes.categoryId && *changes.categoryId) {
        std::int64_t groupOwner = checkTargetGroup(db, fields, user, **changes.categoryId);
        // Someone may have write access to another person's group, which checkTargetGroup accepts,
        // but a task stays with groups of its own owner. A 0 is skipped so that the unknown-group
        // message is not joined by a second one.
        if (groupOwner != 0 && groupOwner != current->ownerId) {
            fields.fail("category", "Pick one of the owner's groups.");
        }
    }
    fields.throwIfInvalid();

    Transaction tx(db);
    updateTask(db, *current, changes, call.now);
    tx.commit();
    call.reply(200, *TaskReader(db, user, call.ctx.baseUrl()).one(id));
}

void deleteTaskRoute(Call &call)
{
    auto &db = call.db();
    const std::int64_t id = call.pathId();
    requireWrite(taskAccess(db, call.user(), id));
    Transaction tx(db);
    auto files = deleteTask(db, id);
    tx.commit();
    // Files go only after the commit: if it fails, the rows remain and so do the files they name.
    for (const auto &name : files) {
        call.ctx.files().remove(name);
    }
    call.noContent();
}

} // namespace

void addTaskRoutes(ApiServer &api)
{
    api.get("/api/todos/", listTasks);
    api.post("/api/todos/", createTaskRoute);
    api.get(R"(/api/todos/(\d+)/)", getTask);
    api.patch(R"(/api/todos/(\d+)/)", updateTaskRoute);
    api.del(R"(/api/todos/(\d+)/)", deleteTaskRoute);
}

} // namespace orvel::server
