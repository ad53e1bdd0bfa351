// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "http/call.h"
#include "http/guarded_server.h"
#include "http/http_error.h"

#include <httplib.h>

#include <functional>
#include <initializer_list>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace orvel::server {

// The HTTP side of the service: routes, bearer-token checks, JSON error answers and the
// one-line-per-request log. Handlers throw HttpError or ValidationError to refuse. Bodies are
// judged by their headers before a byte of them is read: a size limit per route (JSON routes
// take application/json only; large bodies go only to upload routes, read by their handler after
// the token check).
class ApiServer
{
public:
    // Optional: the account is known when the request carries a token, and nobody otherwise.
    enum class Guard { Public, SignedIn, Optional };
    using Handler = std::function<void(Call &)>;
    // Reads the body itself, through the reader, once it has checked the caller.
    using UploadHandler = std::function<void(Call &, const httplib::ContentReader &)>;

    explicit ApiServer(ServiceContext &ctx);

    void get(const std::string &pattern, Handler handler, Guard guard = Guard::SignedIn);
    void post(const std::string &pattern, Handler handler, Guard guard = Guard::SignedIn);
    void patch(const std::string &pattern, Handler handler, Guard guard = Guard::SignedIn);
    void del(const std::string &pattern, Handler handler, Guard guard = Guard::SignedIn);
    // A POST route for large multipart bodies; always signed in.
    void upload(const std::string &pattern, UploadHandler handler);
    // GET answers at these exact paths (any query) carry a strong ETag, and a request whose
    // If-None-Match names it is answered 304 without a body.
    void versionAnswers(std::initializer_list<std::string> paths);

    // Binds the socket; port 0 picks a free one. Returns the port, or -1 when binding failed.
    // Sets the service's base URL unless one was configured.
    int bind(const std::string &host, int port);
    [[nodiscard]] int bindError() const { return m_http.bindError(); }
    // Serves until stop(); requests under way finish first.
    bool listen();
    void stop();

    // One request as raw bytes in, the raw answer out, on this thread and without a socket.
    [[nodiscard]] std::string serveBytes(const std::string &request) { return m_http.serveBytes(request); }

private:
    enum class Body { None, Json, Upload };
    struct Route {
        std::string method;
        std::regex pattern;
        Body body;
    };

    httplib::Server::Handler wrap(Handler handler, Guard guard);
    void authenticate(Call &call) const;
    void addRoute(const std::string &method, const std::string &pattern, Body body);
    // After a handler: the entity tag and 304 of versioned routes, then gzip where the client
    // takes it and the body is worth it.
    void finishAnswer(const httplib::Request &req, httplib::Response &res) const;
    // Answers what can be answered from the request line and headers alone.
    httplib::Server::HandlerResponse screen(const httplib::Request &req, httplib::Response &res) const;

    ServiceContext &m_ctx;
    std::vector<Route> m_routes;
    std::set<std::string> m_versioned;
    GuardedServer m_http;
};

// The form the log shows a path in: query values and secret path parts left out, nothing that
// could break the line, and at most a few hundred characters.
[[nodiscard]] std::string loggedPath(const httplib::Request &req);

} // namespace orvel::server
