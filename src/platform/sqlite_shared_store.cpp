// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/sqlite_shared_store.h"

#include "platform/sqlite_connection.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>

namespace orvel {

namespace {

enum Kind : qint64 { kInteger = 0, kText = 1, kFlag = 2 };

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS shared_values (
    key TEXT PRIMARY KEY NOT NULL,
    kind INTEGER NOT NULL,
    value
);
CREATE TABLE IF NOT EXISTS shared_counters (
    name TEXT PRIMARY KEY NOT NULL,
    value INTEGER NOT NULL
);
)sql";

} // namespace

SqliteSharedStore::SqliteSharedStore(const QString& path, QObject* parent)
    : SharedStore(parent)
    , m_path(path)
{
    try {
        m_db = std::make_unique<SqliteConnection>(path);
        m_db->exec(kSchema);
    } catch (const StoreError& error) {
        m_db.reset();
        m_openError = error.message();
    }
}

SqliteSharedStore::~SqliteSharedStore() = default;

QString SqliteSharedStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/orvel/shared-store.sqlite3");
}

namespace {

// The app's data folder holds task titles and reminder texts: its owner's alone, also when an
// older version made it readable by everyone.
QString privateDefaultPath()
{
    const QString path = SqliteSharedStore::defaultPath();
    SqliteConnection::tightenFolder(QFileInfo(path).absolutePath());
    return path;
}

} // namespace

SqliteSharedStore& SqliteSharedStore::shared()
{
    static SqliteSharedStore store(privateDefaultPath());
    return store;
}

SqliteConnection& SqliteSharedStore::db()
{
    if (!m_db) {
        throw StoreError(m_openError.value_or(QStringLiteral("The shared store is not open")));
    }
    return *m_db;
}

std::optional<StoreValue> SqliteSharedStore::read(const QString& key)
{
    auto query = db().prepare("SELECT kind, value FROM shared_values WHERE key = ?1");
    query.bind(1, key);
    if (!query.next() || query.isNull(1)) {
        return std::nullopt;
    }
    switch (query.integer(0)) {
    case kInteger:
        return StoreValue(query.integer(1));
    case kText:
        return StoreValue(query.text(1));
    case kFlag:
        return StoreValue(query.integer(1) != 0);
    default:
        throw StoreError(QStringLiteral("%1 holds a value of unknown kind %2").arg(key).arg(query.integer(0)));
    }
}

void SqliteSharedStore::write(const QString& key, const StoreValue& value)
{
    auto query = db().prepare(
        "INSERT INTO shared_values (key, kind, value) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    query.bind(1, key);
    if (const auto* integer = std::get_if<qint64>(&value)) {
        query.bind(2, qint64(kInteger)).bind(3, *integer);
    } else if (const auto* text = std::get_if<QString>(&value)) {
        query.bind(2, qint64(kText)).bind(3, *text);
    } else {
        query.bind(2, qint64(kFlag)).bind(3, qint64(std::get<bool>(value) ? 1 : 0));
    }
    query.run();
}

void SqliteSharedStore::remove(const QString& key)
{
    db().prepare("DELETE FROM shared_values WHERE key = ?1").bind(1, key).run();
}

qint64 SqliteSharedStore::redrawSerial()
{
    auto query = db().prepare("SELECT value FROM shared_counters WHERE name = 'redraw'");
    return query.next() ? query.integer(0) : 0;
}

void SqliteSharedStore::requestRedraw()
{
    db().prepare("INSERT INTO shared_counters (name, value) VALUES ('redraw', 1) "
                 "ON CONFLICT (name) DO UPDATE SET value = value + 1")
        .run();
    // Our own watcher will see the file change too; remember the new value so that the
    // request is announced only once in this process.
    m_seenSerial = redrawSerial();
    Q_EMIT redrawRequested();
}

void SqliteSharedStore::watch()
{
    if (m_watcher || !m_db) {
        return;
    }
    m_seenSerial = redrawSerial();
    m_watcher = new QFileSystemWatcher(this);
    // With a write-ahead log, commits land in the -wal file and reach the main file only at
    // checkpoints, so both are watched.
    const QStringList files{m_path, m_path + QStringLiteral("-wal")};
    for (const QString& file : files) {
        if (QFileInfo::exists(file)) {
            m_watcher->addPath(file);
        }
    }
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& file) {
        // A checkpoint may replace the file; watch the new one.
        if (!m_watcher->files().contains(file) && QFileInfo::exists(file)) {
            m_watcher->addPath(file);
        }
        checkForRedraw();
    });
}

void SqliteSharedStore::checkForRedraw()
{
    try {
        const qint64 serial = redrawSerial();
        if (serial != m_seenSerial) {
            m_seenSerial = serial;
            Q_EMIT redrawRequested();
        }
    } catch (const StoreError&) {
        // A busy or vanished file: the next change looks again.
    }
}

} // namespace orvel
