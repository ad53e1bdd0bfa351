// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "store/access.h"

#include "db/database.h"
#include "http/http_error.h"

#include <algorithm>

namespace orvel::server {
namespace {

// Works out what an account may do with a group or task, from ownership and accepted shares. The
// lookups ending in Access answer for everything shared with a user or for one item, and the
// require functions turn an Access into an HTTP refusal. The SQL ranks a write share as 2 and any
// other as 1, the numeric values of Access::Write and Access::Read, so results are cast directly
// and MAX picks the widest. The exposed queries look the other way, from an owner to what others
// can reach.
constexpr const char *grantedGroupsSql = R"sql(
WITH RECURSIVE granted(id, level) AS (
    SELECT category_id, CASE access WHEN 'write' THEN 2 ELSE 1 END
      FROM shares WHERE user_id = ?1 AND status = 'accepted' AND category_id IS NOT NULL
    UNION ALL
    SELECT c.id, g.level FROM categories c JOIN granted g ON c.parent_id = g.id
)
SELECT g.id, MAX(g.level) FROM granted g JOIN categories c ON c.id = g.id
 WHERE c.owner_id <> ?1 GROUP BY g.id
)sql";

} // namespace

std::string_view accessName(Access access)
{
    switch (access) {
    case Access::Owner: return "owner";
    case Access::Write: return "write";
    case Access::Read: return "read";
    // Falls through to the final return, which also covers a value outside the enum.
    case Access::None: break;
    }
    return "none";
}

// Walks down from each accepted share. With group 5 shared to read and its sub-group 7 to write,
// the recursion yields (5,1), (7,2) and (7,1), and MAX leaves 5 Read and 7 Write. Groups the user
// owns are filtered out.
AccessMap sharedGroupAccess(Connection &conn, std::int64_t userId)
{
    AccessMap out;
    Query q = conn.query(grantedGroupsSql, userId);
    while (q.step()) {
        out[q.integer(0)] = static_cast<Access>(q.integer(1));
    }
    return out;
}

// Holds direct task shares only; a task reached through a shared group is not in this map.
AccessMap sharedTaskAccess(Connection &conn, std::int64_t userId)
{
    AccessMap out;
    Query q = conn.query("SELECT todo_id, MAX(CASE access WHEN 'write' THEN 2 ELSE 1 END) FROM shares "
                         "WHERE user_id = ?1 AND status = 'accepted' AND todo_id IS NOT NULL GROUP BY todo_id",
                         userId);
    while (q.step()) {
        out[q.integer(0)] = static_cast<Access>(q.integer(1));
    }
    return out;
}

// Climbs from the group to its ancestors, since a share on any of them covers it.
Access groupAccess(Connection &conn, std::int64_t userId, std::int64_t groupId)
{
    Query owner = conn.query("SELECT owner_id FROM categories WHERE id = ?1", groupId);
    if (!owner.step()) {
        return Access::None;
    }
    if (owner.integer(0) == userId) {
        return Access::Owner;
    }
    Query q = conn.query(R"sql(
WITH RECURSIVE up(id, parent_id) AS (
    SELECT id, parent_id FROM categories WHERE id = ?1
    UNION ALL
    SELECT c.id, c.parent_id FROM categories c JOIN up ON c.id = up.parent_id
)
SELECT MAX(CASE s.access WHEN 'write' THEN 2 ELSE 1 END)
  FROM shares s JOIN up ON s.category_id = up.id
 WHERE s.user_id = ?2 AND s.status = 'accepted'
)sql",
                         groupId, userId);
    // MAX without GROUP BY gives one row even when no share matches, so the NULL test is what
    // detects "no access".
    if (!q.step() || q.isNull(0)) {
        return Access::None;
    }
    return static_cast<Access>(q.integer(0));
}

Access taskAccess(Connection &conn, std::int64_t userId, std::int64_t taskId)
{
    std::int64_t ownerId = 0;
    std::optional<std::int64_t> groupId;
    {
        // The block ends this query before groupAccess starts its own on the same connection.
        Query q = conn.query("SELECT owner_id, category_id FROM todos WHERE id = ?1", taskId);
        if (!q.step()) {
            return Access::None;
        }
        ownerId = q.integer(0);
        groupId = q.optInteger(1);
    }
    if (ownerId == userId) {
        return Access::Owner;
    }
    Access best = groupId ? groupAccess(conn, userId, *groupId) : Access::None;
    Query direct = conn.query("SELECT MAX(CASE access WHEN 'write' THEN 2 ELSE 1 END) FROM shares "
                              "WHERE todo_id = ?1 AND user_id = ?2 AND status = 'accepted'",
                              taskId, userId);
    if (direct.step() && !direct.isNull(0)) {
        // The enum values rise with the rights, so a Read through the group and a direct Write
        // give Write.
        best = std::max(best, static_cast<Access>(direct.integer(0)));
    }
    return best;
}

// Share status is not tested, so a pending invitation counts too. UNION drops duplicates, so a
// group both shared and linked is expanded once.
IdSet exposedGroups(Connection &conn, std::int64_t ownerId)
{
    IdSet out;
    Query q = conn.query(R"sql(
WITH RECURSIVE exposed(id) AS (
    SELECT category_id FROM shares WHERE owner_id = ?1 AND category_id IS NOT NULL
    UNION
    SELECT category_id FROM public_links WHERE owner_id = ?1 AND category_id IS NOT NULL
    UNION
    SELECT c.id FROM categories c JOIN exposed e ON c.parent_id = e.id
)
SELECT id FROM exposed
)sql",
                         ownerId);
    while (q.step()) {
        out.insert(q.integer(0));
    }
    return out;
}

// Tasks that are visible only through their group are not included.
IdSet exposedTasks(Connection &conn, std::int64_t ownerId)
{
    IdSet out;
    Query q = conn.query("SELECT todo_id FROM shares WHERE owner_id = ?1 AND todo_id IS NOT NULL "
                         "UNION SELECT todo_id FROM public_links WHERE owner_id = ?1 AND todo_id IS NOT NULL",
                         ownerId);
    while (q.step()) {
        out.insert(q.integer(0));
    }
    return out;
}

void requireVisible(Access access)
{
    if (access == Access::None) {
        throw HttpError::notFound();
    }
}

void requireWrite(Access access)
{
    // Tested first so that None gives a 404, not a 403 that would confirm the item exists.
    requireVisible(access);
    if (access == Access::Read) {
        throw HttpError::readOnly();
    }
}

void requireOwner(Access access)
{
    requireVisible(access);
    if (access != Access::Owner) {
        throw HttpError::ownerOnly();
    }
}

} // namespace orvel::server
