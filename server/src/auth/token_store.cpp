// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "auth/token_store.h"

#include "core/secrets.h"
#include "db/database.h"

namespace orvel::server {

TokenStore::TokenStore(TokenPolicy policy)
    : m_policy(policy)
{
}

TokenPair TokenStore::issue(Connection &conn, std::int64_t userId, std::int64_t now) const
{
    // Expired rows are dead weight; a day's margin keeps the grace check meaningful.
    conn.query("DELETE FROM tokens WHERE expires_at < ?1", now - 86400).run();
    TokenPair pair{randomToken(), randomToken()};
    conn.query("INSERT INTO tokens (user_id, kind, digest, expires_at) VALUES (?1, 'access', ?2, ?3)", userId,
               tokenDigest(pair.access), now + m_policy.accessTtl)
        .run();
    conn.query("INSERT INTO tokens (user_id, kind, digest, expires_at) VALUES (?1, 'refresh', ?2, ?3)", userId,
               tokenDigest(pair.refresh), now + m_policy.refreshTtl)
        .run();
    return pair;
}

std::optional<std::int64_t> TokenStore::userForAccess(Connection &conn, std::string_view token, std::int64_t now) const
{
    if (token.empty() || token.size() > 256) {
        return std::nullopt;
    }
    Query q = conn.query("SELECT user_id FROM tokens WHERE digest = ?1 AND kind = 'access' AND revoked_at IS NULL "
                         "AND expires_at > ?2",
                         tokenDigest(token), now);
    if (!q.step()) {
        return std::nullopt;
    }
    return q.integer(0);
}

std::optional<TokenPair> TokenStore::rotate(Connection &conn, std::string_view refreshToken, std::int64_t now) const
{
    if (refreshToken.empty() || refreshToken.size() > 256) {
        return std::nullopt;
    }
    Transaction tx(conn);
    std::int64_t id = 0;
    std::int64_t userId = 0;
    {
        Query q = conn.query("SELECT id, user_id, revoked_at FROM tokens WHERE digest = ?1 AND kind = 'refresh' "
                             "AND expires_at > ?2",
                             tokenDigest(refreshToken), now);
        if (!q.step()) {
            return std::nullopt;
        }
        auto revokedAt = q.optInteger(2);
        if (revokedAt && now - *revokedAt >= m_policy.refreshGrace) {
            return std::nullopt;
        }
        id = q.integer(0);
        userId = q.integer(1);
    }
    conn.query("UPDATE tokens SET revoked_at = ?2 WHERE id = ?1 AND revoked_at IS NULL", id, now).run();
    TokenPair pair = issue(conn, userId, now);
    tx.commit();
    return pair;
}

} // namespace orvel::server
