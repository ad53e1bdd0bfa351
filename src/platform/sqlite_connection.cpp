// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/sqlite_connection.h"

#include "platform/shared_store.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace orvel {

namespace {
// Long enough for a widget process and a background run to finish their short writes.
constexpr int kBusyTimeoutMs = 5000;

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

bool SqliteConnection::makePrivateFolder(const QString& folder)
{
    if (QDir(folder).exists())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, kOwnerOnlyFile | QFileDevice::ExeOwner);
    return true;
}

void SqliteConnection::tightenFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        QFile::setPermissions(folder, kOwnerOnlyFile | QFileDevice::ExeOwner);
}

void SqliteConnection::makePrivateFile(const QString& path)
{
    // Made before SQLite opens it, so that it never exists with wider rights; SQLite gives
    // the -wal and -shm files the rights of the database file.
    //
    // Only a file that does not exist yet is opened here. Closing any descriptor of a file
    // drops every POSIX lock this process holds on it, including those of a connection that
    // has it open already (the application and its scheduler each hold one): another
    // process's last close would then take itself for the last user and delete the -wal and
    // -shm files under that connection, which from then on reads a stale snapshot. With
    // O_EXCL the descriptor is only ever one of a file that nobody here has open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    // Rights are changed by name, never through a descriptor of ours.
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(file) && QFile::permissions(file) != kOwnerOnlyFile)
            QFile::setPermissions(file, kOwnerOnlyFile);
    }
}

SqliteConnection::SqliteConnection(const QString& path)
    : m_path(path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePrivateFolder(folder)) {
        throw StoreError(QStringLiteral("Could not create the folder %1").arg(folder));
    }
    makePrivateFile(path);
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError(QStringLiteral("Could not open %1: %2").arg(path, reason));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    try {
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

SqliteConnection::~SqliteConnection()
{
    for (sqlite3_stmt* statement : std::as_const(m_statements)) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(m_db);
}

void SqliteConnection::fail(const QString& doing) const
{
    throw StoreError(QStringLiteral("%1 failed in %2: %3").arg(doing, m_path, QString::fromUtf8(sqlite3_errmsg(m_db))));
}

void SqliteConnection::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw StoreError(QStringLiteral("%1 (in %2)").arg(reason, m_path));
    }
}

SqliteConnection::Query SqliteConnection::prepare(const char* sql)
{
    sqlite3_stmt* statement = m_statements.value(sql);
    if (!statement) {
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            fail(QStringLiteral("Preparing a statement"));
        }
        m_statements.insert(sql, statement);
    }
    return Query(*this, statement);
}

SqliteConnection::Query::Query(SqliteConnection& connection, sqlite3_stmt* statement)
    : m_connection(connection)
    , m_statement(statement)
{
}

SqliteConnection::Query::~Query()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

SqliteConnection::Query& SqliteConnection::Query::bind(int index, qint64 value)
{
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK) {
        m_connection.fail(QStringLiteral("Binding a value"));
    }
    return *this;
}

SqliteConnection::Query& SqliteConnection::Query::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    if (sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        m_connection.fail(QStringLiteral("Binding a value"));
    }
    return *this;
}

SqliteConnection::Query& SqliteConnection::Query::bindNull(int index)
{
    if (sqlite3_bind_null(m_statement, index) != SQLITE_OK) {
        m_connection.fail(QStringLiteral("Binding a value"));
    }
    return *this;
}

bool SqliteConnection::Query::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    m_connection.fail(QStringLiteral("A query"));
}

void SqliteConnection::Query::run()
{
    while (next()) {
    }
}

bool SqliteConnection::Query::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool SqliteConnection::Query::isText(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_TEXT;
}

qint64 SqliteConnection::Query::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteConnection::Query::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

} // namespace orvel
