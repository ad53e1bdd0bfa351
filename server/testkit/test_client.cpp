// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "testkit/test_client.h"

#include <stdexcept>

namespace orvel::testkit {

// Wraps httplib so that a test gets a plain Reply whether or not the server answered. Each request
// opens a client of its own, adds headers() and passes the result through toReply(). The public
// token is the only state that changes between requests: signUp() fills it, and later calls send
// it. The JSON readers turn a body that does not parse or has the wrong shape into null or an
// empty container.
boost::json::value Reply::json() const
{
    boost::system::error_code ec;
    auto v = boost::json::parse(body, ec);
    return ec ? boost::json::value(nullptr) : v;
}

// A body of [1,2] gives an empty object here, so a later at() on a key throws in the test that
// expected one.
boost::json::object Reply::object() const
{
    auto v = json();
    return v.is_object() ? v.as_object() : boost::json::object();
}

boost::json::array Reply::array() const
{
    auto v = json();
    return v.is_array() ? v.as_array() : boost::json::array();
}

// httplib compares header names without regard to case. A missing header and an empty one both
// give an empty string.
std::string Reply::header(const std::string &name) const
{
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

TestClient::TestClient(const std::string &host, int port)
    : m_host(host)
    , m_port(port)
{
}

// Built anew for each request, so a changed or cleared token counts from the next call on.
httplib::Headers TestClient::headers() const
{
    httplib::Headers h;
    if (!token.empty()) {
        h.emplace("Authorization", "Bearer " + token);
    }
    return h;
}

Reply TestClient::toReply(const httplib::Result &result)
{
    Reply r;
    // A result without a response leaves the defaults: status 0 and an empty body.
    if (result) {
        r.status = result->status;
        r.body = result->body;
        r.headers = result->headers;
    }
    return r;
}

Reply TestClient::get(const std::string &path)
{
    httplib::Client c(m_host, m_port);
    return toReply(c.Get(path, headers()));
}

Reply TestClient::del(const std::string &path)
{
    httplib::Client c(m_host, m_port);
    return toReply(c.Delete(path, headers()));
}

Reply TestClient::post(const std::string &path, const boost::json::value &body)
{
    return send("POST", path, boost::json::serialize(body));
}

Reply TestClient::patch(const std::string &path, const boost::json::value &body)
{
    return send("PATCH", path, boost::json::serialize(body));
}

Reply TestClient::send(const std::string &method, const std::string &path, const std::string &body,
                       const std::string &contentType)
{
    httplib::Client c(m_host, m_port);
    if (method == "POST") {
        return toReply(c.Post(path, headers(), body, contentType));
    }
    if (method == "PATCH") {
        return toReply(c.Patch(path, headers(), body, contentType));
    }
    if (method == "PUT") {
        return toReply(c.Put(path, headers(), body, contentType));
    }
    if (method == "DELETE") {
        return toReply(c.Delete(path, headers(), body, contentType));
    }
    // Any other method name, lower-case ones included, is sent as GET, without body or
    // contentType.
    return toReply(c.Get(path, headers()));
}

Reply TestClient::upload(const std::string &path, const std::string &filename, const std::string &bytes)
{
    httplib::Client c(m_host, m_port);
    // The fields are part name, content, file name and content type; httplib adds the multipart
    // header with its boundary.
    httplib::MultipartFormDataItems items = {{"file", bytes, filename, "application/octet-stream"}};
    return toReply(c.Post(path, headers(), items));
}

Reply TestClient::getUrl(const std::string &url)
{
    const std::string origin = "http://" + m_host + ":" + std::to_string(m_port);
    if (url.rfind(origin, 0) != 0) {
        throw std::invalid_argument("not a URL of this server: " + url);
    }
    return get(url.substr(origin.size()));
}

Account signUp(TestClient &client, const std::string &username, const std::string &name)
{
    Account a;
    a.username = username;
    a.email = username + "@example.com";
    // Strong enough for the service's password check, which refuses words and the user name.
    a.password = "correct horse battery staple";
    // Registers without an old account's token. If sign-up fails, the client stays signed out.
    client.token.clear();
    auto reply = client.post("/api/auth/register/", boost::json::object{{"email", a.email},
                                                                        {"username", a.username},
                                                                        {"name", name},
                                                                        {"password", a.password}});
    // Also catches status 0, when the server gave no answer.
    if (reply.status != 201) {
        throw std::runtime_error("sign-up of " + username + " failed: " + std::to_string(reply.status) + " "
                                 + reply.body);
    }
    auto obj = reply.object();
    // at() and as_string() throw when a field is missing or of another type, so an unexpected
    // reply ends here, before the token is set.
    a.access = std::string(obj.at("access").as_string());
    a.refresh = std::string(obj.at("refresh").as_string());
    a.id = obj.at("user").as_object().at("id").as_int64();
    client.token = a.access;
    return a;
}

} // namespace orvel::testkit
