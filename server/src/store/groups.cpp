// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "store/groups.h"

#include "core/text.h"
#include "db/database.h"
#include "store/access.h"
#include "store/group_tree_sql.h"

namespace orvel::server {
namespace {

// Turns groups into JSON as one viewer sees them, and inserts new ones. The full list and the
// single lookup run the same query, with ?2 NULL for all groups or set to one id, so both follow
// the same visibility rules. The query relies on the "granted" expression being put in front of
// it. Own groups sort first because owner_id <> ?1 is 0 for them and 1 for the rest.
constexpr const char *groupQuery = R"sql(
SELECT c.id, c.owner_id, c.parent_id, p.name, c.name, c.color, u.name, u.username, u.email,
       (SELECT COUNT(*) FROM todos t WHERE t.category_id = c.id AND t.completed = 0),
       (SELECT COUNT(*) FROM shares s WHERE s.category_id = c.id)
  FROM categories c
  JOIN users u ON u.id = c.owner_id
  LEFT JOIN categories p ON p.id = c.parent_id
 WHERE (c.owner_id = ?1 OR c.id IN (SELECT id FROM granted)) AND (?2 IS NULL OR c.id = ?2)
 ORDER BY c.owner_id <> ?1, c.name COLLATE NOCASE, c.id
)sql";

boost::json::array readGroups(Connection &conn, std::int64_t viewer, std::optional<std::int64_t> only)
{
    // Access levels and exposure are loaded once for the viewer, then looked up for each row; the
    // query itself only decides which groups appear.
    AccessMap shared = sharedGroupAccess(conn, viewer);
    IdSet exposed = exposedGroups(conn, viewer);
    boost::json::array out;
    static const std::string sql = std::string(grantedGroupsCte) + groupQuery;
    Query q = conn.query(sql, viewer, only);
    while (q.step()) {
        const std::int64_t id = q.integer(0);
        const bool mine = q.integer(1) == viewer;
        auto parent = q.optInteger(2);
        // The parent of a shared group is only named when the viewer can see it too.
        const bool parentShown = parent && (mine || shared.count(*parent) > 0);
        Access access = Access::Owner;
        if (!mine) {
            auto it = shared.find(id);
            // A shared group missing from the map gets the narrowest level.
            access = it == shared.end() ? Access::Read : it->second;
        }
        boost::json::object g;
        g["id"] = id;
        g["name"] = q.text(4);
        g["color"] = q.text(5);
        g["todo_count"] = q.integer(9);
        g["parent"] = parentShown ? boost::json::value(*parent) : nullptr;
        g["parent_name"] = parentShown ? boost::json::value(q.text(3)) : nullptr;
        g["access"] = accessName(access);
        // Exposure also comes from parent groups and public links, while share_count counts only
        // shares on the group itself. An own sub-group of a shared group can thus show is_shared
        // true with share_count 0.
        g["is_shared"] = mine ? exposed.count(id) > 0 : true;
        // Who else a group is shared with is the owner's business.
        g["share_count"] = mine ? q.integer(10) : 0;
        g["owner_name"] = mine ? boost::json::value(nullptr)
                               : boost::json::value(displayName(q.text(6), q.text(7), q.text(8)));
        out.push_back(std::move(g));
    }
    return out;
}

} // namespace

// Lower-casing gives each colour a single spelling, whatever case was typed.
std::optional<std::string> normalizeColor(std::string_view text)
{
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    for (char c : text.substr(1)) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) {
            return std::nullopt;
        }
    }
    return toLower(text);
}

// Stores the values as given; an empty parentId makes a top-level group. The id is read from the
// same connection right after the insert, before another insert can replace it.
std::int64_t createGroup(Connection &conn, std::int64_t ownerId, const NewGroup &group, std::int64_t now)
{
    conn.query("INSERT INTO categories (owner_id, parent_id, name, color, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
               ownerId, group.parentId, group.name, group.color, now)
        .run();
    return conn.lastInsertId();
}

boost::json::array groupList(Connection &conn, std::int64_t viewer)
{
    return readGroups(conn, viewer, std::nullopt);
}

// Returns nullopt both for a group that does not exist and for one the viewer cannot see, so
// callers cannot tell these apart.
std::optional<boost::json::object> groupJson(Connection &conn, std::int64_t viewer, std::int64_t id)
{
    auto list = readGroups(conn, viewer, id);
    if (list.empty()) {
        return std::nullopt;
    }
    return std::move(list.front().as_object());
}

} // namespace orvel::server
