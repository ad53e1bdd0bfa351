// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "http/api_server.h"

#include "http/answer_coding.h"
#include "http/http_error.h"

#include "core/text.h"
#include "store/users.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <set>

namespace orvel::server {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Each request is served start to end on one worker thread, so the start time can live there.
thread_local SteadyClock::time_point t_requestStart;
// Set when a request reaches one of the two early handlers and cleared by the logger. If it is
// false in the logger, the request failed before that point, and the start time still belongs to
// an earlier request on this thread.
thread_local bool t_requestStarted = false;
// The request's Accept-Encoding, taken out of cpp-httplib's sight: left there it would code the
// answer itself, with Brotli at its slowest setting.
thread_local std::string t_acceptEncoding;

// The log shows at most this much of a path.
constexpr std::size_t maxLoggedPath = 300;
// Room for the multipart framing around an uploaded file.
constexpr std::int64_t multipartOverhead = 64 * 1024;

boost::json::object detailBody(const std::string &detail)
{
    return boost::json::object{{"detail", detail}};
}

boost::json::object fieldErrorsBody(const FieldErrors &errors)
{
    boost::json::object body;
    for (const auto &[field, message] : errors) {
        // Each message is wrapped in an array, so a client reads {"title": ["..."]} and can treat
        // the value as a list.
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
    case 408: return "The request did not arrive in time.";
    case 411: return "Send the body with a Content-Length.";
    case 413: return "The request body is too large.";
    case 414: return "The request address is too long.";
    case 415: return "Send the body as JSON (Content-Type: application/json).";
    case 429: return "Too many requests. Try again in a minute.";
    // Statuses without a text of their own still get a sentence: 502 falls to the server wording
    // and 409 to the refusal.
    default: return status >= 500 ? "Something went wrong on the server." : "The request was refused.";
    }
}

void appendSafe(std::string &out, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        // Keeps a log entry on one line and its parts separable by spaces: a newline becomes %0A
        // and a space %20. The percent sign is escaped too, so an escape written here cannot be
        // confused with the same characters in the path. Bytes from 0x80 up pass unchanged, which
        // keeps UTF-8 text readable.
        if (u < 0x20 || u == 0x7f || u == ' ' || u == '%') {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xF];
        } else {
            out += c;
        }
    }
}

// The media type of a Content-Type value, lower case, without parameters.
std::string mediaType(std::string_view value)
{
    return toLower(trim(value.substr(0, value.find(';'))));
}

// What gzip shrinks: the JSON answers and the public pages.
bool isCompressible(const std::string &type)
{
    return type == "application/json" || type == "text/html";
}

std::optional<std::uint64_t> contentLength(const httplib::Request &req)
{
    if (!req.has_header("Content-Length")) {
        // An absent header counts as zero, while nothing is returned for a header that is there
        // but unreadable. screen() relies on that difference.
        return 0;
    }
    std::string text = trim(req.get_header_value("Content-Length"));
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12a" stops before the end and a number beyond 64 bits sets ec, so both are refused instead
    // of being read in part.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

void cutForLog(std::string &text)
{
    if (text.size() <= maxLoggedPath) {
        return;
    }
    const std::size_t full = text.size();
    std::size_t cut = maxLoggedPath;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character starts at
    // index 299, index 300 is such a byte, so the cut moves back to 299 and drops the character
    // whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    text.resize(cut);
    text += "...(" + std::to_string(full) + " characters)";
}

} // namespace

