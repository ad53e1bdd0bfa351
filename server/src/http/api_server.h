// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "http/call.h"
#include "http/http_error.h"

#include <httplib.h>

#include <functional>
#include <string>

namespace orvel::server {

// The HTTP side of the service: routes, bearer-token checks, JSON error answers and the
// one-line-per-request log. Handlers throw HttpError or ValidationError to refuse.
class ApiServer
{
public:
    enum class Guard { Public, SignedIn };
    using Handler = std::function<void(Call &)>;

    explicit ApiServer(ServiceContext &ctx);

    void get(const std::string &pattern, Handler handler, Guard guard = Guard::SignedIn);
    void post(const std::string &pattern, Handler handler, Guard guard = Guard::SignedIn);
    void patch(const std::string &pattern, Handler handler, Guard guard = Guard::SignedIn);
    void del(const std::string &pattern, Handler handler, Guard guard = Guard::SignedIn);

    // Binds the socket; port 0 picks a free one. Returns the port, or -1 when binding failed.
    // Sets the service's base URL unless one was configured.
    int bind(const std::string &host, int port);
    // Serves until stop(); requests under way finish first.
    bool listen();
    void stop();

private:
    httplib::Server::Handler wrap(Handler handler, Guard guard);
    void authenticate(Call &call) const;

    ServiceContext &m_ctx;
    httplib::Server m_http;
};

// The form the log shows a path in: query values and secret path parts left out, and nothing
// that could break the line.
[[nodiscard]] std::string loggedPath(const httplib::Request &req);

} // namespace orvel::server
