// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <httplib.h>

#include <boost/json.hpp>

#include <string>

namespace orvel::testkit {

struct Reply {
    int status = 0; // 0 when the request failed to reach the server
    std::string body;
    httplib::Headers headers;

    // The body parsed as JSON (null when it is not JSON).
    [[nodiscard]] boost::json::value json() const;
    [[nodiscard]] boost::json::object object() const;
    [[nodiscard]] boost::json::array array() const;
    [[nodiscard]] std::string header(const std::string &name) const;
};

// A small HTTP client for one account: JSON in, JSON out, the bearer token when one is set.
class TestClient
{
public:
    TestClient(const std::string &host, int port);

    std::string token;

    Reply get(const std::string &path);
    Reply del(const std::string &path);
    Reply post(const std::string &path, const boost::json::value &body);
    Reply patch(const std::string &path, const boost::json::value &body);
    // A raw body with any content type (for malformed input).
    Reply send(const std::string &method, const std::string &path, const std::string &body,
               const std::string &contentType = "application/json");
    // A multipart upload with one file part named "file".
    Reply upload(const std::string &path, const std::string &filename, const std::string &bytes);
    // A request to an absolute URL on this server (attachment and public link URLs).
    Reply getUrl(const std::string &url);

private:
    httplib::Headers headers() const;
    static Reply toReply(const httplib::Result &result);

    std::string m_host;
    int m_port;
};

// Signs up a fresh account and returns a client holding its access token.
struct Account {
    std::string email;
    std::string username;
    std::string password;
    std::string access;
    std::string refresh;
    std::int64_t id = 0;
};
[[nodiscard]] Account signUp(TestClient &client, const std::string &username, const std::string &name = "");

} // namespace orvel::testkit
