// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "db/schema.h"

#include "db/database.h"

#include <array>
#include <string>

namespace orvel::server {
namespace {

// Append only: a released step is never edited, a change is a new step.
constexpr std::array migrations = {
    // 1: accounts, tokens, groups, tasks, reminders, files, sharing, public links, calendar feeds.
    R"sql(
CREATE TABLE users (
    id             INTEGER PRIMARY KEY,
    email          TEXT NOT NULL UNIQUE COLLATE NOCASE,
    username       TEXT NOT NULL UNIQUE COLLATE NOCASE,
    name           TEXT NOT NULL DEFAULT '',
    password_hash  TEXT NOT NULL,
    week_starts_on INTEGER NOT NULL DEFAULT 0 CHECK (week_starts_on BETWEEN 0 AND 6),
    show_weekend   INTEGER NOT NULL DEFAULT 0,
    created_at     INTEGER NOT NULL
);

CREATE TABLE tokens (
    id          INTEGER PRIMARY KEY,
    user_id     INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    kind        TEXT NOT NULL CHECK (kind IN ('access', 'refresh')),
    digest      TEXT NOT NULL UNIQUE,
    expires_at  INTEGER NOT NULL,
    revoked_at  INTEGER
);
CREATE INDEX tokens_expiry ON tokens(expires_at);
CREATE INDEX tokens_user ON tokens(user_id);

CREATE TABLE categories (
    id         INTEGER PRIMARY KEY,
    owner_id   INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    parent_id  INTEGER REFERENCES categories(id) ON DELETE CASCADE,
    name       TEXT NOT NULL,
    color      TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX categories_owner ON categories(owner_id);
CREATE INDEX categories_parent ON categories(parent_id);

CREATE TABLE todos (
    id                INTEGER PRIMARY KEY,
    owner_id          INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_by        INTEGER REFERENCES users(id) ON DELETE SET NULL,
    category_id       INTEGER REFERENCES categories(id) ON DELETE SET NULL,
    title             TEXT NOT NULL,
    notes             TEXT NOT NULL DEFAULT '',
    priority          INTEGER NOT NULL DEFAULT 2 CHECK (priority BETWEEN 1 AND 3),
    due_date          TEXT,
    due_time          TEXT,
    estimated_minutes INTEGER,
    auto_complete     INTEGER NOT NULL DEFAULT 0,
    -- Set when the service itself finished the task at its deadline; cleared when the deadline
    -- moves, so a task the user reopens stays open until its next deadline.
    auto_completed    INTEGER NOT NULL DEFAULT 0,
    completed         INTEGER NOT NULL DEFAULT 0,
    completed_at      INTEGER,
    created_at        INTEGER NOT NULL,
    updated_at        INTEGER NOT NULL
);
CREATE INDEX todos_owner ON todos(owner_id);
CREATE INDEX todos_category ON todos(category_id);
CREATE INDEX todos_auto_due ON todos(due_date) WHERE auto_complete = 1 AND completed = 0 AND auto_completed = 0;

CREATE TABLE reminders (
    id        INTEGER PRIMARY KEY,
    todo_id   INTEGER NOT NULL REFERENCES todos(id) ON DELETE CASCADE,
    remind_at INTEGER NOT NULL
);
CREATE INDEX reminders_todo ON reminders(todo_id);

CREATE TABLE attachments (
    id           INTEGER PRIMARY KEY,
    todo_id      INTEGER NOT NULL REFERENCES todos(id) ON DELETE CASCADE,
    name         TEXT NOT NULL,
    size_bytes   INTEGER NOT NULL,
    content_type TEXT NOT NULL,
    storage_name TEXT NOT NULL UNIQUE,
    created_at   INTEGER NOT NULL
);
CREATE INDEX attachments_todo ON attachments(todo_id);

CREATE TABLE shares (
    id           INTEGER PRIMARY KEY,
    owner_id     INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    category_id  INTEGER REFERENCES categories(id) ON DELETE CASCADE,
    todo_id      INTEGER REFERENCES todos(id) ON DELETE CASCADE,
    email        TEXT NOT NULL COLLATE NOCASE,
    user_id      INTEGER REFERENCES users(id) ON DELETE CASCADE,
    access       TEXT NOT NULL CHECK (access IN ('read', 'write')),
    status       TEXT NOT NULL CHECK (status IN ('waiting', 'invited', 'accepted')),
    invite_token TEXT UNIQUE,
    created_at   INTEGER NOT NULL,
    last_seen_at INTEGER,
    CHECK ((category_id IS NULL) <> (todo_id IS NULL))
);
CREATE UNIQUE INDEX shares_category_email ON shares(category_id, email) WHERE category_id IS NOT NULL;
CREATE UNIQUE INDEX shares_todo_email ON shares(todo_id, email) WHERE todo_id IS NOT NULL;
CREATE INDEX shares_user ON shares(user_id, status);
CREATE INDEX shares_email ON shares(email, status);

CREATE TABLE public_links (
    id             INTEGER PRIMARY KEY,
    owner_id       INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    category_id    INTEGER UNIQUE REFERENCES categories(id) ON DELETE CASCADE,
    todo_id        INTEGER UNIQUE REFERENCES todos(id) ON DELETE CASCADE,
    token          TEXT NOT NULL UNIQUE,
    show_completed INTEGER NOT NULL DEFAULT 1,
    view_count     INTEGER NOT NULL DEFAULT 0,
    last_viewed_at INTEGER,
    created_at     INTEGER NOT NULL,
    CHECK ((category_id IS NULL) <> (todo_id IS NULL))
);

CREATE TABLE feeds (
    id      INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    name    TEXT NOT NULL,
    colour  TEXT NOT NULL,
    UNIQUE (user_id, name)
);

CREATE TABLE events (
    id          INTEGER PRIMARY KEY,
    feed_id     INTEGER NOT NULL REFERENCES feeds(id) ON DELETE CASCADE,
    uid         TEXT NOT NULL DEFAULT '',
    summary     TEXT NOT NULL DEFAULT '',
    location    TEXT NOT NULL DEFAULT '',
    -- As the feed gives them: an instant in UTC with "Z", or wall time without a zone.
    starts_at   TEXT NOT NULL,
    ends_at     TEXT NOT NULL,
    all_day     INTEGER NOT NULL DEFAULT 0,
    -- The same moments as instants, for range queries.
    start_epoch INTEGER NOT NULL,
    end_epoch   INTEGER NOT NULL
);
CREATE INDEX events_feed_time ON events(feed_id, start_epoch);
)sql",
    // 2: token families (a login and every pair renewed from it), the pair a rotated refresh
    // token handed out (sealed with that token), and each account's own time zone.
    R"sql(
ALTER TABLE tokens ADD COLUMN family INTEGER;
ALTER TABLE tokens ADD COLUMN successor TEXT;
UPDATE tokens SET family = id WHERE kind = 'refresh';
CREATE INDEX tokens_family ON tokens(family);
ALTER TABLE users ADD COLUMN time_zone TEXT NOT NULL DEFAULT '';
)sql",
};

} // namespace

