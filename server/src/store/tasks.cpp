// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "store/tasks.h"

#include "core/text.h"
#include "core/time_text.h"
#include "core/time_zones.h"
#include "db/database.h"
#include "store/group_tree_sql.h"

#include <algorithm>
#include <unordered_map>

namespace orvel::server {
namespace {

// Stores tasks with their reminders, finishes the overdue ones, and turns task rows into the JSON
// one account may see. Writes go straight to SQL on the caller's connection; only the overdue
// sweep opens a transaction here. A TaskReader loads the viewer's access maps once, then its list
// methods differ just in their WHERE clause: they share one column list, and `read` builds the
// objects by column position before `addDetails` fills in reminders and attachments. The
// auto_completed flag links the sweep to `updateTask`: the sweep sets it, and a moved deadline
// clears it.
constexpr const char *taskColumns =
    "SELECT t.id, t.owner_id, t.category_id, c.name, c.color, t.title, t.notes, t.priority, t.due_date, "
    "t.due_time, t.completed, t.auto_complete, t.estimated_minutes, u.name, u.username, u.email "
    "FROM todos t JOIN users u ON u.id = t.owner_id LEFT JOIN categories c ON c.id = t.category_id ";

// Open tasks come before completed ones. SQLite sorts 0 before 1, so each IS NULL term puts dated
// tasks before undated ones and, within a day, timed before untimed. Higher priority then wins,
// and the id keeps the order stable.
constexpr const char *taskOrder =
    " ORDER BY t.completed, t.due_date IS NULL, t.due_date, t.due_time IS NULL, t.due_time, t.priority DESC, t.id";

constexpr const char *overdueCondition =
    "auto_complete = 1 AND completed = 0 AND auto_completed = 0 AND due_date IS NOT NULL "
    "AND (due_date < ?1 OR (due_date = ?1 AND due_time IS NOT NULL AND due_time <= ?2))";

// The list given is the whole new set, so an empty one clears the reminders. It opens no
// transaction: a caller that needs the delete and the inserts to hold together must provide one.
void replaceReminders(Connection &conn, std::int64_t taskId, const std::vector<std::int64_t> &instants)
{
    conn.query("DELETE FROM reminders WHERE todo_id = ?1", taskId).run();
    std::vector<std::int64_t> sorted = instants;
    std::sort(sorted.begin(), sorted.end());
    // unique drops only neighbours that are equal, so the sort has to come first: {300, 100, 300}
    // becomes {100, 300}.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (std::int64_t at : sorted) {
        conn.query("INSERT INTO reminders (todo_id, remind_at) VALUES (?1, ?2)", taskId, at).run();
    }
}

// Gives text such as [4,9], which json_each unpacks in SQL, so one bound parameter carries a list
// of any length.
std::string idsAsJson(const boost::json::array &tasks)
{
    boost::json::array ids;
    ids.reserve(tasks.size());
    for (const auto &t : tasks) {
        ids.push_back(t.as_object().at("id"));
    }
    return boost::json::serialize(ids);
}

} // namespace

std::string_view priorityLabel(int priority)
{
    switch (priority) {
    case 1: return "Low";
    case 3: return "High";
    // 2 is the stored default; any value other than 1 or 3 also reads as Medium.
    default: return "Medium";
    }
}

boost::json::object attachmentJson(std::int64_t id, const std::string &name, std::int64_t sizeBytes,
                                   const std::string &contentType, const std::string &baseUrl)
{
    // The url is built from the id, not the name: id 7 gives baseUrl followed by
    // /api/attachments/7/download/.
    return boost::json::object{
        {"id", id},
        {"name", name},
        {"size_bytes", sizeBytes},
        {"size_label", sizeLabel(sizeBytes)},
        {"content_type", contentType},
        {"url", baseUrl + "/api/attachments/" + std::to_string(id) + "/download/"},
    };
}

std::optional<TaskRow> findTask(Connection &conn, std::int64_t id)
{
    Query q = conn.query("SELECT id, owner_id, category_id, title, notes, priority, due_date, due_time, "
                         "estimated_minutes, auto_complete, completed FROM todos WHERE id = ?1",
                         id);
    if (!q.step()) {
        return std::nullopt;
    }
    TaskRow row;
    row.id = q.integer(0);
    row.ownerId = q.integer(1);
    row.categoryId = q.optInteger(2);
    row.title = q.text(3);
    row.notes = q.text(4);
    row.priority = static_cast<int>(q.integer(5));
    row.dueDate = q.optText(6);
    row.dueTime = q.optText(7);
    row.estimatedMinutes = q.optInteger(8);
    row.autoComplete = q.flag(9);
    row.completed = q.flag(10);
    return row;
}

