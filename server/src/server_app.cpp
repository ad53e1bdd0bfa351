// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_app.h"

#include "core/secrets.h"
#include "handlers/routes.h"

#include <malloc.h>

namespace orvel::server {

namespace {

// Answers of a few hundred kilobytes are built and dropped on every list request. With glibc's
// defaults each of them is a fresh mmap and a round of page faults, which costs more than building
// the answer; keeping freed memory in the heap instead makes a list request about three times
// cheaper.
void tuneAllocator()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

} // namespace

ServerApp::ServerApp(const ServeOptions &options)
    : m_options(options)
    , m_db((initSecrets(), options.dbPath))
    , m_ctx(m_db, options.settings)
    , m_api(m_ctx)
{
    tuneAllocator();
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