std::string loggedPath(const httplib::Request &req)
{
    std::string out;
    std::string_view path = req.path;
    bool secret = false;
    // Public and invitation links carry their secret in the path.
    for (std::string_view prefix : {std::string_view("/p/"), std::string_view("/invite/")}) {
        // The path must be longer than the prefix, so a bare "/p/" is logged as it is. Otherwise
        // everything after the prefix is replaced, including any further segments.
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
    // Cut last, because escaping can make one byte into three and the limit is meant for the
    // finished text.
    cutForLog(out);
    return out;
}

ApiServer::ApiServer(ServiceContext &ctx)
    : m_ctx(ctx)
    , m_http(ctx.settings().connections)
{
    // Headers and body go out as separate writes; Nagle would hold the second one back.
    m_http.set_tcp_nodelay(true);
    // A backstop only: every body is judged from its headers by screen() first.
    m_http.set_payload_max_length(static_cast<std::size_t>(ctx.settings().maxUploadBytes + multipartOverhead));
    m_http.setLogLine([](const std::string &line) { std::fputs((line + "\n").c_str(), stderr); });

    m_http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        t_requestStart = SteadyClock::now();
        t_requestStarted = true;
        // Assigned even when the header is absent, since a value left by the previous request on
        // this thread would otherwise decide how this answer is coded. finishAnswer reads it
        // later.
        t_acceptEncoding = req.get_header_value("Accept-Encoding");
        // The request object is cpp-httplib's own, not a constant: this is the one place where
        // the answer's coding can be taken over.
        const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");
        return screen(req, res);
    });
    m_http.set_expect_100_continue_handler([this](const httplib::Request &req, httplib::Response &res) {
        t_requestStart = SteadyClock::now();
        t_requestStarted = true;
        // A client that sent "Expect: 100-continue" is waiting before it sends the body. 100 tells
        // it to go on; a refusal gives the final status, so the body need not be sent at all.
        return screen(req, res) == httplib::Server::HandlerResponse::Handled ? res.status : 100;
    });
    m_http.set_logger([](const httplib::Request &req, const httplib::Response &res) {
        long long ms = 0;
        std::string line;
        if (t_requestStarted) {
            ms = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t_requestStart).count();
            // Cleared here so that a later request on this thread which fails while being parsed
            // is not logged with this one's time.
            t_requestStarted = false;
            line = req.method + " " + loggedPath(req);
        } else if (res.status == 414) {
            line = "- (request line too long)";
        } else if (req.path.empty()) {
            line = "- (malformed request line)";
        } else {
            line = "- (malformed request header)";
        }
        line += " " + std::to_string(res.status) + " " + std::to_string(ms) + "ms\n";
        std::fputs(line.c_str(), stderr);
    });
    m_http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request &, httplib::Response &res) {
            // Fills in only answers without a body, so the messages written by screen() and wrap()
            // stay as they are. A 204 must not carry a body.
            if (res.body.empty() && res.status != 204) {
                sendJson(res, res.status, detailBody(defaultDetail(res.status)));
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    // wrap() already catches everything derived from std::exception; this answers whatever gets
    // past it.
    m_http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        sendJson(res, 500, detailBody(defaultDetail(500)));
    });
}

void ApiServer::addRoute(const std::string &method, const std::string &pattern, Body body)
{
    // This list serves screen() alone. Dispatch uses the pattern given to m_http, so each route
    // must be entered in both with the same pattern.
    m_routes.push_back(Route{method, std::regex(pattern), body});
}

