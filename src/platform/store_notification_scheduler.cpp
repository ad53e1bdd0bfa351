// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/store_notification_scheduler.h"

#include "platform/shared_store.h"
#include "platform/sqlite_connection.h"
#include "platform/sqlite_shared_store.h"


namespace orvel {

namespace {

// Keeps four SQLite tables through which code that schedules notices and an agent that shows them
// exchange work. schedule, show and snooze put rows in; takeDue removes and returns those whose
// moment has come, and takeWithdrawn drains the ids that cancel leaves behind. The methods share
// one connection, which db() opens on first use. Where rows are read and then changed on the
// strength of that read, both steps run under one write lock. A StoreError is turned into a
// NotificationError before it reaches the caller.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS scheduled_notices (
    id INTEGER PRIMARY KEY NOT NULL,
    at_ms INTEGER NOT NULL,
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    deadline_ms INTEGER,
    duration_ms INTEGER
);
CREATE TABLE IF NOT EXISTS withdrawn_notices (
    id INTEGER PRIMARY KEY NOT NULL
);
CREATE TABLE IF NOT EXISTS snoozed_notices (
    id INTEGER PRIMARY KEY NOT NULL
);
CREATE TABLE IF NOT EXISTS sighted_notices (
    id INTEGER PRIMARY KEY NOT NULL,
    at_ms INTEGER NOT NULL
);
)sql";

// Inverse of toMSecsSinceEpoch, which the writing methods use: 1500 is the instant 1.5 seconds
// after the epoch, expressed in local time. The time zone changes only how the moment reads, not
// the stored number.
QDateTime fromMs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

// Relies on column positions, so the SELECTs in pendingRequests and takeDue must keep the same
// seven columns in the same order. The query must stand on a row, that is, next() has just
// returned true.
PendingNotice rowToPending(const SqliteConnection::Query& query)
{
    PendingNotice pending;
    pending.notice.id = query.integer(0);
    pending.at = fromMs(query.integer(1));
    pending.notice.title = query.text(2);
    pending.notice.body = query.text(3);
    // NULL means that the notice has no deadline. Without this check integer() would read it as 0
    // and give a deadline in 1970.
    if (!query.isNull(4)) {
        pending.notice.deadline = fromMs(query.integer(4));
    }
    if (!query.isNull(5)) {
        pending.notice.durationMs = query.integer(5);
    }
    pending.snoozed = query.integer(6) != 0;
    return pending;
}

// Runs work in one write transaction, so that rows read and then deleted are the same rows
// whatever another process writes meanwhile.
template <typename Work>
void inWriteTransaction(SqliteConnection& connection, Work&& work)
{
    // Takes the write lock before work reads anything, so a second process waits here, up to the
    // busy timeout. It stands outside the try because a failed BEGIN leaves nothing to roll back.
    // Calls must not nest: SQLite refuses a BEGIN inside a transaction.
    connection.exec("BEGIN IMMEDIATE");
    try {
        work();
        connection.exec("COMMIT");
    } catch (...) {
        connection.exec("ROLLBACK");
        throw;
    }
}

} // namespace

// Opens nothing, so a bad path shows up only at the first call that needs db().
StoreNotificationScheduler::StoreNotificationScheduler(QString path, QDBusConnection /*bus*/)
    : m_path(std::move(path))
{
}

// Defined here because the header only forward-declares SqliteConnection, and unique_ptr needs the
// full type to delete it.
StoreNotificationScheduler::~StoreNotificationScheduler() = default;

StoreNotificationScheduler& StoreNotificationScheduler::shared()
{
    static StoreNotificationScheduler scheduler(SqliteSharedStore::defaultPath());
    return scheduler;
}

// The new connection stays local until the schema has run. If either step throws, m_db is still
// null and the next call tries again from the start.
SqliteConnection& StoreNotificationScheduler::db()
{
    if (!m_db) {
        try {
            auto connection = std::make_unique<SqliteConnection>(m_path);
            connection->exec(kSchema);
            m_db = std::move(connection);
        } catch (const StoreError& error) {
            throw NotificationError(error.message());
        }
    }
    return *m_db;
}

QCoro::Task<> StoreNotificationScheduler::initialize()
{
    db();
    co_return;
}

// Collects all rows before returning, so no statement stays open while the caller works on the
// list. The seventh column is 1 when the id has a snooze mark and 0 otherwise; notices with equal
// moments come in id order.
QCoro::Task<QList<PendingNotice>> StoreNotificationScheduler::pendingRequests()
{
    QList<PendingNotice> pending;
    try {
        auto query = db().prepare(
            "SELECT id, at_ms, title, body, deadline_ms, duration_ms, "
            "id IN (SELECT id FROM snoozed_notices) FROM scheduled_notices ORDER BY at_ms, id");
        while (query.next()) {
            pending.append(rowToPending(query));
        }
    } catch (const StoreError& error) {
        throw NotificationError(error.message());
    }
    co_return pending;
}

