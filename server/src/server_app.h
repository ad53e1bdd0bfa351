// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "core/options.h"
#include "db/database.h"
#include "http/api_server.h"
#include "http/service_context.h"

#include <string>

namespace orvel::server {

// The whole service in one object: database, request handlers and HTTP server. The program and
// the load benchmark both run it this way.
class ServerApp
{
public:
    explicit ServerApp(const ServeOptions &options);

    // Binds the listening socket; returns the port or -1.
    int bind();
    // Why bind() failed, as an errno value.
    [[nodiscard]] int bindError() const { return m_api.bindError(); }
    // Serves until stop(); requests under way finish before it returns.
    void run();
    void stop();
    // Serves one request given as raw bytes without binding a socket; returns the raw answer.
    [[nodiscard]] std::string serveBytes(const std::string &request) { return m_api.serveBytes(request); }

    [[nodiscard]] Database &db() { return m_db; }
    [[nodiscard]] ServiceContext &context() { return m_ctx; }
    [[nodiscard]] const std::string &baseUrl() const { return m_ctx.baseUrl(); }

private:
    ServeOptions m_options;
    Database m_db;
    ServiceContext m_ctx;
    ApiServer m_api;
};

} // namespace orvel::server
