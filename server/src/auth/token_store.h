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

// Who an access token speaks for: the account, and the login (token family) it comes from.
struct AccessGrant {
    std::int64_t userId = 0;
    std::int64_t family = 0;
};

// Opaque random tokens, stored only as digests. Every login starts a family; each renewal adds
// a pair to it. Ending a session revokes the whole family, access tokens included.
class TokenStore
{
public:
    explicit TokenStore(TokenPolicy policy);

    // A new family. Runs inside the caller's transaction.
    TokenPair issue(Connection &conn, std::int64_t userId, std::int64_t now) const;

    // The account and family of a valid access token.
    std::optional<AccessGrant> userForAccess(Connection &conn, std::string_view token, std::int64_t now) const;

    // Revokes the refresh token and issues the next pair of its family. Within the grace time a
    // rotated token gives back the pair it was rotated into; later, using it again revokes the
    // whole family (it was copied). Nothing for an unknown, expired or revoked token. Opens its
    // own transaction.
    std::optional<TokenPair> rotate(Connection &conn, std::string_view refreshToken, std::int64_t now) const;

    // Logging out: revokes the family of the refresh token, whatever state it is in. False when
    // the token is unknown. Opens its own transaction.
    bool revokeSession(Connection &conn, std::string_view refreshToken, std::int64_t now) const;

    // Every session of the account but one (a changed password). Runs inside the caller's
    // transaction.
    void revokeOtherSessions(Connection &conn, std::int64_t userId, std::int64_t keptFamily, std::int64_t now) const;

private:
    TokenPair issueInFamily(Connection &conn, std::int64_t userId, std::optional<std::int64_t> family,
                            std::int64_t now) const;

    TokenPolicy m_policy;
};

} // namespace orvel::server
