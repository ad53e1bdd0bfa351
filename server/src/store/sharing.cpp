// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "store/sharing.h"

#include "core/secrets.h"
#include "core/text.h"
#include "core/time_text.h"
#include "db/database.h"
#include "store/users.h"

namespace orvel::server {
namespace {

// Creates and reads shares and public links for a group or a task. ShareTarget supplies the column
// name that is spliced into the SQL, while ids and other values are bound as parameters. A share
// row is stored as "invited" when an account has the address and "waiting" when none does, and
// becomes visible as accepted only once its status says so. The read helpers take columns by
// position, so a change to a column list must be matched in its reader.
constexpr const char *shareColumns =
    "SELECT s.id, s.email, s.access, s.status, u.name, u.username, u.email, s.invite_token, s.last_seen_at "
    "FROM shares s LEFT JOIN users u ON u.id = s.user_id ";

// Until the person accepts, the owner sees the same share whether or not an account has the
// address: "waiting", no name, and the invitation link. Otherwise the sharing form would tell
// anyone which addresses are registered, and under which real names.
boost::json::object readShare(const Query &q, const std::string &baseUrl)
{
    // Both "invited" and "waiting" take the not-accepted path, which is what makes them look alike
    // to the owner.
    const bool accepted = q.text(3) == "accepted";
    boost::json::object s;
    s["id"] = q.integer(0);
    s["email"] = q.text(1);
    s["access"] = q.text(2);
    s["status"] = accepted ? "accepted" : "waiting";
    // Column 6 is the account's email, NULL when the left join found no user.
    s["person"] = !accepted || q.isNull(6) ? boost::json::value(nullptr)
                                           : boost::json::value(displayName(q.text(4), q.text(5), q.text(6)));
    // Once the share is accepted the link is withheld, even if the row still holds its token.
    s["invite_url"] = !accepted && !q.isNull(7) ? boost::json::value(baseUrl + "/invite/" + q.text(7))
                                                : boost::json::value(nullptr);
    s["last_seen_at"] = q.isNull(8) ? boost::json::value(nullptr) : boost::json::value(isoUtc(q.integer(8)));
    return s;
}

// Positions 0 to 4 are read by readLink in this order.
constexpr const char *linkColumns =
    "SELECT id, token, show_completed, view_count, last_viewed_at FROM public_links ";

boost::json::object readLink(const Query &q, const std::string &baseUrl)
{
    boost::json::object l;
    l["id"] = q.integer(0);
    l["url"] = baseUrl + "/p/" + q.text(1);
    // No state column is read: a link counts as active as long as its row exists.
    l["is_active"] = true;
    l["show_completed"] = q.flag(2);
    l["view_count"] = q.integer(3);
    l["last_viewed_at"] = q.isNull(4) ? boost::json::value(nullptr) : boost::json::value(isoUtc(q.integer(4)));
    return l;
}

} // namespace

// Lists shares in every state, in id order. Only shares set on the target itself appear, not those
// inherited from a parent group.
boost::json::array shareList(Connection &conn, const ShareTarget &target, const std::string &baseUrl)
{
    boost::json::array out;
    Query q = conn.query(std::string(shareColumns) + "WHERE s." + target.column() + " = ?1 ORDER BY s.id", target.id);
    while (q.step()) {
        out.push_back(readShare(q, baseUrl));
    }
    return out;
}

std::optional<boost::json::object> shareJson(Connection &conn, std::int64_t shareId, const std::string &baseUrl)
{
    Query q = conn.query(std::string(shareColumns) + "WHERE s.id = ?1", shareId);
    if (!q.step()) {
        return std::nullopt;
    }
    return readShare(q, baseUrl);
}

// Looks for a share of this exact target, whatever its status. The same address on a parent group
// or another task does not match.
std::optional<std::int64_t> findShareFor(Connection &conn, const ShareTarget &target, std::string_view email)
{
    Query q = conn.query(std::string("SELECT id FROM shares WHERE ") + target.column() + " = ?1 AND email = ?2",
                         target.id, email);
    if (!q.step()) {
        return std::nullopt;
    }
    return q.integer(0);
}

// Links the share to an account when one has the address. A known address gives user_id set and
// status "invited"; an unknown one gives user_id NULL and status "waiting".
std::int64_t createShare(Connection &conn, std::int64_t ownerId, const ShareTarget &target, const std::string &email,
                         const std::string &access, std::int64_t now)
{
    auto person = findUserByEmail(conn, email);
    // Exactly one of these is filled and the other is stored as NULL. invitationList depends on
    // this to tell a group from a task.
    std::optional<std::int64_t> groupId;
    std::optional<std::int64_t> taskId;
    (target.kind == ShareTarget::Kind::Group ? groupId : taskId) = target.id;
    // Every share gets a link: it is how an address without an account is claimed, and giving
    // one to every share keeps the answer the same either way.
    std::optional<std::string> inviteToken = randomToken(24);
    conn.query("INSERT INTO shares (owner_id, category_id, todo_id, email, user_id, access, status, invite_token, "
               "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
               ownerId, groupId, taskId, email, person ? std::optional(person->id) : std::nullopt, access,
               person ? "invited" : "waiting", inviteToken, now)
        .run();
    return conn.lastInsertId();
}

// Lists what the user has yet to accept, oldest first. Rows still "waiting" carry no user_id when
// created, so they do not match here.
boost::json::array invitationList(Connection &conn, std::int64_t userId)
{
    boost::json::array out;
    // Only one of the two left joins can find a row, so COALESCE picks the group's name or the
    // task's title. A NULL category_id then marks the entry as a task.
    Query q = conn.query(R"sql(
SELECT s.id, s.category_id, COALESCE(c.name, t.title), s.access, o.name, o.username, o.email
  FROM shares s
  JOIN users o ON o.id = s.owner_id
  LEFT JOIN categories c ON c.id = s.category_id
  LEFT JOIN todos t ON t.id = s.todo_id
 WHERE s.user_id = ?1 AND s.status = 'invited'
 ORDER BY s.created_at, s.id
)sql",
                         userId);
    while (q.step()) {
        out.push_back(boost::json::object{
            {"id", q.integer(0)},
            {"target_kind", q.isNull(1) ? "task" : "list"},
            {"target_name", q.text(2)},
            {"access", q.text(3)},
            {"from_name", displayName(q.text(4), q.text(5), q.text(6))},
            {"from_email", q.text(6)},
        });
    }
    return out;
}

