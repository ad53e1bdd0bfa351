// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "db/database.h"
#include "http/service_context.h"

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace orvel::server {

// One request as a handler sees it: the service, the HTTP exchange, the signed-in account, one
// database connection (taken on first use) and the moment the request is served at.
class Call
{
public:
    Call(ServiceContext &ctx, const httplib::Request &req, httplib::Response &res);

    ServiceContext &ctx;
    const httplib::Request &req;
    httplib::Response &res;
    const std::int64_t now;

    [[nodiscard]] Connection &db();

    // The signed-in account; only routes that require one call this.
    [[nodiscard]] std::int64_t user() const;
    [[nodiscard]] bool signedIn() const { return m_user.has_value(); }
    // The token family (login) the request's access token belongs to.
    [[nodiscard]] std::int64_t session() const { return m_session; }
    void setUser(std::int64_t id, std::int64_t session = 0)
    {
        m_user = id;
        m_session = session;
    }

    // The body as a JSON object; 413 over the JSON size limit, 400 when it is not an object.
    [[nodiscard]] boost::json::object jsonBody() const;

    // The numeric id captured by the route pattern; an id that cannot exist answers 404.
    [[nodiscard]] std::int64_t pathId(std::size_t group = 1) const;

    // A query parameter, or nothing when it is missing.
    [[nodiscard]] std::optional<std::string> param(const char *key) const;
    // A query parameter that must be an id; present but unreadable answers 404.
    [[nodiscard]] std::optional<std::int64_t> idParam(const char *key) const;

    void reply(int status, const boost::json::value &body);
    void noContent();

private:
    std::optional<Database::Lease> m_lease;
    std::optional<std::int64_t> m_user;
    std::int64_t m_session = 0;
};

// An id text (decimal digits only, no sign) as a number.
[[nodiscard]] std::optional<std::int64_t> parseId(std::string_view text);

} // namespace orvel::server
