// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::server {

class Connection;

struct TokenPolicy {
    std::int64_t accessTtl = 15 * 60;
    std::int64_t refreshTtl = 30 * 24 * 3600;
    // A refresh token that was just rotated still renews for this long: a client that sends
    // several calls at once renews once per call with the same token, and the late ones must not
    // sign the user out.
    std::int64_t refreshGrace = 10;
};

struct TokenPair {
    std::string access;
    std::string refresh;
};

// Opaque random tokens, stored only as digests.
class TokenStore
{
public:
    explicit TokenStore(TokenPolicy policy);

    // Runs inside the caller's transaction.
    TokenPair issue(Connection &conn, std::int64_t userId, std::int64_t now) const;

    // The account of a valid access token.
    std::optional<std::int64_t> userForAccess(Connection &conn, std::string_view token, std::int64_t now) const;

    // Revokes the refresh token and issues a new pair; nothing for an unknown, expired or
    // (outside the grace time) already used token. Opens its own transaction.
    std::optional<TokenPair> rotate(Connection &conn, std::string_view refreshToken, std::int64_t now) const;

private:
    TokenPolicy m_policy;
};

} // namespace orvel::server