// Each id has at most one row: scheduling id 7 for 1000 and then for 2000 leaves a single row at
// 2000 with the newer texts. Called on its own, each of the three statements commits separately;
// inside snooze they belong to its transaction.
QCoro::Task<> StoreNotificationScheduler::schedule(Notice notice, QDateTime at)
{
    try {
        auto query = db().prepare(
            "INSERT INTO scheduled_notices (id, at_ms, title, body, deadline_ms, duration_ms) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
            "ON CONFLICT (id) DO UPDATE SET at_ms = excluded.at_ms, title = excluded.title, "
            "body = excluded.body, deadline_ms = excluded.deadline_ms, duration_ms = excluded.duration_ms");
        query.bind(1, qint64(notice.id)).bind(2, at.toMSecsSinceEpoch()).bind(3, notice.title).bind(4, notice.body);
        if (notice.deadline) {
            query.bind(5, notice.deadline->toMSecsSinceEpoch());
        } else {
            // Through the upsert this NULL also erases a deadline left by an earlier schedule of
            // the same id.
            query.bindNull(5);
        }
        if (notice.durationMs) {
            query.bind(6, *notice.durationMs);
        } else {
            query.bindNull(6);
        }
        query.run();
        // Scheduled again, it is no longer withdrawn, nor snoozed.
        db().prepare("DELETE FROM withdrawn_notices WHERE id = ?1").bind(1, qint64(notice.id)).run();
        db().prepare("DELETE FROM snoozed_notices WHERE id = ?1").bind(1, qint64(notice.id)).run();
    } catch (const StoreError& error) {
        throw NotificationError(error.message());
    }
    co_return;
}

// The id is recorded as withdrawn even when no row was waiting, since the notice may have been
// taken by takeDue already. Cancelling twice leaves one record.
QCoro::Task<> StoreNotificationScheduler::cancel(std::int64_t id)
{
    try {
        SqliteConnection& connection = db();
        connection.prepare("DELETE FROM scheduled_notices WHERE id = ?1").bind(1, qint64(id)).run();
        connection.prepare("DELETE FROM snoozed_notices WHERE id = ?1").bind(1, qint64(id)).run();
        // A notice the agent shows already is closed by it.
        connection.prepare("INSERT OR IGNORE INTO withdrawn_notices (id) VALUES (?1)").bind(1, qint64(id)).run();
    } catch (const StoreError& error) {
        throw NotificationError(error.message());
    }
    co_return;
}

void StoreNotificationScheduler::snooze(const Notice& notice, const QDateTime& at)
{
    try {
        SqliteConnection& connection = db();
        // schedule deletes the snooze mark of the id, so the mark has to be inserted after it. The
        // shared transaction keeps other connections from seeing the new moment without the mark.
        // schedule never suspends, so waitFor has nothing to wait for.
        inWriteTransaction(connection, [&] {
            QCoro::waitFor(schedule(notice, at));
            connection.prepare("INSERT OR IGNORE INTO snoozed_notices (id) VALUES (?1)").bind(1, qint64(notice.id)).run();
        });
    } catch (const StoreError& error) {
        throw NotificationError(error.message());
    }
}

// Because ids are unique in the table, showing an id that also waits for a later moment moves that
// row to now instead of adding a second one.
QCoro::Task<> StoreNotificationScheduler::show(Notice notice)
{
    // Shown by the agent like every other notice, so that it owns every notice on screen (the
    // resident one above all) and a click on any of them works the same way.
    co_await schedule(std::move(notice), QDateTime::currentDateTime());
}

QCoro::Task<> StoreNotificationScheduler::requestPermission()
{
    co_return;
}

QCoro::Task<std::optional<bool>> StoreNotificationScheduler::canScheduleExactAlarms()
{
    co_return true;
}

QCoro::Task<> StoreNotificationScheduler::requestExactAlarmPermission()
{
    co_return;
}

// True when this id was not last recorded with this very moment. Only the latest moment is kept:
// (7, 1000) gives true, a repeat false, (7, 2000) true, and (7, 1000) after that true again.
QCoro::Task<bool> StoreNotificationScheduler::claimFirstSight(std::int64_t id, QDateTime at)
{
    bool first = false;
    try {
        SqliteConnection& connection = db();
        const qint64 atMs = at.toMSecsSinceEpoch();
        // Read first: a pair seen before costs no write.
        {
            auto seen = connection.prepare("SELECT at_ms FROM sighted_notices WHERE id = ?1");
            seen.bind(1, qint64(id));
            if (seen.next() && seen.integer(0) == atMs) {
                co_return false;
            }
        }
        // Asks again under the write lock, because two processes can both pass the first read. The
        // one that gets the lock second finds the row of the other and returns false. The first
        // query was closed by its block, so no old read snapshot stands in the way of the write.
        inWriteTransaction(connection, [&] {
            {
                auto seen = connection.prepare("SELECT at_ms FROM sighted_notices WHERE id = ?1");
                seen.bind(1, qint64(id));
                first = !seen.next() || seen.integer(0) != atMs;
            }
            if (first) {
                connection
                    .prepare("INSERT INTO sighted_notices (id, at_ms) VALUES (?1, ?2) "
                             "ON CONFLICT (id) DO UPDATE SET at_ms = excluded.at_ms")
                    .bind(1, qint64(id))
                    .bind(2, atMs)
                    .run();
            }
        });
    } catch (const StoreError& error) {
        throw NotificationError(error.message());
    }
    co_return first;
}

