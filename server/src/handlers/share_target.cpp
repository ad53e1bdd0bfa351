// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "handlers/share_target.h"

#include "http/call.h"
#include "http/http_error.h"
#include "http/json_fields.h"
#include "store/access.h"

namespace orvel::server {

// Works out what a sharing request is about and whether the caller may act on it. A target from
// the query or body still has to pass requireTargetOwner, while pathRowFor finds and checks a row
// in one step. Query mistakes throw at once; body mistakes are recorded for the caller to throw.
ShareTarget targetFromQuery(Call &call)
{
    if (auto group = call.idParam("category")) {
        return {ShareTarget::Kind::Group, *group};
    }
    if (auto task = call.idParam("todo")) {
        return {ShareTarget::Kind::Task, *task};
    }
    throw HttpError(400, "Name a group with ?category= or a task with ?todo=.");
}

std::optional<ShareTarget> targetFromBody(JsonFields &fields)
{
    auto group = fields.integer("category");
    if (!fields.failed("category") && group) {
        return ShareTarget{ShareTarget::Kind::Group, *group};
    }
    auto task = fields.integer("todo");
    if (!fields.failed("todo") && task) {
        return ShareTarget{ShareTarget::Kind::Task, *task};
    }
    if (!fields.failed("category") && !fields.failed("todo")) {
        fields.fail("category", "Name a group (\"category\") or a task (\"todo\").");
    }
    return std::nullopt;
}

void requireTargetOwner(Call &call, const ShareTarget &target)
{
    Access access = target.kind == ShareTarget::Kind::Group ? groupAccess(call.db(), call.user(), target.id)
                                                            : taskAccess(call.db(), call.user(), target.id);
    requireOwner(access);
}

std::int64_t pathRowFor(Call &call, std::string_view sql)
{
    const std::int64_t id = call.pathId();
    Query q = call.db().query(sql, id, call.user());
    if (!q.step()) {
        throw HttpError::notFound();
    }
    return id;
}

} // namespace orvel::server
