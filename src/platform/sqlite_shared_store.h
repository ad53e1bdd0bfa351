// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/shared_store.h"

#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace orvel {

class SqliteConnection;

// The shared store as one SQLite file that the application, its background runs and the
// desktop widget open at the same time. Each write is one upsert of one key, so concurrent
// writers never lose each other's keys. A file that cannot be opened leaves the store
// unusable: every call then throws StoreError with the reason.
//
// A redraw request bumps a counter in the file; a process that called watch() sees the
// change through a file watcher and emits redrawRequested once per new counter value.
class SqliteSharedStore final : public SharedStore {
    Q_OBJECT
public:
    explicit SqliteSharedStore(const QString& path, QObject* parent = nullptr);
    ~SqliteSharedStore() override;

    // "orvel/shared-store.sqlite3" in the user's data folder. The folder is named after the
    // application rather than the running program so that orvel, its agent and the widget
    // all meet in the same file.
    [[nodiscard]] static QString defaultPath();
    // The process-wide store at defaultPath(), opened on first use.
    [[nodiscard]] static SqliteSharedStore& shared();

    [[nodiscard]] QString path() const { return m_path; }
    // Why the file could not be opened, or nothing when it is open.
    [[nodiscard]] std::optional<QString> openError() const { return m_openError; }

    [[nodiscard]] std::optional<StoreValue> read(const QString& key) override;
    void write(const QString& key, const StoreValue& value) override;
    void remove(const QString& key) override;
    void requestRedraw() override;

    // How many redraws have been requested on this file so far, by any process.
    [[nodiscard]] qint64 redrawSerial();
    // Starts emitting redrawRequested for requests made by other processes.
    void watch();

private:
    SqliteConnection& db();
    void checkForRedraw();

    QString m_path;
    std::unique_ptr<SqliteConnection> m_db;
    std::optional<QString> m_openError;
    QFileSystemWatcher* m_watcher = nullptr;
    qint64 m_seenSerial = 0;
};

} // namespace orvel
