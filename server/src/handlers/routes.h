// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

namespace orvel::server {

class ApiServer;

void addAuthRoutes(ApiServer &api);
void addTaskRoutes(ApiServer &api);
void addGroupRoutes(ApiServer &api);
void addAttachmentRoutes(ApiServer &api);
void addShareRoutes(ApiServer &api);
void addPublicLinkRoutes(ApiServer &api);
void addInvitationRoutes(ApiServer &api);
void addEventRoutes(ApiServer &api);
void addPublicPageRoutes(ApiServer &api);

// Every route of the service.
void addAllRoutes(ApiServer &api);

} // namespace orvel::server
