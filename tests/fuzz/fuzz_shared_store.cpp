// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Arbitrary rows in the shared store's file, as another process, an older version or a damaged
// disk could leave them: any kind number and any stored type under the keys the app reads, and
// any values in the scheduled notices. Everything that reads them back (the store's typed
// reads, the settings, the notice scheduler) gives a value or its own error, never a crash,
// and the settings always come out in range.
#include "platform/notification_scheduler.h"
#include "platform/shared_store.h"
#include "platform/sqlite_shared_store.h"
#include "platform/store_notification_scheduler.h"
#include "services/settings_service.h"

#include "support/await_task.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

using namespace orvel;

namespace {

// Every input is decoded into rows by writeRows(), over a plain SQLite connection, and then read
// back through the app's own classes on the same file by readValues(), readSettings() and
// readNotices(). Bytes hands the input out front to back, so the order of the calls on it is the
// input format, and changing that order changes what saved inputs mean. The stores are opened once
// and kept for the whole process, while the rows are replaced for each input. A broken expectation
// aborts here, and an exception that nobody catches ends the run as well.
void require(bool holds)
{
    if (!holds)
        std::abort();
}

// Used both to write rows and to read them back, so readValues() also asks for keys the input
// never stored. The name with a trailing space is a different key from "widget_opacity" and must
// not be mixed up with it.
const std::array<const char*, 14> kKeys{
    "app_theme",       "widget_theme",      "widget_sort",      "widget_opacity",         "default_view",
    "now_notification", "collapsed_groups", "group_count",      "group_0_name",           "group_0_count",
    "group_0_item_0_id", "group_0_item_0_title", "widget_opacity ", ""};

// The fuzz input read front to back; reads past the end give zeros.
class Bytes {
public:
    // Keeps only a pointer to the input, which must outlive this object and any view taken from
    // it.
    Bytes(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    [[nodiscard]] bool atEnd() const { return m_pos >= m_size; }
    std::uint8_t byte() { return atEnd() ? 0 : m_data[m_pos++]; }
    // The first byte read is the highest: 01 02 followed by the end of the input gives
    // 0x0102000000000000. Collecting in an unsigned value keeps the shifts well defined.
    std::int64_t int64()
    {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = (value << 8) | byte();
        return static_cast<std::int64_t>(value);
    }
    std::string_view piece()
    {
        const std::size_t length = std::min<std::size_t>(byte(), m_size - std::min(m_pos, m_size));
        const std::string_view out(reinterpret_cast<const char*>(m_data) + m_pos, length);
        m_pos += length;
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Binds a value of a type the input picks: nothing, an integer (small or any), a real, text
// (any bytes, valid UTF-8 or not) or a blob.
void bindAny(sqlite3_stmt* statement, int index, Bytes& in)
{
    // Past the end of the input byte() gives 0, so the columns of a row that is cut short are
    // bound as NULL.
    switch (in.byte() % 6) {
    case 0:
        sqlite3_bind_null(statement, index);
        break;
    case 1:
        // The cast gives small numbers of both signs, -128 to 127: byte 0xFF is stored as -1.
        sqlite3_bind_int64(statement, index, static_cast<std::int8_t>(in.byte()));
        break;
    case 2:
        sqlite3_bind_int64(statement, index, in.int64());
        break;
    case 3: {
        const std::int64_t bits = in.int64();
        double real = 0;
        // Copying the bits reaches every double, infinities included. SQLite turns a NaN into
        // NULL.
        std::memcpy(&real, &bits, sizeof real);
        sqlite3_bind_double(statement, index, real);
        break;
    }
    case 4: {
        const std::string_view text = in.piece();
        // The view points into the fuzz input, so SQLite is told to make its own copy.
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const std::string_view blob = in.piece();
        sqlite3_bind_blob(statement, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

QString storePath()
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + QStringLiteral("/orvel-fuzz-shared-%1.sqlite3").arg(::getpid());
}

// Members are destroyed in reverse order, so settings, which is built on *store, goes before the
// store does.
struct Stores {
    QString path = storePath();
    sqlite3* raw = nullptr;
    std::unique_ptr<SqliteSharedStore> store;
    std::unique_ptr<StoreNotificationScheduler> scheduler;
    std::unique_ptr<SettingsService> settings;
};

// Built on the first call, which comes after LLVMFuzzerInitialize() has made the application
// object. Later calls return the same stores.
Stores& stores()
{
    static Stores s = [] {
        Stores made;
        // A file left by an earlier process with the same id would otherwise be opened with its
        // old content.
        QFile::remove(made.path);
        made.store = std::make_unique<SqliteSharedStore>(made.path);
        made.scheduler = std::make_unique<StoreNotificationScheduler>(made.path, QDBusConnection(QString()));
        test::awaitTask(made.scheduler->initialize());
        made.settings = std::make_unique<SettingsService>(*made.store);
        // Opened after the store and the scheduler, because this connection creates no tables
        // itself and writeRows() needs both to exist.
        require(sqlite3_open(QFile::encodeName(made.path).constData(), &made.raw) == SQLITE_OK);
        // Several connections use the file, so a locked database is waited for up to a second
        // instead of failing at once.
        sqlite3_busy_timeout(made.raw, 1000);
        return made;
    }();
    return s;
}

void writeRows(sqlite3* db, Bytes& in)
{
    // Starting from empty tables makes the rows depend on this input alone, so a finding can be
    // replayed from its file.
    sqlite3_exec(db, "DELETE FROM shared_values; DELETE FROM scheduled_notices;", nullptr, nullptr, nullptr);
    sqlite3_stmt* value = nullptr;
    sqlite3_stmt* notice = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO shared_values (key, kind, value) VALUES (?1, ?2, ?3)", -1, &value,
                       nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO scheduled_notices (id, at_ms, title, body, deadline_ms, duration_ms) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       -1, &notice, nullptr);
    require(value && notice);
    // Each round uses up at least one byte, so the loop ends with the input or after 64 rows,
    // whichever comes first.
    for (int rows = 0; rows < 64 && !in.atEnd(); ++rows) {
        if (in.byte() % 2 == 0) {
            const char* key = kKeys[in.byte() % kKeys.size()];
            sqlite3_bind_text(value, 1, key, -1, SQLITE_STATIC);
            const std::uint8_t kind = in.byte();
            // Kind bytes below 0xF0 are reduced to 0-3, so 5 becomes 1. The remaining 16 of the
            // 256 values store anything at all as the kind.
            if (kind < 0xF0)
                sqlite3_bind_int64(value, 2, kind % 4);
            else
                bindAny(value, 2, in);
            bindAny(value, 3, in);
            // The result is ignored: a row that the table's constraints refuse is simply not
            // stored. The reset makes the statement ready for the next row, and old bindings do no
            // harm since each round sets every parameter again.
            sqlite3_step(value);
            sqlite3_reset(value);
        } else {
            for (int column = 1; column <= 6; ++column)
                bindAny(notice, column, in);
            sqlite3_step(notice);
            sqlite3_reset(notice);
        }
    }
    sqlite3_finalize(value);
    sqlite3_finalize(notice);
}

void readValues(SharedStore& store)
{
    for (const char* name : kKeys) {
        const QString key = QString::fromUtf8(name);
        std::optional<StoreValue> value;
        try {
            value = store.read(key);
        } catch (const StoreError& error) {
            // An unreadable row is a valid outcome as long as the error says something. The typed
            // reads are then skipped, as there is no value to compare them with.
            require(!error.message().isEmpty());
            continue;
        }
        // The typed reads agree with the plain one: the value, nothing, or a type error.
        const auto check = [&](auto read, auto* typed) {
            // typed is null when nothing is stored or when the value has another type. For a
            // stored integer 5, readInteger() must return 5, while readText() must throw, which is
            // accepted below because value is set and typed is null. With nothing stored, the read
            // must return nothing and must not throw.
            try {
                const auto got = read();
                require(!value ? !got : (typed && got && *got == *typed));
            } catch (const StoreError&) {
                require(value && !typed);
            }
        };
        check([&] { return store.readInteger(key); }, value ? std::get_if<qint64>(&*value) : nullptr);
        check([&] { return store.readText(key); }, value ? std::get_if<QString>(&*value) : nullptr);
        check([&] { return store.readFlag(key); }, value ? std::get_if<bool>(&*value) : nullptr);
    }
}

// Nothing is caught here, unlike in the other two readers: the settings have to come up with a
// usable value whatever the rows hold.
void readSettings(SettingsService& settings)
{
    static_cast<void>(test::awaitTask(settings.appTheme()));
    static_cast<void>(test::awaitTask(settings.widgetTheme()));
    static_cast<void>(test::awaitTask(settings.widgetSort()));
    static_cast<void>(test::awaitTask(settings.defaultView()));
    static_cast<void>(test::awaitTask(settings.nowNotice()));
    const int opacity = test::awaitTask(settings.widgetOpacity());
    require(opacity >= 0 && opacity <= 100);
    const QList<std::int64_t> collapsed = test::awaitTask(settings.collapsedGroups());
    // indexOf() finds the first occurrence, so this fails on duplicates: in 4, 7, 4 the last
    // element is found at 0 instead of 2.
    for (qsizetype i = 0; i < collapsed.size(); ++i)
        require(collapsed.indexOf(collapsed.at(i)) == i);
}

void readNotices(StoreNotificationScheduler& scheduler)
{
    // A fixed moment, the start of 2026 in UTC, so that the same rows are due on every run.
    static const QDateTime now = QDateTime::fromMSecsSinceEpoch(1767225600000LL);
    try {
        static_cast<void>(scheduler.nextMoment());
        const QList<PendingNotice> pending = test::awaitTask(scheduler.pendingRequests());
        const QList<PendingNotice> due = test::awaitTask(scheduler.takeDue(now));
        require(due.size() <= pending.size());
        const QList<PendingNotice> left = test::awaitTask(scheduler.pendingRequests());
        // Taking the due notices must remove exactly those: of five pending with two due, three
        // remain.
        require(left.size() + due.size() == pending.size());
        // The time can come from any stored number, so formatting it also tries dates far out of
        // the usual range.
        for (const PendingNotice& notice : due)
            static_cast<void>(notice.at.toString(Qt::ISODate));
    } catch (const NotificationError& error) {
        require(!error.message().isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16 * 1024)
        return 0;
    Stores& s = stores();
    Bytes in(data, size);
    writeRows(s.raw, in);
    readValues(*s.store);
    readSettings(*s.settings);
    // Comes last because takeDue() removes rows.
    readNotices(*s.scheduler);
    return 0;
}
