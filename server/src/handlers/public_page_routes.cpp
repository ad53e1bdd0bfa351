// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/text.h"
#include "handlers/routes.h"
#include "http/api_server.h"
#include "public/public_page.h"
#include "store/group_tree_sql.h"
#include "store/tasks.h"
#include "store/users.h"

namespace orvel::server {
namespace {

// Pages anyone with the link can read name people only by the name they chose to show, never by
// their login name or address.
std::string publicName(const std::string &name)
{
    return name.empty() ? std::string("Someone") : name;
}

// The page and the "gone" answer carry the same headers. The address contains the token, so
// no-referrer keeps it from sites linked on the page, and no-store makes browsers ask again, so a
// withdrawn link does not live on in a cache.
void sendPage(Call &call, int status, std::string html)
{
    call.res.status = status;
    call.res.set_header("Content-Security-Policy", publicPageSecurityPolicy());
    call.res.set_header("X-Content-Type-Options", "nosniff");
    call.res.set_header("Referrer-Policy", "no-referrer");
    call.res.set_header("Cache-Control", "no-store");
    call.res.set_content(std::move(html), "text/html; charset=utf-8");
}

// Reads by position, so the order here must match publicTaskColumns.
PublicTask readPublicTask(const Query &q)
{
    PublicTask t;
    t.title = q.text(0);
    t.notes = q.text(1);
    t.groupName = q.text(2);
    t.priorityLabel = std::string(priorityLabel(static_cast<int>(q.integer(3))));
    t.dueDate = q.optText(4);
    t.dueTime = q.optText(5);
    t.completed = q.flag(6);
    return t;
}

// The left join keeps tasks without a group, whose name becomes "". The text ends in a space
// because callers append their WHERE clause to it.
constexpr const char *publicTaskColumns =
    "SELECT t.title, t.notes, COALESCE(c.name, ''), t.priority, t.due_date, t.due_time, t.completed "
    "FROM todos t LEFT JOIN categories c ON c.id = t.category_id ";

void publicPage(Call &call)
{
    const std::string token = call.req.matches[1].str();
    auto &db = call.db();
    // Runs before the tasks are read, since their completed state decides what is shown and in
    // which order.
    completeOverdueTasks(db, call.now);

    std::int64_t linkId = 0;
    std::optional<std::int64_t> groupId;
    std::optional<std::int64_t> taskId;
    bool showCompleted = true;
    PublicPageModel page;
    {
        Query q = db.query("SELECT l.id, l.category_id, l.todo_id, l.show_completed, u.name "
                           "FROM public_links l JOIN users u ON u.id = l.owner_id WHERE l.token = ?1",
                           token);
        // A token replaced by rotation or deleted with its link ends here, just like one that
        // never existed.
        if (!q.step()) {
            sendPage(call, 404, renderGonePage());
            return;
        }
        linkId = q.integer(0);
        groupId = q.optInteger(1);
        taskId = q.optInteger(2);
        showCompleted = q.flag(3);
        page.ownerName = publicName(q.text(4));
    }

    if (groupId) {
        page.isGroup = true;
        {
            Query q = db.query("SELECT name FROM categories WHERE id = ?1", *groupId);
            page.title = q.step() ? q.text(0) : std::string();
        }
        // Built once and reused. With ?2 true all tasks pass, otherwise only open ones. Open tasks
        // come first; "IS NULL" yields 0 or 1, so dated tasks precede undated ones, and on one day
        // timed tasks precede those without a time.
        static const std::string sql =
            std::string(subtreeCte) + publicTaskColumns
            + "WHERE t.category_id IN (SELECT id FROM subtree) AND (?2 OR t.completed = 0) "
              "ORDER BY t.completed, t.due_date IS NULL, t.due_date, t.due_time IS NULL, t.due_time, t.id";
        Query q = db.query(sql, *groupId, showCompleted);
        while (q.step()) {
            PublicTask task = readPublicTask(q);
            // Only tasks from differently named sub-groups show their group, as the title already
            // gives the name.
            if (task.groupName == page.title) {
                task.groupName.clear();
            }
            page.tasks.push_back(std::move(task));
        }
    } else {
        // Relies on a link without a group having a task. If that task is completed and completed
        // ones are hidden, the page is still sent with 200, but without title or tasks.
        page.isGroup = false;
        Query q = db.query(std::string(publicTaskColumns) + "WHERE t.id = ?1 AND (?2 OR t.completed = 0)", *taskId,
                           showCompleted);
        if (q.step()) {
            PublicTask task = readPublicTask(q);
            page.title = task.title;
            task.groupName.clear();
            page.tasks.push_back(std::move(task));
        }
    }

    // A HEAD request (link previews, checkers) reads no page, so it is not a view.
    if (call.req.method != "HEAD") {
        Transaction tx(db);
        db.query("UPDATE public_links SET view_count = view_count + 1, last_viewed_at = ?2 WHERE id = ?1", linkId,
                 call.now)
            .run();
        tx.commit();
    }
    sendPage(call, 200, renderPublicPage(page));
}

// Opened by someone signed in (the app sends its token), the link hands the share to that account
// as an invitation; opened in a browser it only tells what it is for.
void invitePage(Call &call)
{
    const std::string token = call.req.matches[1].str();
    auto &db = call.db();
    std::string ownerName;
    std::string targetName;
    bool isGroup = false;
    {
        // A share points at a group or a task, and COALESCE takes the name of whichever was
        // joined. An accepted invitation no longer matches, so its link then shows the "gone"
        // page.
        Query q = db.query("SELECT COALESCE(c.name, t.title), s.category_id IS NOT NULL, u.name "
                           "FROM shares s JOIN users u ON u.id = s.owner_id "
                           "LEFT JOIN categories c ON c.id = s.category_id LEFT JOIN todos t ON t.id = s.todo_id "
                           "WHERE s.invite_token = ?1 AND s.status <> 'accepted'",
                           token);
        if (!q.step()) {
            sendPage(call, 404, renderGonePage());
            return;
        }
        targetName = q.text(0);
        isGroup = q.flag(1);
        ownerName = publicName(q.text(2));
    }
    bool claimed = false;
    // A HEAD request must not accept a share on someone's behalf. When nobody is signed in,
    // claimed stays false and the page only describes the invitation.
    if (call.signedIn() && call.req.method != "HEAD") {
        Transaction tx(db);
        claimed = claimInvitation(db, token, call.user());
        tx.commit();
    }
    sendPage(call, 200, renderInvitePage(ownerName, targetName, isGroup, claimed));
}

} // namespace

void addPublicPageRoutes(ApiServer &api)
{
    // The pattern limits tokens to 128 URL-safe characters before a handler runs. Invitations use
    // the Optional guard because invitePage acts on who is signed in, while publicPage never asks.
    api.get(R"(/p/([A-Za-z0-9_-]{1,128}))", publicPage, ApiServer::Guard::Public);
    api.get(R"(/invite/([A-Za-z0-9_-]{1,128}))", invitePage, ApiServer::Guard::Optional);
}

} // namespace orvel::server
