// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_shared_store.h"
#include "platform/sqlite_shared_store.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// Exercises the shared key-value store: the SQLite one on real files in temporary folders,
// covering permissions, typed reads, reopening, failed opens, concurrent writers and redraw
// requests, and the in-memory one for failures set up on demand. The SQLite tests build their
// stores on storePath, whose data subfolder is absent in a fresh temporary folder, so opening has
// to create it. Inner blocks destroy a store before its file is inspected, altered or opened
// again.
QString storePath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("data/shared.sqlite3"));
}

// Masks the stat result down to the nine permission bits, so 0100600 for a regular file becomes
// 0600. A path that cannot be examined gives -1, which equals no mode, so a missing file fails the
// comparison.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 0777);
}

// Sets the process umask for the life of the guard.
class UmaskGuard {
public:
    // umask installs the new mask and returns the previous one in the same call, which is how
    // m_old gets the value the destructor puts back.
    explicit UmaskGuard(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskGuard() { ::umask(m_old); }
    // Not copyable, because a copy would restore the mask a second time, possibly while another
    // guard is in force.
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t m_old;
};

} // namespace

TEST(SqliteSharedStore, TheFileItsCompanionsAndANewFolderAreTheOwnersAloneWhateverTheUmask)
{
    QTemporaryDir dir;
    // With a mask of 0 the system strips no bits from new files, so the 0600 and 0700 expected
    // below must come from the store itself.
    const UmaskGuard open(0);
    {
        SqliteSharedStore store(storePath(dir));
        store.write(QStringLiteral("title"), QStringLiteral("Call the bank"));
        // Checked while the store is open, since SQLite normally deletes the write-ahead log when
        // the last connection closes.
        EXPECT_EQ(modeOf(storePath(dir) + QStringLiteral("-wal")), 0600);
    }
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("data"))), 0700);
    EXPECT_EQ(modeOf(storePath(dir)), 0600);
}

TEST(SqliteSharedStore, AWideOpenFileFromBeforeIsTightenedOnOpen)
{
    QTemporaryDir dir;
    {
        SqliteSharedStore store(storePath(dir));
        store.write(QStringLiteral("title"), QStringLiteral("Call the bank"));
    }
    // 0644 adds read access for group and others; opening has to take it away again and still
    // leave the stored title readable.
    ASSERT_EQ(::chmod(QFile::encodeName(storePath(dir)).constData(), 0644), 0);

    SqliteSharedStore store(storePath(dir));
    EXPECT_EQ(modeOf(storePath(dir)), 0600);
    EXPECT_EQ(store.readText(QStringLiteral("title")), QStringLiteral("Call the bank"));
}

TEST(TestProgram, WritesItsAppDataIntoAFolderOfItsOwn)
{
    // Running the tests must never touch the developer's own app data.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_TRUE(data.startsWith(QDir::tempPath())) << data.toStdString();
    EXPECT_NE(SqliteSharedStore::defaultPath().indexOf(QStringLiteral("/orvel-test-")), -1);
}

TEST(SqliteSharedStore, KeepsEachTypeAndReadsMissingKeysAsAbsent)
{
    QTemporaryDir dir;
    SqliteSharedStore store(storePath(dir));
    // The constructor reports a failed open through openError instead of throwing, so this is
    // checked before the store is used.
    ASSERT_FALSE(store.openError().has_value());

    store.write(QStringLiteral("count"), qint64(-7));
    // Quotes, a semicolon and a non-ASCII letter: the text comes back unchanged only if it is
    // handled as data and not as part of a statement.
    store.write(QStringLiteral("name"), QStringLiteral("Zoë, \"quoted\"; DROP TABLE x"));
    store.write(QStringLiteral("on"), true);
    store.write(QStringLiteral("off"), false);

    EXPECT_EQ(store.readInteger(QStringLiteral("count")), qint64(-7));
    EXPECT_EQ(store.readText(QStringLiteral("name")), QStringLiteral("Zoë, \"quoted\"; DROP TABLE x"));
    EXPECT_EQ(store.readFlag(QStringLiteral("on")), true);
    EXPECT_EQ(store.readFlag(QStringLiteral("off")), false);
    EXPECT_FALSE(store.read(QStringLiteral("missing")).has_value());

    store.remove(QStringLiteral("count"));
    EXPECT_FALSE(store.readInteger(QStringLiteral("count")).has_value());
}

TEST(SqliteSharedStore, WriteReplacesValueOfAnotherTypeAndTypedReadRefusesMismatch)
{
    QTemporaryDir dir;
    SqliteSharedStore store(storePath(dir));
    store.write(QStringLiteral("k"), QStringLiteral("text"));
    // The integer takes the place of the text under the same key, so no older text value may
    // remain for readText to find.
    store.write(QStringLiteral("k"), qint64(3));

    EXPECT_EQ(store.readInteger(QStringLiteral("k")), qint64(3));
    // A value of the wrong type throws, while a missing key reads as an empty optional, so a
    // caller can tell the two apart.
    EXPECT_THROW((void)store.readText(QStringLiteral("k")), StoreError);
    EXPECT_THROW((void)store.readFlag(QStringLiteral("k")), StoreError);
}