// The version is the number of entries in the array, so appending a step raises it by itself.
// Entry 0 takes a database from version 0 to 1 and entry 1 from 1 to 2; removing or reordering
// entries would break the match with the numbers stored in existing files.
int schemaVersion()
{
    return static_cast<int>(migrations.size());
}

void migrate(Connection &conn)
{
    // This is called once before the loop and again under each step's write lock, and it reads the
    // stored number anew both times. The Query ends with the lambda, so its statement is reset
    // before the next BEGIN and can be taken from the cache again.
    auto current = [&conn] {
        Query q = conn.query("PRAGMA user_version");
        // SQLite keeps user_version in the file header and starts it at 0, so a newly created,
        // empty file runs through the steps from the first one.
        return q.step() ? static_cast<int>(q.integer(0)) : 0;
    };
    int version = current();
    // This comes before the first write, so a file with unknown tables is left as it was: version
    // 3 is refused by a build that knows 2. The error carries code 0 because no SQLite call
    // failed.
    if (version > schemaVersion()) {
        throw DbError(0, "the database was written by a newer orvel-server (schema " + std::to_string(version)
                             + ", this build knows " + std::to_string(schemaVersion()) + ")");
    }
    // When the versions are equal the loop does not run and no write lock is taken. If the second
    // step fails, the first stays committed, and the next start reads version 1 and resumes from
    // there.
    for (int step = version; step < schemaVersion(); ++step) {
        // The transaction belongs to one pass of the loop and ends with it, before the next pass
        // sends its own BEGIN. The steps themselves must therefore contain no BEGIN or COMMIT.
        Transaction tx(conn);
        // Another process may have migrated while this one waited for the write lock.
        if (current() > step) {
            // Leaving without commit() rolls back an empty transaction and frees the lock. Say two
            // processes both read version 0 and the other one finishes first: this one then sees
            // 2, which is above step 0 and above step 1, and skips both.
            continue;
        }
        // exec() runs the many statements of a step in one call, and SQLite can roll back table
        // changes, so a failure halfway undoes the whole step. Foreign keys are on here and cannot
        // be switched off inside a transaction: a step that drops a parent table would also
        // trigger the ON DELETE actions of its children.
        conn.exec(migrations[static_cast<std::size_t>(step)]);
        conn.exec(("PRAGMA user_version = " + std::to_string(step + 1)).c_str());
        tx.commit();
    }
}

} // namespace orvel::server
