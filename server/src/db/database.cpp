// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "db/database.h"

#include "db/schema.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvel::server {

// A Query holds its statement in one of two ways: with owned set it finalizes it at the end,
// otherwise it borrows a cached one and clears busyFlag to give it back. Either way it must end
// before its Connection, whose destructor finalizes the cached statements.
Query::Query(sqlite3_stmt *stmt, bool *busyFlag, bool owned)
    : m_stmt(stmt)
    , m_busy(busyFlag)
    , m_owned(owned)
{
}

Query::Query(Query &&other) noexcept
    : m_stmt(other.m_stmt)
    , m_busy(other.m_busy)
    , m_owned(other.m_owned)
{
    // The emptied source makes its destructor return early, so the statement is given back once.
    other.m_stmt = nullptr;
    other.m_busy = nullptr;
}

Query::~Query()
{
    if (!m_stmt) {
        return;
    }
    if (m_owned) {
        sqlite3_finalize(m_stmt);
        return;
    }
    // A reset ends the statement's read but keeps its bound values, so these are cleared
    // separately; otherwise the next user of the same SQL could inherit them. The busy flag drops
    // last, when the statement is ready for reuse.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (m_busy) {
        *m_busy = false;
    }
}

void Query::check(int rc) const
{
    if (rc != SQLITE_OK) {
        sqlite3 *db = sqlite3_db_handle(m_stmt);
        throw DbError(rc, sqlite3_errmsg(db));
    }
}

Query &Query::bind(int index, std::int64_t value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Query &Query::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Query &Query::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's string may be gone by
    // the time step() runs.
    check(sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Query &Query::bind(int index, std::nullopt_t)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

bool Query::step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // Whatever is neither a row nor the end is thrown, including a lock still held when the busy
    // timeout runs out. Extended codes are on, so a UNIQUE violation arrives as 2067 and not as
    // the general 19.
    sqlite3 *db = sqlite3_db_handle(m_stmt);
    throw DbError(rc, sqlite3_errmsg(db));
}

void Query::run()
{
    while (step()) {
    }
}

bool Query::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::int64_t Query::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string Query::text(int column) const
{
    return std::string(view(column));
}

std::string_view Query::view(int column) const
{
    // The text has to be fetched before its length: sqlite3_column_text() may convert the value to
    // UTF-8, and sqlite3_column_bytes() then counts that form. NULL gives an empty view, so use
    // optText() or isNull() where the difference matters.
    const unsigned char *p = sqlite3_column_text(m_stmt, column);
    if (!p) {
        return {};
    }
    return std::string_view(reinterpret_cast<const char *>(p), static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::optional<std::int64_t> Query::optInteger(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    return integer(column);
}

std::optional<std::string> Query::optText(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    return text(column);
}

Connection::Connection(const std::string &path)
{
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    // SQLite can hand back a handle even when opening fails. The message is copied out of it
    // first, because closing frees it.
    if (rc != SQLITE_OK) {
        std::string message = m_db ? sqlite3_errmsg(m_db) : "cannot open database";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(rc, "cannot open " + path + ": " + message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 10000);
    // Foreign keys are a per-connection setting that SQLite usually leaves off, and the ON DELETE
    // rules of the schema do nothing without it. That is why it is set here and not once for the
    // file.
    exec("PRAGMA foreign_keys = ON");
    exec("PRAGMA synchronous = NORMAL");
}

Connection::~Connection()
{
    // Statements go first: sqlite3_close() refuses to close a connection that still has
    // unfinalized ones.
    for (auto &[sql, cached] : m_cache) {
        sqlite3_finalize(cached->stmt);
    }
    m_cache.clear();
    sqlite3_close(m_db);
}

Query Connection::query(std::string_view sql)
{
    std::string key(sql);
    auto it = m_cache.find(key);
    // A statement has one cursor, so a loop over its rows that runs the same SQL inside must not
    // get the same copy. The inner call falls through and prepares a second one.
    if (it != m_cache.end() && !it->second->busy) {
        it->second->busy = true;
        return Query(it->second->stmt, &it->second->busy, false);
    }
    sqlite3_stmt *stmt = nullptr;
    // The length is passed, so sql need not end in a NUL. No tail pointer is taken: text after the
    // first statement is ignored, and several statements belong in exec().
    int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()),
                                it == m_cache.end() ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        throw DbError(rc, std::string(sqlite3_errmsg(m_db)) + " in: " + key);
    }
    if (it != m_cache.end()) {
        // The cached copy is in use further up the stack: this one lives only as long as the Query.
        return Query(stmt, nullptr, true);
    }
    // Cached lives on the heap so that the busy pointer held by the Query stays valid when the map
    // rehashes. Entries stay until the connection closes, so pass values as parameters rather than
    // building them into the SQL.
    auto cached = std::make_unique<Cached>();
    cached->stmt = stmt;
    cached->busy = true;
    bool *busy = &cached->busy;
    m_cache.emplace(std::move(key), std::move(cached));
    return Query(stmt, busy, false);
}

void Connection::exec(const char *sql)
{
    char *error = nullptr;
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        throw DbError(rc, message);
    }
}

std::int64_t Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Connection::changes() const
{
    return sqlite3_changes(m_db);
}

Transaction::Transaction(Connection &conn)
    : m_conn(conn)
{
    // If this throws, the destructor does not run and no ROLLBACK is sent. SQLite has no nested
    // BEGIN, so a second Transaction on the same connection fails here.
    m_conn.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_conn.exec("ROLLBACK");
        } catch (const DbError &) {
            // The transaction may already have been rolled back by SQLite after an error.
        }
    }
}