std::int64_t createTask(Connection &conn, std::int64_t ownerId, std::int64_t createdBy, const TaskChanges &changes,
                        std::int64_t now)
{
    // A task can be created already completed; completed_at is then `now`, otherwise NULL.
    bool completed = changes.completed.value_or(false);
    // value_or peels off the outer optional, so "not given" and "cleared" both store NULL here.
    // ?13 fills created_at and updated_at alike.
    conn.query("INSERT INTO todos (owner_id, created_by, category_id, title, notes, priority, due_date, due_time, "
               "estimated_minutes, auto_complete, completed, completed_at, created_at, updated_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?13)",
               ownerId, createdBy, changes.categoryId.value_or(std::nullopt), changes.title.value_or(""),
               changes.notes.value_or(""), changes.priority.value_or(2), changes.dueDate.value_or(std::nullopt),
               changes.dueTime.value_or(std::nullopt), changes.estimatedMinutes.value_or(std::nullopt),
               changes.autoComplete.value_or(false), completed, completed ? std::optional(now) : std::nullopt, now)
        .run();
    // Read before the reminders go in, since their inserts would change the last row id.
    std::int64_t id = conn.lastInsertId();
    if (changes.reminders) {
        replaceReminders(conn, id, *changes.reminders);
    }
    return id;
}

void updateTask(Connection &conn, const TaskRow &current, const TaskChanges &changes, std::int64_t now)
{
    // Every editable column is written back from this merged copy, so `current` should be freshly
    // read: a stale row would undo changes made since.
    TaskRow next = current;
    if (changes.title) {
        next.title = *changes.title;
    }
    if (changes.notes) {
        next.notes = *changes.notes;
    }
    if (changes.categoryId) {
        next.categoryId = *changes.categoryId;
    }
    if (changes.priority) {
        next.priority = *changes.priority;
    }
    if (changes.dueDate) {
        next.dueDate = *changes.dueDate;
    }
    if (changes.dueTime) {
        next.dueTime = *changes.dueTime;
    }
    if (changes.estimatedMinutes) {
        next.estimatedMinutes = *changes.estimatedMinutes;
    }
    if (changes.autoComplete) {
        next.autoComplete = *changes.autoComplete;
    }
    if (changes.completed) {
        next.completed = *changes.completed;
    }
    // Compares values, not whether a field was sent, so resending the same due date does not count
    // as a move.
    const bool deadlineMoved = next.dueDate != current.dueDate || next.dueTime != current.dueTime
                               || next.autoComplete != current.autoComplete;
    const bool completionChanged = next.completed != current.completed;
    // completed_at changes only when the completed state flips: finishing stamps `now`, reopening
    // clears it, and editing a finished task keeps its old time. Reopening alone leaves
    // auto_completed at 1, so the sweep does not finish the task again; a changed date, time or
    // auto_complete resets it to 0.
    conn.query("UPDATE todos SET category_id = ?2, title = ?3, notes = ?4, priority = ?5, due_date = ?6, "
               "due_time = ?7, estimated_minutes = ?8, auto_complete = ?9, completed = ?10, "
               "completed_at = CASE WHEN ?11 THEN (CASE WHEN ?10 THEN ?12 ELSE NULL END) ELSE completed_at END, "
               "auto_completed = CASE WHEN ?13 THEN 0 ELSE auto_completed END, updated_at = ?12 WHERE id = ?1",
               current.id, next.categoryId, next.title, next.notes, next.priority, next.dueDate, next.dueTime,
               next.estimatedMinutes, next.autoComplete, next.completed, completionChanged, now, deadlineMoved)
        .run();
    // No list leaves the reminders alone, while an empty list removes them.
    if (changes.reminders) {
        replaceReminders(conn, current.id, *changes.reminders);
    }
}

std::vector<std::string> deleteTask(Connection &conn, std::int64_t id)
{
    std::vector<std::string> files;
    {
        // The names are collected before the task is deleted, because the caller needs them
        // afterwards to remove the files.
        Query q = conn.query("SELECT storage_name FROM attachments WHERE todo_id = ?1", id);
        while (q.step()) {
            files.push_back(q.text(0));
        }
    }
    conn.query("DELETE FROM todos WHERE id = ?1", id).run();
    return files;
}

