// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/secrets.h"
#include "handlers/routes.h"
#include "handlers/share_target.h"
#include "http/api_server.h"
#include "http/json_fields.h"

namespace orvel::server {
namespace {

// A link the user owns; links of others are not found.
std::int64_t ownedLink(Call &call)
{
    // The handlers that change a link call this before anything else; their statements then use
    // the id alone and rely on the ownership proven here.
    return pathRowFor(call, "SELECT 1 FROM public_links WHERE id = ?1 AND owner_id = ?2");
}

void listLinks(Call &call)
{
    ShareTarget target = targetFromQuery(call);
    requireTargetOwner(call, target);
    call.reply(200, linkList(call.db(), target, call.ctx.baseUrl()));
}

void publish(Call &call)
{
    auto body = call.jsonBody();
    JsonFields fields(body);
    auto target = targetFromBody(fields);
    // Has to come before target is dereferenced, since a body without a usable target leaves it
    // empty.
    fields.throwIfInvalid();
    requireTargetOwner(call, *target);
    auto &db = call.db();
    Transaction tx(db);
    // One link per task or group: publishing again hands back the link that exists.
    auto existing = findLinkFor(db, *target);
    std::int64_t id = existing ? *existing : createLink(db, call.user(), *target, call.now);
    tx.commit();
    // The status tells the client which case it was: 200 for a link that existed, 201 for a new
    // one.
    call.reply(existing ? 200 : 201, *linkJson(db, id, call.ctx.baseUrl()));
}

void updateLink(Call &call)
{
    const std::int64_t id = ownedLink(call);
    auto body = call.jsonBody();
    JsonFields fields(body);
    auto show = fields.flag("show_completed");
    // Leaving the key out is allowed and returns the link unchanged; sending it without a usable
    // true or false is an error.
    if (!fields.failed("show_completed") && fields.has("show_completed") && !show) {
        fields.fail("show_completed", "Must be true or false.");
    }
    fields.throwIfInvalid();
    auto &db = call.db();
    if (show) {
        Transaction tx(db);
        db.query("UPDATE public_links SET show_completed = ?2 WHERE id = ?1", id, *show).run();
        tx.commit();
    }
    call.reply(200, *linkJson(db, id, call.ctx.baseUrl()));
}

void rotate(Call &call)
{
    const std::int64_t id = ownedLink(call);
    auto &db = call.db();
    Transaction tx(db);
    // Replaces the token in the same row: the old address stops working at once, while the link
    // keeps its id, settings and view count. The token must fit the pattern of the public page
    // route.
    db.query("UPDATE public_links SET token = ?2 WHERE id = ?1", id, randomToken(24)).run();
    tx.commit();
    call.reply(200, *linkJson(db, id, call.ctx.baseUrl()));
}

void unpublish(Call &call)
{
    const std::int64_t id = ownedLink(call);
    auto &db = call.db();
    Transaction tx(db);
    // Removes the row, so publishing again later creates a new link.
    db.query("DELETE FROM public_links WHERE id = ?1", id).run();
    tx.commit();
    call.noContent();
}

} // namespace

void addPublicLinkRoutes(ApiServer &api)
{
    api.get("/api/public-links/", listLinks);
    api.post("/api/public-links/", publish);
    api.patch(R"(/api/public-links/(\d+)/)", updateLink);
    api.post(R"(/api/public-links/(\d+)/rotate/)", rotate);
    api.del(R"(/api/public-links/(\d+)/)", unpublish);
}

} // namespace orvel::server
