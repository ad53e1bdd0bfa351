// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "handlers/routes.h"

#include "http/api_server.h"

namespace orvel::server {

void addAllRoutes(ApiServer &api)
{
    addAuthRoutes(api);
    addTaskRoutes(api);
    addGroupRoutes(api);
    addAttachmentRoutes(api);
    addShareRoutes(api);
    addPublicLinkRoutes(api);
    addInvitationRoutes(api);
    addEventRoutes(api);
    addPublicPageRoutes(api);
    // The lists a client polls: it may ask for them again "only if changed".
    api.versionAnswers({"/api/todos/", "/api/categories/", "/api/invitations/", "/api/calendar-events/"});
}

} // namespace orvel::server