void Transaction::commit()
{
    m_conn.exec("COMMIT");
    // Set after COMMIT has succeeded; when COMMIT throws, the destructor still rolls back.
    m_done = true;
}

Database::Lease::Lease(Database &db, std::unique_ptr<Connection> conn)
    : m_db(&db)
    , m_conn(std::move(conn))
{
}

Database::Lease::~Lease()
{
    // A lease that was moved from holds no connection and returns nothing.
    if (m_conn) {
        m_db->release(std::move(m_conn));
    }
}

namespace {

// A database another account owns or may write could be swapped or edited under the service:
// its password hashes and tokens would no longer be its own.
void refuseForeignFile(const std::string &path, bool mustExist)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (!mustExist && errno == ENOENT) {
            return;
        }
        throw DbError(SQLITE_CANTOPEN, "cannot open " + path + ": " + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw DbError(SQLITE_CANTOPEN, "refusing to open " + path + ": it is not a regular file");
    }
    if (info.st_uid != ::geteuid()) {
        throw DbError(SQLITE_CANTOPEN, "refusing to open " + path + ": it belongs to another account (uid "
                                           + std::to_string(info.st_uid) + ")");
    }
    // This looks at the write bit for others: mode 0666 is refused, while 0644 passes here and is
    // reported by exposureWarning().
    if ((info.st_mode & S_IWOTH) != 0) {
        throw DbError(SQLITE_CANTOPEN, "refusing to open " + path
                                           + ": every account may write it; run chmod 600 on it if it is yours");
    }
}

} // namespace

Database::Database(std::string path, Open how)
    : m_path(std::move(path))
{
    struct stat info {};
    // lstat: a link, even one that points nowhere, is something already there.
    if (::lstat(m_path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            throw DbError(SQLITE_CANTOPEN, "cannot open " + m_path + ": " + std::strerror(errno));
        }
        if (how == Open::MustExist) {
            throw DbError(SQLITE_CANTOPEN, "there is no database at " + m_path);
        }
        // Created here rather than by SQLite, so that the mode does not depend on the umask, and
        // so that a link planted meanwhile is not followed.
        int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            throw DbError(SQLITE_CANTOPEN, "cannot create " + m_path + ": " + std::strerror(errno));
        }
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    refuseForeignFile(m_path, true);
    // SQLite opens these beside the database as they are.
    refuseForeignFile(m_path + "-wal", false);
    // The checks come before open(), since opening the database may already read or create these
    // side files. They may be absent, hence mustExist is false.
    refuseForeignFile(m_path + "-shm", false);
    auto conn = open();
    // WAL mode is stored in the database file, so setting it on this first connection also covers
    // those opened later.
    conn->exec("PRAGMA journal_mode = WAL");
    migrate(*conn);
    m_idle.push_back(std::move(conn));
}

std::optional<std::string> Database::exposureWarning() const
{
    struct stat info {};
    // The mask 077 covers the group and other bits: 0644 & 077 is 044, which gives a warning with
    // "mode 0644", and 0600 gives none.
    if (::stat(m_path.c_str(), &info) != 0 || (info.st_mode & 077) == 0) {
        return std::nullopt;
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return "warning: other accounts can read or write " + m_path + " (mode " + mode
           + "), which holds password and token hashes; run chmod 600 on it";
}

Database::~Database()
{
    close();
}

std::unique_ptr<Connection> Database::open()
{
    return std::make_unique<Connection>(m_path);
}

Database::Lease Database::acquire()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            auto conn = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(conn));
        }
    }
    // Opening happens outside the lock, so a slow open does not hold up other threads. The pool
    // has no limit and grows to the largest number of leases held at once.
    return Lease(*this, open());
}

void Database::release(std::unique_ptr<Connection> conn)
{
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(conn));
}

void Database::close()
{
    std::vector<std::unique_ptr<Connection>> idle;
    {
        std::lock_guard lock(m_mutex);
        // The connections are swapped out under the lock and closed after it, as a final
        // checkpoint can take time. A lease still out at this point returns to the pool later and
        // is closed by the next close().
        idle.swap(m_idle);
    }
    idle.clear();
}

} // namespace orvel::server
