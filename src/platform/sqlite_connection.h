// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace orvel {

// One connection to the shared SQLite file, set up so that several processes can use the
// file at once: write-ahead log, a busy timeout instead of immediate "database is locked",
// and prepared statements kept for the life of the connection. Failures throw StoreError.
class SqliteConnection {
public:
    // Opens (and creates, with its folder) the database file. The file and a folder made
    // here are readable by their owner only, whatever the umask; an existing file (and its
    // -wal and -shm companions) is tightened to that on open.
    explicit SqliteConnection(const QString& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Gives an existing folder to its owner alone (rwx------).
    static void tightenFolder(const QString& folder);

    // Runs statements that take no parameters and return nothing of interest.
    void exec(const char* sql);

    // A prepared statement in use; it is reset and its bindings cleared when it goes.
    class Query {
    public:
        Query(SqliteConnection& connection, sqlite3_stmt* statement);
        ~Query();
        Query(const Query&) = delete;
        Query& operator=(const Query&) = delete;

        Query& bind(int index, qint64 value);
        Query& bind(int index, const QString& value);
        Query& bindNull(int index);
        // Steps once: true while a row is available, false when done.
        bool next();
        // Steps to completion, for statements that return no rows.
        void run();

        [[nodiscard]] bool isNull(int column) const;
        [[nodiscard]] bool isText(int column) const;
        [[nodiscard]] qint64 integer(int column) const;
        [[nodiscard]] QString text(int column) const;

    private:
        SqliteConnection& m_connection;
        sqlite3_stmt* m_statement;
    };

    // The statement for sql, prepared on first use and then reused.
    Query prepare(const char* sql);

    [[nodiscard]] QString path() const { return m_path; }

private:
    static bool makePrivateFolder(const QString& folder);
    static void makePrivateFile(const QString& path);
    [[noreturn]] void fail(const QString& doing) const;

    QString m_path;
    sqlite3* m_db = nullptr;
    QHash<const char*, sqlite3_stmt*> m_statements;
};

} // namespace orvel
