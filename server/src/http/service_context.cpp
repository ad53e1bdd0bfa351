// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "http/service_context.h"

namespace orvel::server {

// Builds the shared state from m_settings, which must be declared before the members that read it,
// because the settings parameter is already moved from by then.
ServiceContext::ServiceContext(Database &db, ServiceSettings settings)
    : m_db(db)
    , m_settings(std::move(settings))
    , m_tokens(m_settings.tokens)
    , m_limiter(30, std::chrono::minutes(1))
    , m_logins(m_settings.logins)
    , m_signups(m_settings.signupsPerHour, std::chrono::hours(1))
    , m_files(m_settings.dataDir / "attachments")
    , m_baseUrl(m_settings.publicUrl)
{
}

} // namespace orvel::server
