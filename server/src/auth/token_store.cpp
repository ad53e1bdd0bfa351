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

namespace {

// COALESCE keeps the first revocation time of tokens already rotated. Clearing successor ends
// their grace period too, because rotate() gives nothing for a revoked token without one.
void revokeFamily(Connection &conn, std::int64_t family, std::int64_t now)
{
    conn.query("UPDATE tokens SET revoked_at = COALESCE(revoked_at, ?2), successor = NULL WHERE family = ?1", family,
               now)
        .run();
}

} // namespace

TokenPair TokenStore::issue(Connection &conn, std::int64_t userId, std::int64_t now) const
{
    return issueInFamily(conn, userId, std::nullopt, now);
}

// Stores only the digests, so the returned pair is the one place where the plain tokens appear. It
// opens no transaction of its own; rotate() calls it inside the one it holds.
TokenPair TokenStore::issueInFamily(Connection &conn, std::int64_t userId, std::optional<std::int64_t> family,
                                    std::int64_t now) const
{
    // Expired rows are dead weight; a day's margin keeps the grace check meaningful.
    conn.query("DELETE FROM tokens WHERE expires_at < ?1", now - 86400).run();
    TokenPair pair{randomToken(), randomToken()};
    conn.query("INSERT INTO tokens (user_id, kind, digest, expires_at, family) VALUES (?1, 'refresh', ?2, ?3, ?4)",
               userId, tokenDigest(pair.refresh), now + m_policy.refreshTtl, family)
        .run();
    // A new session is named after the id of its first refresh row, which is known only after the
    // insert. The id must be read before the access row is inserted, as that changes
    // lastInsertId(). If the refresh row gets id 41, both rows carry family 41, and so do the
    // pairs from later rotations.
    if (!family) {
        family = conn.lastInsertId();
        conn.query("UPDATE tokens SET family = ?1 WHERE id = ?1", *family).run();
    }
    conn.query("INSERT INTO tokens (user_id, kind, digest, expires_at, family) VALUES (?1, 'access', ?2, ?3, ?4)",
               userId, tokenDigest(pair.access), now + m_policy.accessTtl, *family)
        .run();
    return pair;
}

// The grant carries the family besides the user, the same value that revokeOtherSessions() takes
// as the session to keep. A row without a family yields 0.
std::optional<AccessGrant> TokenStore::userForAccess(Connection &conn, std::string_view token, std::int64_t now) const
{
    if (token.empty() || token.size() > 256) {
        return std::nullopt;
    }
    Query q = conn.query("SELECT user_id, COALESCE(family, 0) FROM tokens WHERE digest = ?1 AND kind = 'access' "
                         "AND revoked_at IS NULL AND expires_at > ?2",
                         tokenDigest(token), now);
    if (!q.step()) {
        return std::nullopt;
    }
    return AccessGrant{q.integer(0), q.integer(1)};
}

// Swaps a live refresh token for a new pair in the same family. A token already rotated gets that
// same pair again during the grace period; after it, the whole family is revoked.
std::optional<TokenPair> TokenStore::rotate(Connection &conn, std::string_view refreshToken, std::int64_t now) const
{
    if (refreshToken.empty() || refreshToken.size() > 256) {
        return std::nullopt;
    }
    Transaction tx(conn);
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::int64_t family = 0;
    bool copied = false;
    {
        // The inner block ends this query before the writes and the commit that follow.
        Query q = conn.query("SELECT id, user_id, revoked_at, COALESCE(family, id), successor FROM tokens "
                             "WHERE digest = ?1 AND kind = 'refresh' AND expires_at > ?2",
                             tokenDigest(refreshToken), now);
        if (!q.step()) {
            return std::nullopt;
        }
        id = q.integer(0);
        userId = q.integer(1);
        family = q.integer(3);
        auto revokedAt = q.optInteger(2);
        auto successor = q.optText(4);
        if (revokedAt) {
            // Without a successor the token was revoked with its whole family: nothing to give.
            if (!successor) {
                return std::nullopt;
            }
            // With a grace of 30 s, a token rotated at second 100 still gets its pair at 129 but
            // counts as copied at 130. A client that lost the first reply can thus retry without
            // splitting the session into two pairs.
            if (now - *revokedAt < m_policy.refreshGrace) {
                auto plain = openWithToken(*successor, refreshToken);
                auto newline = plain ? plain->find('\n') : std::string::npos;
                // Covers both a successor that does not open and one without the separator.
                if (newline == std::string::npos) {
                    return std::nullopt;
                }
                return TokenPair{plain->substr(0, newline), plain->substr(newline + 1)};
            }
            // Used again long after it was rotated: someone else holds a copy of it.
            copied = true;
        }
    }
    if (copied) {
        // The revocation has to be committed although the caller gets nothing, or the family would
        // stay usable.
        revokeFamily(conn, family, now);
        tx.commit();
        return std::nullopt;
    }
    TokenPair pair = issueInFamily(conn, userId, family, now);
    // The old row stays, since a later reuse is recognised by it. Its successor holds access,
    // newline, refresh, the order in which the grace branch splits them. Opening it takes the
    // plain refresh token, of which the table has only the digest.
    conn.query("UPDATE tokens SET revoked_at = ?2, successor = ?3 WHERE id = ?1", id, now,
               sealWithToken(pair.access + "\n" + pair.refresh, refreshToken))
        .run();
    tx.commit();
    return pair;
}

// Neither expiry nor revocation is checked, so an expired or rotated token still ends its session
// while its row exists. False means an empty, overlong or unknown token.
bool TokenStore::revokeSession(Connection &conn, std::string_view refreshToken, std::int64_t now) const
{
    if (refreshToken.empty() || refreshToken.size() > 256) {
        return false;
    }
    Transaction tx(conn);
    std::int64_t family = 0;
    {
        Query q = conn.query("SELECT COALESCE(family, id) FROM tokens WHERE digest = ?1 AND kind = 'refresh'",
                             tokenDigest(refreshToken));
        if (!q.step()) {
            return false;
        }
        family = q.integer(0);
    }
    revokeFamily(conn, family, now);
    tx.commit();
    return true;
}

void TokenStore::revokeOtherSessions(Connection &conn, std::int64_t userId, std::int64_t keptFamily,
                                     std::int64_t now) const
{
    // The NULL test is needed because in SQL a comparison with NULL is never true, so rows without
    // a family would otherwise be left out.
    conn.query("UPDATE tokens SET revoked_at = COALESCE(revoked_at, ?3), successor = NULL "
               "WHERE user_id = ?1 AND (family IS NULL OR family <> ?2)",
               userId, keptFamily, now)
        .run();
}

} // namespace orvel::server