void completeOverdueTasks(Connection &conn, std::int64_t now)
{
    // A deadline is the owner's wall time, so "now" is read in each owner's zone.
    std::vector<std::string> zones;
    {
        // Only zones of owners with a candidate task are checked, so the loop below runs once per
        // zone rather than once per task.
        Query q = conn.query("SELECT DISTINCT u.time_zone FROM todos t JOIN users u ON u.id = t.owner_id "
                             "WHERE t.auto_complete = 1 AND t.completed = 0 AND t.auto_completed = 0 "
                             "AND t.due_date IS NOT NULL");
        while (q.step()) {
            zones.push_back(q.text(0));
        }
    }
    static const std::string ownersInZone = " AND owner_id IN (SELECT id FROM users WHERE time_zone = ?3)";
    std::vector<std::pair<std::string, LocalMoment>> due;
    for (const auto &zone : zones) {
        // The same instant can fall on different dates: 23:30 UTC on 4 March is already 5 March in
        // Berlin.
        LocalMoment moment = localMomentIn(now, zone);
        // Reads are the common case: look before taking the write lock.
        Query q = conn.query(std::string("SELECT EXISTS (SELECT 1 FROM todos WHERE ") + overdueCondition
                                 + ownersInZone + ")",
                             moment.date, moment.time, zone);
        if (q.step() && q.flag(0)) {
            due.emplace_back(zone, std::move(moment));
        }
    }
    if (due.empty()) {
        return;
    }
    Transaction tx(conn);
    for (const auto &[zone, moment] : due) {
        // The full condition is tested again here, so a task edited or finished since the look
        // above is judged by its current row. Setting auto_completed makes the deadline fire once.
        conn.query(std::string("UPDATE todos SET completed = 1, auto_completed = 1, completed_at = ?4, updated_at = ?4 "
                               "WHERE ")
                       + overdueCondition + ownersInZone,
                   moment.date, moment.time, zone, now)
            .run();
    }
    tx.commit();
}

// The access maps and exposed sets are read here and not refreshed, so a reader reflects the
// shares as they were when it was built.
TaskReader::TaskReader(Connection &conn, std::int64_t viewer, std::string baseUrl)
    : m_conn(conn)
    , m_storage(boost::json::make_shared_resource<boost::json::monotonic_resource>())
    , m_viewer(viewer)
    , m_baseUrl(std::move(baseUrl))
    , m_groupAccess(sharedGroupAccess(conn, viewer))
    , m_taskAccess(sharedTaskAccess(conn, viewer))
    , m_exposedGroups(exposedGroups(conn, viewer))
    , m_exposedTasks(exposedTasks(conn, viewer))
{
}

boost::json::array TaskReader::all()
{
    // The viewer is the only parameter, bound to ?1. Directly shared tasks count only once the
    // share is accepted, so a pending invitation shows nothing.
    static const std::string sql =
        std::string(grantedGroupsCte) + taskColumns
        + "WHERE t.owner_id = ?1 OR t.category_id IN (SELECT id FROM granted) OR t.id IN (SELECT todo_id FROM shares "
          "WHERE user_id = ?1 AND status = 'accepted' AND todo_id IS NOT NULL)"
        + taskOrder;
    Query q = m_conn.query(sql, m_viewer);
    return read(q);
}

boost::json::array TaskReader::inGroup(std::int64_t groupId)
{
    // Filters by group only, not by viewer: the caller has to have checked that the viewer may see
    // the group.
    static const std::string sql =
        std::string(subtreeCte) + taskColumns + "WHERE t.category_id IN (SELECT id FROM subtree)" + taskOrder;
    Query q = m_conn.query(sql, groupId);
    return read(q);
}

std::optional<boost::json::object> TaskReader::one(std::int64_t taskId)
{
    // Filters by id only. A task the viewer has no grant for still yields an object, with its
    // access set from Access::None, so the caller decides whether to answer with it.
    static const std::string sql = std::string(taskColumns) + "WHERE t.id = ?1";
    Query q = m_conn.query(sql, taskId);
    auto list = read(q);
    if (list.empty()) {
        return std::nullopt;
    }
    // Out of the arena, so the answer outlives the reader.
    return boost::json::object(list.front().as_object(), boost::json::storage_ptr());
}