TEST(SqliteSharedStore, ValuesSurviveReopeningTheFile)
{
    QTemporaryDir dir;
    {
        SqliteSharedStore store(storePath(dir));
        store.write(QStringLiteral("widget_opacity"), qint64(40));
    }
    SqliteSharedStore again(storePath(dir));
    EXPECT_EQ(again.readInteger(QStringLiteral("widget_opacity")), qint64(40));
}

TEST(SqliteSharedStore, StoreThatCannotOpenFailsEveryCall)
{
    QTemporaryDir dir;
    // A plain file where the folder should be.
    QFile blocker(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    SqliteSharedStore store(storePath(dir));
    // Construction survives the failure and keeps it in openError; each later call then throws a
    // StoreError.
    ASSERT_TRUE(store.openError().has_value());
    EXPECT_THROW((void)store.read(QStringLiteral("k")), StoreError);
    EXPECT_THROW(store.write(QStringLiteral("k"), qint64(1)), StoreError);
    EXPECT_THROW(store.remove(QStringLiteral("k")), StoreError);
    EXPECT_THROW(store.requestRedraw(), StoreError);
    try {
        (void)store.read(QStringLiteral("k"));
    } catch (const StoreError& error) {
        // The same read is already shown to throw above, so this block only compares the message
        // with the one kept from opening.
        EXPECT_EQ(error.message(), *store.openError());
    }
}

TEST(SqliteSharedStore, ConcurrentWritersThroughSeparateConnectionsLoseNoKey)
{
    QTemporaryDir dir;
    const QString path = storePath(dir);
    { SqliteSharedStore create(path); }

    // Four writers with 150 keys each leave 600 distinct keys, from w0_k0 to w3_k149, besides the
    // one key they all overwrite.
    constexpr int writers = 4;
    constexpr int keysEach = 150;
    std::vector<std::thread> threads;
    // Atomic because the writer threads increment it at the same time.
    std::atomic<int> failures = 0;
    for (int w = 0; w < writers; ++w) {
        // w is captured by value because the loop goes on changing it; by reference, two threads
        // could end up writing the same keys.
        threads.emplace_back([&, w] {
            SqliteSharedStore store(path);
            for (int k = 0; k < keysEach; ++k) {
                try {
                    store.write(QStringLiteral("w%1_k%2").arg(w).arg(k), qint64(k));
                    // Makes the writers contend for one row. Its last value depends on timing, so
                    // it is not checked afterwards.
                    store.write(QStringLiteral("shared"), qint64(w));
                } catch (const StoreError&) {
                    ++failures;
                }
            }
        });
    }
    // Joined before the checks, so that all writes are finished; destroying a thread that is still
    // joinable would also terminate the program.
    for (auto& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(failures, 0);
    SqliteSharedStore reader(path);
    for (int w = 0; w < writers; ++w) {
        for (int k = 0; k < keysEach; ++k) {
            ASSERT_EQ(reader.readInteger(QStringLiteral("w%1_k%2").arg(w).arg(k)), qint64(k));
        }
    }
}

TEST(SqliteSharedStore, RedrawRequestReachesAWatcherOnTheSameFileOnce)
{
    QTemporaryDir dir;
    const QString path = storePath(dir);
    SqliteSharedStore app(path);
    SqliteSharedStore widget(path);
    // Watching starts before the first request, so that the request counts as a change.
    widget.watch();
    QSignalSpy appSpy(&app, &SharedStore::redrawRequested);
    QSignalSpy widgetSpy(&widget, &SharedStore::redrawRequested);

    app.requestRedraw();

    // Read before any event loop has run, so the requesting store has to emit its own signal
    // inside requestRedraw.
    EXPECT_EQ(appSpy.count(), 1);
    ASSERT_TRUE(widgetSpy.wait(5000));
    EXPECT_EQ(widget.redrawSerial(), 1);
    // Plain writes change the file too but are no redraw request: the next request is
    // announced as the second one, not the third.
    app.write(QStringLiteral("open_count"), qint64(2));
    app.requestRedraw();
    ASSERT_TRUE(widgetSpy.wait(5000));
    EXPECT_EQ(widgetSpy.count(), 2);
    EXPECT_EQ(widget.redrawSerial(), 2);
}

TEST(MemorySharedStore, FailsWhenToldAndAfterAGivenNumberOfWrites)
{
    MemorySharedStore store;
    // Two writes pass and the third throws this text, so a and b land and c does not.
    store.failWritesAfter(2, QStringLiteral("disk full"));
    store.write(QStringLiteral("a"), qint64(1));
    store.write(QStringLiteral("b"), qint64(2));
    try {
        store.write(QStringLiteral("c"), qint64(3));
        ADD_FAILURE() << "third write should fail";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("disk full"));
    }
    // The refused key must not be recorded, and the accepted ones stay in the order they were
    // written.
    EXPECT_EQ(store.writtenKeys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // This switch makes reads and redraw requests fail too, not just writes.
    store.setFailing(true);
    EXPECT_THROW((void)store.read(QStringLiteral("a")), StoreError);
    EXPECT_THROW(store.requestRedraw(), StoreError);
}
