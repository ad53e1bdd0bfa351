// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "http/api_server.h"

#include "http/http_error.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <set>

namespace orvel::server {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Each request is served start to end on one worker thread, so the start time can live there.
thread_local SteadyClock::time_point t_requestStart;
thread_local bool t_requestStarted = false;

boost::json::object detailBody(const std::string &detail)
{
    return boost::json::object{{"detail", detail}};
}

boost::json::object fieldErrorsBody(const FieldErrors &errors)
{
    boost::json::object body;
    for (const auto &[field, message] : errors) {
        body[field] = boost::json::array{boost::json::string(message)};
    }
    return body;
}

void sendJson(httplib::Response &res, int status, const boost::json::object &body)
{
    res.status = status;
    res.set_content(boost::json::serialize(body), "application/json");
}

std::string defaultDetail(int status)
{
    switch (status) {
    case 400: return "Bad request.";
    case 401: return "Authentication credentials were not provided.";
    case 403: return "You do not have permission to do that.";
    case 404: return "Not found.";
    case 405: return "Method not allowed.";
    case 413: return "The request body is too large.";
    case 414: return "The request address is too long.";
    case 429: return "Too many requests. Try again in a minute.";
    default: return status >= 500 ? "Something went wrong on the server." : "The request was refused.";
    }
}

void appendSafe(std::string &out, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || u == ' ' || u == '%') {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xF];
        } else {
            out += c;
        }
    }
}

} // namespace

std::string loggedPath(const httplib::Request &req)
{
    std::string out;
    std::string_view path = req.path;
    bool secret = false;
    // Public and invitation links carry their secret in the path.
    for (std::string_view prefix : {std::string_view("/p/"), std::string_view("/invite/")}) {
        if (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix) {
            appendSafe(out, prefix);
            out += "<token>";
            secret = true;
            break;
        }
    }
    if (!secret) {
        appendSafe(out, path);
    }
    // Only the keys of the query string: req.params also holds form fields of the body.
    auto question = req.target.find('?');
    if (question != std::string::npos) {
        std::set<std::string> keys;
        std::string_view query = std::string_view(req.target).substr(question + 1);
        while (!query.empty()) {
            auto amp = query.find('&');
            std::string_view pair = query.substr(0, amp);
            std::string key(pair.substr(0, pair.find('=')));
            if (!key.empty()) {
                keys.insert(key);
            }
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        }
        char sep = '?';
        for (const auto &key : keys) {
            out += sep;
            appendSafe(out, key);
            out += '=';
            sep = '&';
        }
    }
    return out;
}

ApiServer::ApiServer(ServiceContext &ctx)
    : m_ctx(ctx)
{
    // Clients keep connections open (a desktop client holds several); give them room.
    m_http.new_task_queue = [] { return new httplib::ThreadPool(16); };
    m_http.set_keep_alive_max_count(1000);
    // Headers and body go out as separate writes; Nagle would hold the second one back.
    m_http.set_tcp_nodelay(true);
    m_http.set_payload_max_length(static_cast<std::size_t>(ctx.settings().maxUploadBytes) + 1024 * 1024);

    m_http.set_pre_routing_handler([](const httplib::Request &, httplib::Response &) {
        t_requestStart = SteadyClock::now();
        t_requestStarted = true;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_http.set_logger([](const httplib::Request &req, const httplib::Response &res) {
        long long ms = 0;
        if (t_requestStarted) {
            ms = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t_requestStart).count();
            t_requestStarted = false;
        }
        std::string line = req.method + " " + loggedPath(req) + " " + std::to_string(res.status) + " "
                           + std::to_string(ms) + "ms\n";
        std::fputs(line.c_str(), stderr);
    });
    m_http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request &, httplib::Response &res) {
            if (res.body.empty()) {
                sendJson(res, res.status, detailBody(defaultDetail(res.status)));
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    m_http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        sendJson(res, 500, detailBody(defaultDetail(500)));
    });
}

void ApiServer::authenticate(Call &call) const
{
    std::string header = call.req.get_header_value("Authorization");
    static constexpr std::string_view scheme = "bearer ";
    if (header.empty()) {
        throw HttpError(401, "Authentication credentials were not provided.");
    }
    bool bearer = header.size() > scheme.size();
    for (std::size_t i = 0; bearer && i < scheme.size(); ++i) {
        bearer = std::tolower(static_cast<unsigned char>(header[i])) == scheme[i];
    }
    if (!bearer) {
        throw HttpError(401, "Send the access token as a bearer token.");
    }
    auto user = m_ctx.tokens().userForAccess(call.db(), std::string_view(header).substr(scheme.size()), call.now);
    if (!user) {
        throw HttpError(401, "Your session has expired. Please log in again.");
    }
    call.setUser(*user);
}

httplib::Server::Handler ApiServer::wrap(Handler handler, Guard guard)
{
    return [this, handler = std::move(handler), guard](const httplib::Request &req, httplib::Response &res) {
        try {
            Call call(m_ctx, req, res);
            if (guard == Guard::SignedIn) {
                authenticate(call);
            }
            handler(call);
        } catch (const HttpError &e) {
            if (e.status() == 401) {
                res.set_header("WWW-Authenticate", "Bearer");
            }
            sendJson(res, e.status(), detailBody(e.detail()));
        } catch (const ValidationError &e) {
            sendJson(res, 400, fieldErrorsBody(e.errors()));
        } catch (const DbError &e) {
            std::fprintf(stderr, "orvel-server: database error: %s\n", e.what());
            sendJson(res, 503, detailBody("The service is busy. Try again in a moment."));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "orvel-server: request failed: %s\n", e.what());
            sendJson(res, 500, detailBody(defaultDetail(500)));
        }
    };
}

void ApiServer::get(const std::string &pattern, Handler handler, Guard guard)
{
    m_http.Get(pattern, wrap(std::move(handler), guard));
}

void ApiServer::post(const std::string &pattern, Handler handler, Guard guard)
{
    m_http.Post(pattern, wrap(std::move(handler), guard));
}

void ApiServer::patch(const std::string &pattern, Handler handler, Guard guard)
{
    m_http.Patch(pattern, wrap(std::move(handler), guard));
}

void ApiServer::del(const std::string &pattern, Handler handler, Guard guard)
{
    m_http.Delete(pattern, wrap(std::move(handler), guard));
}

int ApiServer::bind(const std::string &host, int port)
{
    int bound = port == 0 ? m_http.bind_to_any_port(host) : (m_http.bind_to_port(host, port) ? port : -1);
    if (bound > 0 && m_ctx.settings().publicUrl.empty()) {
        bool v6 = host.find(':') != std::string::npos;
        m_ctx.setBaseUrl("http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(bound));
    }
    return bound;
}

bool ApiServer::listen()
{
    return m_http.listen_after_bind();
}

void ApiServer::stop()
{
    m_http.stop();
}

} // namespace orvel::server
