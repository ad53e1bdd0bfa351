// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/text.h"
#include "handlers/routes.h"
#include "handlers/share_target.h"
#include "http/api_server.h"
#include "http/json_fields.h"
#include "store/access.h"
#include "store/users.h"

namespace orvel::server {
namespace {

// Lets an owner share a group or task by e-mail address, and lets the invited account answer.
// Changes to existing rows first resolve the path id through ownedShare or pendingInvitation,
// which tie the row to the signed-in account; the updates and deletes then use the id alone.
// Handlers that take a body collect field errors in JsonFields and call throwIfInvalid before they
// touch the database. Creating and updating share readAccess, which records a message whenever it
// returns nothing, so the value can be dereferenced after that call.
std::optional<std::string> readAccess(JsonFields &fields, bool required)
{
    auto access = fields.text("access");
    if (fields.failed("access")) {
        return std::nullopt;
    }
    if (!access) {
        if (required) {
            fields.fail("access", "Access must be \"read\" or \"write\".");
        }
        return required ? std::nullopt : std::optional<std::string>("read");
    }
    if (*access != "read" && *access != "write") {
        fields.fail("access", "Access must be \"read\" or \"write\".");
        return std::nullopt;
    }
    return access;
}

// A share the user owns; shares of others are not found.
std::int64_t ownedShare(Call &call)
{
    return pathRowFor(call, "SELECT 1 FROM shares WHERE id = ?1 AND owner_id = ?2");
}

void listShares(Call &call)
{
    ShareTarget target = targetFromQuery(call);
    requireTargetOwner(call, target);
    call.reply(200, shareList(call.db(), target, call.ctx.baseUrl()));
}

void createShareRoute(Call &call)
{
    auto body = call.jsonBody();
    JsonFields fields(body);
    auto &db = call.db();

    // A missing address becomes an empty string and goes through the same check as a typed one. A
    // value that is not text has already recorded its own failure, so the checks below are
    // skipped.
    std::string email = trim(fields.text("email").value_or(""));
    if (!fields.failed("email")) {
        if (auto problem = emailProblem(email)) {
            // Both sides are lowered, so a different spelling of the caller's own address is
            // caught too.
            fields.fail("email", *problem);
        } else if (auto me = findUser(db, call.user()); me && toLower(me->email) == toLower(email)) {
            fields.fail("email", "That is your own address.");
        }
    }
    auto access = readAccess(fields, false);
    auto target = targetFromBody(fields);
    // Every field is read before this, so one answer can list all the mistakes. Past this line
    // target and access both hold values.
    fields.throwIfInvalid();
    requireTargetOwner(call, *target);

    Transaction tx(db);
    int status = 201;
    std::int64_t id = 0;
    // The lookup sits in the same transaction as the write that depends on it.
    if (auto existing = findShareFor(db, *target, email)) {
        // Inviting someone again changes their access instead of inviting twice.
        db.query("UPDATE shares SET access = ?2 WHERE id = ?1", *existing, *access).run();
        id = *existing;
        status = 200;
    } else {
        id = createShare(db, call.user(), *target, email, *access, call.now);
    }
    tx.commit();
    call.reply(status, *shareJson(db, id, call.ctx.baseUrl()));
}

void updateShareRoute(Call &call)
{
    const std::int64_t id = ownedShare(call);
    auto body = call.jsonBody();
    JsonFields fields(body);
    auto access = readAccess(fields, true);
    fields.throwIfInvalid();
    auto &db = call.db();
    Transaction tx(db);
    db.query("UPDATE shares SET access = ?2 WHERE id = ?1", id, *access).run();
    tx.commit();
    call.reply(200, *shareJson(db, id, call.ctx.baseUrl()));
}

// Withdrawing a share and declining an invitation both end it the same way.
void removeShare(Call &call, std::int64_t id)
{
    // The delete checks no account, so callers must pass an id from ownedShare or
    // pendingInvitation.
    auto &db = call.db();
    Transaction tx(db);
    db.query("DELETE FROM shares WHERE id = ?1", id).run();
    tx.commit();
    call.noContent();
}

void deleteShareRoute(Call &call)
{
    removeShare(call, ownedShare(call));
}

void listInvitations(Call &call)
{
    call.reply(200, invitationList(call.db(), call.user()));
}

// An invitation is a share addressed to the user that waits for an answer.
std::int64_t pendingInvitation(Call &call)
{
    // Accepting changes the status, so a second accept or a late decline finds no row and gets
    // 404.
    return pathRowFor(call, "SELECT 1 FROM shares WHERE id = ?1 AND user_id = ?2 AND status = 'invited'");
}

void acceptInvitation(Call &call)
{
    const std::int64_t id = pendingInvitation(call);
    auto &db = call.db();
    Transaction tx(db);
    // Clearing the token together with the status means no lookup by that token can match this row
    // again.
    db.query("UPDATE shares SET status = 'accepted', last_seen_at = ?2, invite_token = NULL WHERE id = ?1", id,
             call.now)
        .run();
    tx.commit();
    call.noContent();
}

void declineInvitation(Call &call)
{
    removeShare(call, pendingInvitation(call));
}

} // namespace

void addShareRoutes(ApiServer &api)
{
    api.get("/api/shares/", listShares);
    api.post("/api/shares/", createShareRoute);
    api.patch(R"(/api/shares/(\d+)/)", updateShareRoute);
    api.del(R"(/api/shares/(\d+)/)", deleteShareRoute);
}

void addInvitationRoutes(ApiServer &api)
{
    api.get("/api/invitations/", listInvitations);
    api.post(R"(/api/invitations/(\d+)/accept/)", acceptInvitation);
    api.post(R"(/api/invitations/(\d+)/decline/)", declineInvitation);
}

} // namespace orvel::server