// The limit is exclusive: with a moment of 1000, a sight at 999 goes and one at 1000 stays. The
// read beforehand avoids a write when nothing is old enough.
QCoro::Task<> StoreNotificationScheduler::forgetSightsBefore(QDateTime moment)
{
    try {
        SqliteConnection& connection = db();
        const qint64 ms = moment.toMSecsSinceEpoch();
        bool any = false;
        {
            auto old = connection.prepare("SELECT 1 FROM sighted_notices WHERE at_ms < ?1 LIMIT 1");
            old.bind(1, ms);
            any = old.next();
        }
        if (any) {
            connection.prepare("DELETE FROM sighted_notices WHERE at_ms < ?1").bind(1, ms).run();
        }
    } catch (const StoreError& error) {
        throw NotificationError(error.message());
    }
    co_return;
}

QList<std::int64_t> StoreNotificationScheduler::takeWithdrawn()
{
    QList<std::int64_t> ids;
    try {
        SqliteConnection& connection = db();
        // Looked at first without a write: an agent that finds nothing writes nothing.
        {
            auto any = connection.prepare("SELECT 1 FROM withdrawn_notices LIMIT 1");
            if (!any.next()) {
                return ids;
            }
        }
        // The list is filled only here, under the lock, so two callers cannot receive the same id.
        // If a step throws, the rollback keeps the rows and the partly filled list is lost with
        // the exception, so a later call finds them again.
        inWriteTransaction(connection, [&] {
            {
                auto select = connection.prepare("SELECT id FROM withdrawn_notices ORDER BY id");
                while (select.next()) {
                    ids.append(select.integer(0));
                }
            }
            for (const std::int64_t id : std::as_const(ids)) {
                connection.prepare("DELETE FROM withdrawn_notices WHERE id = ?1").bind(1, qint64(id)).run();
            }
        });
    } catch (const StoreError& error) {
        throw NotificationError(error.message());
    }
    return ids;
}

std::optional<QDateTime> StoreNotificationScheduler::nextMoment()
{
    try {
        auto query = db().prepare("SELECT MIN(at_ms) FROM scheduled_notices");
        // MIN over an empty table still yields one row, holding NULL, so next() alone does not
        // tell whether a notice waits. The result may lie in the past when a due row has not been
        // taken yet.
        if (query.next() && !query.isNull(0)) {
            return fromMs(query.integer(0));
        }
    } catch (const StoreError& error) {
        throw NotificationError(error.message());
    }
    return std::nullopt;
}

// Only a difference between two results of this same connection means something; the number itself
// does not.
qint64 StoreNotificationScheduler::dataVersion()
{
    try {
        auto query = db().prepare("PRAGMA data_version");
        return query.next() ? query.integer(0) : 0;
    } catch (const StoreError& error) {
        throw NotificationError(error.message());
    }
}

// The limit is inclusive: with rows at 1000, 2000 and 3000 and now at 2000, the first two are
// returned and removed. On failure the rollback leaves them all for a later call.
QCoro::Task<QList<PendingNotice>> StoreNotificationScheduler::takeDue(QDateTime now)
{
    QList<PendingNotice> due;
    try {
        SqliteConnection& connection = db();
        const qint64 nowMs = now.toMSecsSinceEpoch();
        // Nothing due is the common case: answered by a read, without a write transaction.
        bool any = false;
        {
            auto first = connection.prepare("SELECT 1 FROM scheduled_notices WHERE at_ms <= ?1 LIMIT 1");
            first.bind(1, nowMs);
            any = first.next();
        }
        if (any) {
            inWriteTransaction(connection, [&] {
                {
                    auto select = connection.prepare(
                        "SELECT id, at_ms, title, body, deadline_ms, duration_ms, "
                        "id IN (SELECT id FROM snoozed_notices) FROM scheduled_notices WHERE at_ms <= ?1 "
                        "ORDER BY at_ms, id");
                    select.bind(1, nowMs);
                    while (select.next()) {
                        due.append(rowToPending(select));
                    }
                }
                // Matches exactly the rows just read, since the same nowMs is used and the lock
                // keeps other writers out in between.
                connection.prepare("DELETE FROM scheduled_notices WHERE at_ms <= ?1").bind(1, nowMs).run();
                // The marks are cleared after the select has copied them into the list, so the
                // caller still sees snoozed as true for these notices.
                for (const PendingNotice& taken : std::as_const(due)) {
                    if (taken.snoozed) {
                        connection.prepare("DELETE FROM snoozed_notices WHERE id = ?1").bind(1, qint64(taken.notice.id)).run();
                    }
                }
            });
        }
    } catch (const StoreError& error) {
        throw NotificationError(error.message());
    }
    co_return due;
}

} // namespace orvel
