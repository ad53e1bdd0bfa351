// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "handlers/routes.h"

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
}

} // namespace orvel::server