// Judges a request by its method, path and headers before its body is read. Handled means that res
// already holds the final answer; Unhandled lets cpp-httplib go on to the route's handler.
httplib::Server::HandlerResponse ApiServer::screen(const httplib::Request &req, httplib::Response &res) const
{
    using Outcome = httplib::Server::HandlerResponse;
    // HEAD has no routes of its own and is judged by the GET route.
    const std::string method = req.method == "HEAD" ? "GET" : req.method;
    const Route *route = nullptr;
    // Collects the methods of all routes matching the path, whichever method was asked for. An
    // empty set therefore means an unknown path (404), and a filled one without a matching route
    // means a wrong method (405).
    std::set<std::string> allowed;
    for (const auto &r : m_routes) {
        if (std::regex_match(req.path, r.pattern)) {
            allowed.insert(r.method);
            if (r.method == method) {
                route = &r;
            }
        }
    }
    const bool chunked = req.has_header("Transfer-Encoding");
    const auto length = contentLength(req);
    // An unreadable length counts as a body, because bytes may follow that would be taken for the
    // next request if the connection stayed open.
    const bool hasBody = chunked || !length || *length > 0;
    // A refused body is never read, so the connection cannot carry another request.
    auto refuse = [&](int status, const std::string &detail) {
        sendJson(res, status, detailBody(detail));
        if (hasBody) {
            res.set_header("Connection", "close");
            GuardedServer::closeAfterAnswer();
        }
        return Outcome::Handled;
    };

    if (!route) {
        if (allowed.empty()) {
            return refuse(404, defaultDetail(404));
        }
        // For a path with GET and POST routes the header becomes "GET, HEAD, POST", in the order
        // of the set.
        if (allowed.count("GET") > 0) {
            allowed.insert("HEAD");
        }
        std::string allow;
        for (const auto &m : allowed) {
            allow += (allow.empty() ? "" : ", ") + m;
        }
        res.set_header("Allow", allow);
        // OPTIONS is answered from the route table: 204 with the Allow header and no error body.
        if (req.method == "OPTIONS") {
            res.status = 204;
            if (hasBody) {
                res.set_header("Connection", "close");
                GuardedServer::closeAfterAnswer();
            }
            return Outcome::Handled;
        }
        return refuse(405, defaultDetail(405));
    }
    // A request without a body skips the media type check, so a bare POST such as accepting an
    // invitation needs no Content-Type.
    if (!hasBody) {
        return Outcome::Unhandled;
    }
    // Must come before the size checks, which dereference length.
    if (!length) {
        return refuse(400, "The Content-Length header is not a number.");
    }
    // A chunked body does not state its size up front, so the JSON limit below would have nothing
    // to measure. Only upload routes take one.
    if (chunked && route->body != Body::Upload) {
        return refuse(411, defaultDetail(411));
    }
    const auto &settings = m_ctx.settings();
    if (route->body == Body::Upload) {
        // The allowance lets a file of exactly the permitted size through despite its multipart
        // framing. The message names the limit for the file alone.
        if (*length > static_cast<std::uint64_t>(settings.maxUploadBytes + multipartOverhead)) {
            return refuse(413, "The file is larger than " + sizeLabel(settings.maxUploadBytes) + ".");
        }
        return Outcome::Unhandled;
    }
    if (*length > static_cast<std::uint64_t>(settings.maxJsonBytes)) {
        return refuse(413, defaultDetail(413));
    }
    // Routes registered with Body::None reach this point if a body is sent anyway; they are held
    // to the size limit but not to a media type.
    if (route->body == Body::Json && mediaType(req.get_header_value("Content-Type")) != "application/json") {
        return refuse(415, defaultDetail(415));
    }
    // Applies above 262144 bytes, and only to bodies that passed the checks above; uploads have
    // returned already.
    if (*length > 256 * 1024) {
        GuardedServer::trimMemoryAfter();
    }
    return Outcome::Unhandled;
}

void ApiServer::authenticate(Call &call) const
{
    std::string header = call.req.get_header_value("Authorization");
    static constexpr std::string_view scheme = "bearer ";
    if (header.empty()) {
        throw HttpError(401, "Authentication credentials were not provided.");
    }
    // The strict comparison demands at least one character after the scheme and keeps header[i]
    // within range in the loop. "Bearer abc" has 10 characters against 7, and the token starts at
    // index 7. The scheme is compared without regard to case.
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
    // Must happen before the handler runs, as handlers take the account from call.user().
    call.setUser(user->userId, user->family);
    if (call.req.has_header("Time-Zone")) {
        rememberTimeZone(call.db(), user->userId, trim(call.req.get_header_value("Time-Zone")));
    }
}

httplib::Server::Handler ApiServer::wrap(Handler handler, Guard guard)
{
    return [this, handler = std::move(handler), guard](const httplib::Request &req, httplib::Response &res) {
        try {
            Call call(m_ctx, req, res);
            // On an optional route a missing header means a guest, but a header that is sent must
            // be valid: a bad token gets 401 rather than guest access.
            if (guard == Guard::SignedIn || (guard == Guard::Optional && req.has_header("Authorization"))) {
                authenticate(call);
            }
            handler(call);
            // Reached only when the handler returns normally, so error answers carry no entity tag
            // and are not compressed.
            finishAnswer(req, res);
        } catch (const HttpError &e) {
            if (e.status() == 401) {
                // HTTP requires a 401 to name the scheme the client should use.
                res.set_header("WWW-Authenticate", "Bearer");
            }
            sendJson(res, e.status(), detailBody(e.detail()));
        } catch (const ValidationError &e) {
            sendJson(res, 400, fieldErrorsBody(e.errors()));
        } catch (const DbError &e) {
            std::fprintf(stderr, "orvel-server: database error: %s\n", e.what());
            // The cause goes to the log only; the client gets a general message and a status that
            // invites another try.
            sendJson(res, 503, detailBody("The service is busy. Try again in a moment."));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "orvel-server: request failed: %s\n", e.what());
            sendJson(res, 500, detailBody(defaultDetail(500)));
        }
    };
}

