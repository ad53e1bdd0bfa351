// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "http/call.h"

#include "core/time_text.h"
#include "http/http_error.h"
#include "http/json_fields.h"

#include <httplib.h>

#include <charconv>

namespace orvel::server {

// Turns one HTTP exchange into checked values for a handler and writes its answer back. Ids from
// the path and the query both go through parseId, so text that is not a positive number ends as a
// 404 in pathId and idParam, while a missing query parameter stays an empty optional. A failed
// check throws HttpError; the response is filled only by reply or noContent.
std::optional<std::int64_t> parseId(std::string_view text)
{
    // Eighteen digits reach at most 999999999999999999, which fits in 64 bits, so longer texts are
    // refused before parsing. from_chars accepts a minus sign; the test for value < 1 turns those
    // away.
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

Call::Call(ServiceContext &context, const httplib::Request &request, httplib::Response &response)
    : ctx(context)
    , req(request)
    , res(response)
    , now(epochNow())
{
}

Connection &Call::db()
{
    // The lease is kept in the optional, so later calls share one connection and it ends with the
    // Call.
    if (!m_lease) {
        m_lease.emplace(ctx.db().acquire());
    }
    return **m_lease;
}

std::int64_t Call::user() const
{
    if (!m_user) {
        throw HttpError(401, "Authentication credentials were not provided.");
    }
    return *m_user;
}

boost::json::object Call::jsonBody() const
{
    if (static_cast<std::int64_t>(req.body.size()) > ctx.settings().maxJsonBytes) {
        throw HttpError(413, "The request body is too large.");
    }
    return parseJsonObject(req.body);
}

std::int64_t Call::pathId(std::size_t group) const
{
    if (group >= req.matches.size()) {
        throw HttpError::notFound();
    }
    auto id = parseId(req.matches[static_cast<int>(group)].str());
    if (!id) {
        throw HttpError::notFound();
    }
    return *id;
}

std::optional<std::string> Call::param(const char *key) const
{
    if (!req.has_param(key)) {
        return std::nullopt;
    }
    return req.get_param_value(key);
}

std::optional<std::int64_t> Call::idParam(const char *key) const
{
    auto text = param(key);
    if (!text) {
        return std::nullopt;
    }
    auto id = parseId(*text);
    if (!id) {
        throw HttpError::notFound();
    }
    return id;
}

void Call::reply(int status, const boost::json::value &body)
{
    res.status = status;
    res.body = boost::json::serialize(body);
    res.set_header("Content-Type", "application/json");
}

void Call::noContent()
{
    res.status = 204;
    res.body.clear();
}

} // namespace orvel::server
