// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/text.h"
#include "handlers/routes.h"
#include "http/api_server.h"
#include "http/json_fields.h"
#include "store/access.h"
#include "store/groups.h"
#include "store/tasks.h"

namespace orvel::server {
namespace {

// Lists the groups a user can see and creates new ones, under paths that call them categories.
// Creation checks name, colour and parent separately, so one answer can report errors in all
// three. Nothing is written until throwIfInvalid has passed.
constexpr const char *defaultColor = "#14b8a6";

void listGroups(Call &call)
{
    auto &db = call.db();
    // Overdue tasks are settled first, so the list is built from up-to-date task states.
    completeOverdueTasks(db, call.now);
    call.reply(200, groupList(db, call.user()));
}

void createGroupRoute(Call &call)
{
    auto body = call.jsonBody();
    JsonFields fields(body);
    auto &db = call.db();
    NewGroup group;

    auto name = fields.text("name");
    if (!fields.failed("name")) {
        group.name = trim(cleanLine(name.value_or("")));
        if (group.name.empty()) {
            fields.fail("name", "Give the group a name.");
        } else if (codePoints(group.name) > 100) {
            fields.fail("name", "Keep the name under 100 characters.");
        }
    }
    auto color = fields.text("color");
    if (!fields.failed("color")) {
        // A missing or empty colour gets the default; only a colour that was given but cannot be
        // read is an error.
        if (!color || color->empty()) {
            group.color = defaultColor;
        } else if (auto normalized = normalizeColor(*color)) {
            group.color = *normalized;
        } else {
            fields.fail("color", "Use a colour written as # and six hex digits, such as #14b8a6.");
        }
    }
    auto parent = fields.integer("parent");
    if (!fields.failed("parent") && parent) {
        // Sub-groups go under the user's own groups only, so a tree never spans two owners.
        if (groupAccess(db, call.user(), *parent) != Access::Owner) {
            // A group of someone else and one that does not exist get the same words, so the
            // answer does not reveal which ids are in use.
            fields.fail("parent", "Unknown group.");
        } else {
            group.parentId = parent;
        }
    }
    fields.throwIfInvalid();

    Transaction tx(db);
    std::int64_t id = createGroup(db, call.user(), group, call.now);
    tx.commit();
    call.reply(201, *groupJson(db, call.user(), id));
}

} // namespace

void addGroupRoutes(ApiServer &api)
{
    api.get("/api/categories/", listGroups);
    api.post("/api/categories/", createGroupRoute);
}

} // namespace orvel::server