void ApiServer::versionAnswers(std::initializer_list<std::string> paths)
{
    // These are compared with the request path as plain text, not as patterns, so a path with an
    // id in it would have to be listed literally.
    m_versioned.insert(paths.begin(), paths.end());
}

void ApiServer::finishAnswer(const httplib::Request &req, httplib::Response &res) const
{
    const bool read = req.method == "GET" || req.method == "HEAD";
    const bool versioned = read && res.status == 200 && m_versioned.count(req.path) > 0;
    // Decided before the tag is made, because the tag differs between the plain and the gzip form.
    const bool gzip = res.status >= 200 && res.status < 300 && res.body.size() >= minCompressedBytes
        && isCompressible(mediaType(res.get_header_value("Content-Type"))) && acceptsGzip(t_acceptEncoding);
    if (versioned) {
        // Hashes the body while it is still uncompressed, so a match below saves the compression
        // as well.
        const std::string tag = strongTag(res.body, gzip);
        res.set_header("ETag", tag);
        // Each answer is the caller's own and may change at any time: ask again, with the tag.
        res.set_header("Cache-Control", "private, no-cache");
        res.set_header("Vary", "Accept-Encoding, Authorization");
        // The handler has already done its work by now; a match saves sending the body, not
        // producing it. The tag and caching headers stay on the 304.
        if (tagListMatches(req.get_header_value("If-None-Match"), tag)) {
            res.status = 304;
            res.body.clear();
            res.headers.erase("Content-Type");
            return;
        }
    }
    if (gzip) {
        if (auto coded = gzipFast(res.body)) {
            res.body = std::move(*coded);
            res.set_header("Content-Encoding", "gzip");
            // A versioned answer already has a Vary header that names Accept-Encoding.
            if (!versioned) {
                res.set_header("Vary", "Accept-Encoding");
            }
        }
    }
}

void ApiServer::get(const std::string &pattern, Handler handler, Guard guard)
{
    // Body::None expects no body, while post and patch register Body::Json, which makes screen()
    // insist on JSON when a body is sent.
    addRoute("GET", pattern, Body::None);
    m_http.Get(pattern, wrap(std::move(handler), guard));
}

void ApiServer::post(const std::string &pattern, Handler handler, Guard guard)
{
    addRoute("POST", pattern, Body::Json);
    m_http.Post(pattern, wrap(std::move(handler), guard));
}

void ApiServer::patch(const std::string &pattern, Handler handler, Guard guard)
{
    addRoute("PATCH", pattern, Body::Json);
    m_http.Patch(pattern, wrap(std::move(handler), guard));
}

void ApiServer::del(const std::string &pattern, Handler handler, Guard guard)
{
    addRoute("DELETE", pattern, Body::None);
    m_http.Delete(pattern, wrap(std::move(handler), guard));
}

void ApiServer::upload(const std::string &pattern, UploadHandler handler)
{
    addRoute("POST", pattern, Body::Upload);
    // The ContentReader form hands over the body as a stream, so the token is checked before the
    // handler reads any of it.
    m_http.Post(pattern, [this, handler = std::move(handler)](const httplib::Request &req, httplib::Response &res,
                                                              const httplib::ContentReader &reader) {
        // wrap() turns exceptions into answers and does not pass them on, so this flag is how the
        // code below learns that the handler did not finish. Capturing by reference works because
        // the wrapped handler is called within the same statement.
        bool read = false;
        wrap(
            [&](Call &call) {
                handler(call, reader);
                read = true;
            },
            Guard::SignedIn)(req, res);
        if (!read) {
            // Refused before or while the body was read: what is left of it stays unread.
            res.set_header("Connection", "close");
            GuardedServer::closeAfterAnswer();
        }
    });
}

int ApiServer::bind(const std::string &host, int port)
{
    int bound = m_http.bindSocket(host, port);
    // A configured public URL takes precedence. Otherwise links are built from the port that was
    // actually bound, not the one asked for, and nothing is set when binding fails.
    if (bound > 0 && m_ctx.settings().publicUrl.empty()) {
        // An IPv6 host contains colons itself and needs brackets in a URL, or the port could not
        // be told apart from it.
        bool v6 = host.find(':') != std::string::npos;
        m_ctx.setBaseUrl("http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(bound));
    }
    return bound;
}

bool ApiServer::listen()
{
    return m_http.serve();
}

void ApiServer::stop()
{
    m_http.stopServing();
}

} // namespace orvel::server