// Updates last_seen_at at most about once a minute per share, so that frequent calls mostly cost
// one read. With now = 1000 the limit is 940: a share seen at 950 is left alone, one seen at 930
// or not yet seen is set to 1000.
void markSharesSeen(Connection &conn, std::int64_t userId, std::int64_t now)
{
    // Used by both the check and the update, so they agree on which rows are stale. Both must bind
    // ?1 and ?2 to the same values.
    constexpr const char *stale = "user_id = ?1 AND status = 'accepted' AND (last_seen_at IS NULL OR last_seen_at < ?2)";
    {
        // The block finishes this read before the transaction begins.
        Query q = conn.query(std::string("SELECT EXISTS (SELECT 1 FROM shares WHERE ") + stale + ")", userId, now - 60);
        if (!q.step() || !q.flag(0)) {
            // Nothing is stale, so no write transaction is opened.
            return;
        }
    }
    Transaction tx(conn);
    // Shares seen within the last minute keep their time even when another share of the same user
    // is updated.
    conn.query(std::string("UPDATE shares SET last_seen_at = ?3 WHERE ") + stale, userId, now - 60, now).run();
    tx.commit();
}

boost::json::array linkList(Connection &conn, const ShareTarget &target, const std::string &baseUrl)
{
    boost::json::array out;
    Query q = conn.query(std::string(linkColumns) + "WHERE " + target.column() + " = ?1", target.id);
    while (q.step()) {
        out.push_back(readLink(q, baseUrl));
    }
    return out;
}

// Gives nullopt when the link's row is gone.
std::optional<boost::json::object> linkJson(Connection &conn, std::int64_t linkId, const std::string &baseUrl)
{
    Query q = conn.query(std::string(linkColumns) + "WHERE id = ?1", linkId);
    if (!q.step()) {
        return std::nullopt;
    }
    return readLink(q, baseUrl);
}

// Lets a caller find a link already on this target; a link on a parent group is not reported.
std::optional<std::int64_t> findLinkFor(Connection &conn, const ShareTarget &target)
{
    Query q = conn.query(std::string("SELECT id FROM public_links WHERE ") + target.column() + " = ?1", target.id);
    if (!q.step()) {
        return std::nullopt;
    }
    return q.integer(0);
}

// As with shares, one of the two ids is set and the other stored as NULL. The random token becomes
// the last part of the public address built by readLink.
std::int64_t createLink(Connection &conn, std::int64_t ownerId, const ShareTarget &target, std::int64_t now)
{
    std::optional<std::int64_t> groupId;
    std::optional<std::int64_t> taskId;
    (target.kind == ShareTarget::Kind::Group ? groupId : taskId) = target.id;
    conn.query("INSERT INTO public_links (owner_id, category_id, todo_id, token, created_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5)",
               ownerId, groupId, taskId, randomToken(24), now)
        .run();
    return conn.lastInsertId();
}

} // namespace orvel::server
