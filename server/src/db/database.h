// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orvel::server {

class DbError : public std::runtime_error
{
public:
    DbError(int code, const std::string &message)
        : std::runtime_error(message)
        , m_code(code)
    {
    }
    [[nodiscard]] int code() const { return m_code; }

private:
    int m_code;
};

// One prepared statement in use. Values are bound by position (1-based); the statement is reset
// and unbound when the Query goes away, so the connection can hand it out again.
class Query
{
public:
    Query(sqlite3_stmt *stmt, bool *busyFlag, bool owned);
    Query(Query &&other) noexcept;
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;
    Query &operator=(Query &&) = delete;
    ~Query();

    Query &bind(int index, std::int64_t value);
    Query &bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Query &bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    Query &bind(int index, double value);
    Query &bind(int index, std::string_view value);
    Query &bind(int index, const std::string &value) { return bind(index, std::string_view(value)); }
    Query &bind(int index, const char *value) { return bind(index, std::string_view(value)); }
    Query &bind(int index, std::nullopt_t);
    template<typename T>
    Query &bind(int index, const std::optional<T> &value)
    {
        return value ? bind(index, *value) : bind(index, std::nullopt);
    }

    // Advances to the next row; false when there is none.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] bool flag(int column) const { return integer(column) != 0; }
    [[nodiscard]] std::string text(int column) const;
    // Valid until the next step or the end of the query.
    [[nodiscard]] std::string_view view(int column) const;
    [[nodiscard]] std::optional<std::int64_t> optInteger(int column) const;
    [[nodiscard]] std::optional<std::string> optText(int column) const;

private:
    void check(int rc) const;

    sqlite3_stmt *m_stmt;
    bool *m_busy;
    bool m_owned;
};

// One SQLite connection with its cache of prepared statements. Not shared between threads.
class Connection
{
public:
    explicit Connection(const std::string &path);
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection();

    Query query(std::string_view sql);
    template<typename... Args>
    Query query(std::string_view sql, const Args &...args)
    {
        Query q = query(sql);
        int index = 0;
        (q.bind(++index, args), ...);
        return q;
    }

    // Statements without values: pragmas, schema, transactions.
    void exec(const char *sql);

    [[nodiscard]] std::int64_t lastInsertId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    [[nodiscard]] int changes() const;

private:
    struct Cached {
        sqlite3_stmt *stmt = nullptr;
        bool busy = false;
    };

    sqlite3 *m_db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Cached>> m_cache;
};

// A write transaction: takes the write lock at once (BEGIN IMMEDIATE) so that two writers never
// deadlock on a lock upgrade, and rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(Connection &conn);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction();
    void commit();

private:
    Connection &m_conn;
    bool m_done = false;
};

// The database file, opened with WAL and foreign keys, migrated on open. Hands out one
// connection per request from a pool; connections are opened on demand and kept. A new file is
// created readable by this account only (its WAL and shared-memory files take its mode).
class Database
{
public:
    enum class Open { CreateIfMissing, MustExist };
    explicit Database(std::string path, Open how = Open::CreateIfMissing);
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    ~Database();

    class Lease
    {
    public:
        Lease(Database &db, std::unique_ptr<Connection> conn);
        Lease(Lease &&) noexcept = default;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        Lease &operator=(Lease &&) = delete;
        ~Lease();
        Connection &operator*() const { return *m_conn; }
        Connection *operator->() const { return m_conn.get(); }

    private:
        Database *m_db;
        std::unique_ptr<Connection> m_conn;
    };

    Lease acquire();

    // A warning when other accounts can read or write the file, else nothing.
    [[nodiscard]] std::optional<std::string> exposureWarning() const;

    // Closes the idle connections; the last close checkpoints the write-ahead log.
    void close();

private:
    std::unique_ptr<Connection> open();
    void release(std::unique_ptr<Connection> conn);

    std::string m_path;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
};

} // namespace orvel::server