boost::json::array TaskReader::read(Query &q)
{
    boost::json::array out(m_storage);
    while (q.step()) {
        // The indexes in this loop follow the order of `taskColumns`; a column added in the middle
        // there shifts them all.
        const std::int64_t id = q.integer(0);
        const std::int64_t owner = q.integer(1);
        const auto groupId = q.optInteger(2);
        const bool mine = owner == m_viewer;

        Access access = Access::Owner;
        if (!mine) {
            access = Access::None;
            if (groupId) {
                if (auto it = m_groupAccess.find(*groupId); it != m_groupAccess.end()) {
                    access = it->second;
                }
            }
            if (auto it = m_taskAccess.find(id); it != m_taskAccess.end()) {
                // A task can be reached through its group and through its own share; the stronger
                // grant wins. This relies on the Access values being ordered from weakest to
                // strongest.
                access = std::max(access, it->second);
            }
        }
        // A group of someone else that the viewer cannot see stays hidden, name included.
        const bool groupShown = groupId && (mine || m_groupAccess.count(*groupId) > 0);
        // For the viewer's own task this says whether it or its group is exposed to others;
        // someone else's task is shared by definition, or the viewer would not be reading it.
        const bool shared = mine ? (m_exposedTasks.count(id) > 0 || (groupId && m_exposedGroups.count(*groupId) > 0))
                                 : true;
        const int priority = static_cast<int>(q.integer(7));

        using boost::json::value;
        boost::json::object t(m_storage);
        t.reserve(18);
        t.emplace("id", id);
        t.emplace("title", q.view(5));
        t.emplace("notes", q.view(6));
        // The group's id, name and colour are hidden together, so a task shared on its own does
        // not reveal which group its owner keeps it in.
        t.emplace("category", groupShown ? value(*groupId) : value(nullptr));
        t.emplace("category_name", groupShown ? value(q.view(3), m_storage) : value(nullptr));
        t.emplace("category_color", groupShown ? value(q.view(4), m_storage) : value(nullptr));
        t.emplace("priority", priority);
        t.emplace("priority_label", priorityLabel(priority));
        // Passing m_storage builds the value in the arena at once; on the default storage it would
        // be copied when it joins the object. The text is copied out of the row before the next
        // step.
        t.emplace("due_date", q.isNull(8) ? value(nullptr) : value(q.view(8), m_storage));
        t.emplace("due_time", q.isNull(9) ? value(nullptr) : value(q.view(9), m_storage));
        t.emplace("completed", q.flag(10));
        t.emplace("auto_complete", q.flag(11));
        t.emplace("estimated_minutes", q.isNull(12) ? value(nullptr) : value(q.integer(12)));
        t.emplace("access", accessName(access));
        t.emplace("is_shared", shared);
        t.emplace("owner_name", mine ? value(nullptr) : value(displayName(q.view(13), q.view(14), q.view(15)), m_storage));
        // Both arrays must exist, even if they stay empty, because `addDetails` appends to them
        // through as_array.
        t.emplace("reminders", boost::json::array(m_storage));
        t.emplace("attachments", boost::json::array(m_storage));
        out.push_back(std::move(t));
    }
    addDetails(out);
    return out;
}

void TaskReader::addDetails(boost::json::array &tasks)
{
    if (tasks.empty()) {
        return;
    }
    // Points at the objects inside `tasks`, so the array must not grow or be reordered while the
    // map is in use.
    std::unordered_map<std::int64_t, boost::json::object *> byId;
    for (auto &t : tasks) {
        auto &obj = t.as_object();
        byId[obj.at("id").as_int64()] = &obj;
    }
    const std::string ids = idsAsJson(tasks);
    {
        // One query for the whole list instead of one per task. Only ids from the list can come
        // back, so the lookup with `at` finds its task.
        Query q = m_conn.query("SELECT todo_id, id, remind_at FROM reminders "
                               "WHERE todo_id IN (SELECT value FROM json_each(?1)) ORDER BY todo_id, remind_at, id",
                               ids);
        while (q.step()) {
            auto *task = byId.at(q.integer(0));
            (*task)["reminders"].as_array().push_back(
                boost::json::object({{"id", q.integer(1)}, {"remind_at", isoUtc(q.integer(2))}}, m_storage));
        }
    }
    {
        Query q = m_conn.query("SELECT todo_id, id, name, size_bytes, content_type FROM attachments "
                               "WHERE todo_id IN (SELECT value FROM json_each(?1)) ORDER BY todo_id, id",
                               ids);
        while (q.step()) {
            // attachmentJson builds on the default storage, so push_back copies its object into
            // the arena array.
            auto *task = byId.at(q.integer(0));
            (*task)["attachments"].as_array().push_back(
                attachmentJson(q.integer(1), q.text(2), q.integer(3), q.text(4), m_baseUrl));
        }
    }
}

} // namespace orvel::server
