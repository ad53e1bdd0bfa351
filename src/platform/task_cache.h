// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/calendar_event.h"
#include "models/category.h"
#include "models/todo.h"
#include "models/user.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <optional>

class QTimer;

namespace orvel {

// What the last successful load of one account brought, kept so that the next start can show
// it before (or without) the service.
struct CachedTasks {
    User user;
    QDateTime savedAt;
    QList<Todo> todos;
    QList<Category> categories;
    QList<CalendarEvent> events;

    bool operator==(const CachedTasks&) const = default;
};

// The file form of a CachedTasks: JSON with the service's own keys, so that reading it back
// goes through the same record readers as an answer of the service.
[[nodiscard]] QByteArray encodeCachedTasks(const CachedTasks& tasks);
// Nothing for text that does not read, another format version, or any record that does not
// read: a cache is all or nothing.
[[nodiscard]] std::optional<CachedTasks> decodeCachedTasks(const QByteArray& bytes);

// Whether two users are the same account, as far as the client can tell.
[[nodiscard]] bool sameAccount(const User& a, const User& b);

// The local copy of the signed-in account's tasks, groups and events, in one file that only
// its owner can read (folder 0700, file 0600 whatever the umask). Saves are gathered for a
// moment and written on a worker thread by replacing the file, so that a frame never waits for
// the disk and a crash never leaves half a file. A file that does not read, or was written by
// another format version, is ignored and replaced by the next save.
class TaskCache : public QObject {
    Q_OBJECT
public:
    static constexpr int saveDelayMs = 400;

    explicit TaskCache(QString path, QObject* parent = nullptr);
    // Writes what is still waiting.
    ~TaskCache() override;

    // "orvel/offline/tasks.json" in the user's data folder.
    [[nodiscard]] static QString defaultPath();
    [[nodiscard]] QString path() const { return m_path; }

    // The copy on disk, read once on first use; nothing when there is none or it does not read.
    [[nodiscard]] const std::optional<CachedTasks>& stored();
    // The stored copy when it belongs to the account set by setAccount(), else nothing.
    [[nodiscard]] std::optional<CachedTasks> storedForAccount();

    // The signed-in account: saves are made for it, and a stored copy of another account is
    // dropped. Nothing stops saving.
    void setAccount(std::optional<User> user);
    [[nodiscard]] const std::optional<User>& account() const { return m_account; }

    // Keeps these lists for the current account (nothing without one), shortly and off the UI
    // thread.
    void save(QList<Todo> todos, QList<Category> categories, QList<CalendarEvent> events, QDateTime savedAt);
    // Writes a waiting save now and waits until every write has landed.
    void flush();
    // Forgets everything: the file, the stored copy and a waiting save.
    void clear();

private:
    void writeLater();
    void startWrite();
    static void writeFile(const QString& path, const QByteArray& bytes);

    QString m_path;
    std::optional<User> m_account;
    bool m_read = false;
    std::optional<CachedTasks> m_stored;
    std::optional<CachedTasks> m_pending;
    QTimer* m_delay;
    QThreadPool m_writer;
    // A write started before a clear() must not bring the file back.
    std::atomic<quint64> m_generation{0};
    QMutex m_fileLock;
};

} // namespace orvel
