// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "auth/login_backoff.h"
#include "auth/login_limiter.h"
#include "auth/token_store.h"
#include "http/connection_limits.h"
#include "store/attachment_files.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvel::server {

class Database;

struct ServiceSettings {
    TokenPolicy tokens;
    BackoffPolicy logins;
    // Accounts one client address may create in an hour.
    int signupsPerHour = 20;
    std::int64_t maxUploadBytes = 25 * 1024 * 1024;
    // JSON bodies are small; anything larger is refused before it is parsed.
    std::int64_t maxJsonBytes = 1024 * 1024;
    std::filesystem::path dataDir;
    // Origin written into absolute URLs; empty means the address the service listens on.
    std::string publicUrl;
    ConnectionLimits connections;
};

// What every request handler shares: the database, the settings, the token store, the login
// limiter, the attachment files and the service's own origin.
class ServiceContext
{
public:
    ServiceContext(Database &db, ServiceSettings settings);

    [[nodiscard]] Database &db() const { return m_db; }
    [[nodiscard]] const ServiceSettings &settings() const { return m_settings; }
    [[nodiscard]] const TokenStore &tokens() const { return m_tokens; }
    // Failed logins per client address, whatever accounts they name.
    [[nodiscard]] LoginLimiter &limiter() { return m_limiter; }
    // Password checks per account.
    [[nodiscard]] LoginBackoff &logins() { return m_logins; }
    // Sign-ups per client address.
    [[nodiscard]] LoginLimiter &signups() { return m_signups; }
    [[nodiscard]] const AttachmentFiles &files() const { return m_files; }

    // "http://host:port" without a trailing slash.
    [[nodiscard]] const std::string &baseUrl() const { return m_baseUrl; }
    void setBaseUrl(std::string url) { m_baseUrl = std::move(url); }

private:
    Database &m_db;
    ServiceSettings m_settings;
    TokenStore m_tokens;
    LoginLimiter m_limiter;
    LoginBackoff m_logins;
    LoginLimiter m_signups;
    AttachmentFiles m_files;
    std::string m_baseUrl;
};

} // namespace orvel::server
