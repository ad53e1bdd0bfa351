// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_app.h"

#include "core/secrets.h"
#include "handlers/routes.h"

namespace orvel::server {

ServerApp::ServerApp(const ServeOptions &options)
    : m_options(options)
    , m_db((initSecrets(), options.dbPath))
    , m_ctx(m_db, options.settings)
    , m_api(m_ctx)
{
    addAllRoutes(m_api);
}

int ServerApp::bind()
{
    return m_api.bind(m_options.host, m_options.port);
}

void ServerApp::run()
{
    m_api.listen();
}

void ServerApp::stop()
{
    m_api.stop();
}

} // namespace orvel::server
