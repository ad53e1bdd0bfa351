// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/task_cache.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orvel;

namespace {

// Checks the copy of an account's tasks kept on disk: encoding and decoding, file modes, refusal
// of files that do not read, and the separation of accounts. A typical test sets an account,
// saves, then flushes or destroys the cache so that the waiting save reaches the file, and opens a
// second cache on the same path to see what was really stored. Without an account, a save leaves
// no file. sample supplies the full data, while kim and ana stand for two different accounts.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Drops the file type bits so the result compares directly with modes such as 0600.
    return static_cast<int>(info.st_mode & 0777);
}

class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskGuard() { ::umask(m_old); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    // The mask in force before the guard, put back by the destructor even when a failed assertion
    // leaves the test early.
    mode_t m_old;
};

// Fills the week settings as well, so the round trip covers the user's preferences and not just
// the identity.
User kim()
{
    User user;
    user.email = QStringLiteral("kim@example.com");
    user.username = QStringLiteral("kim");
    user.name = QStringLiteral("Kim Lee");
    user.weekStartsOn = 7;
    user.showWeekend = true;
    return user;
}

// Differs from kim in both email and username, which is enough for the cache to treat it as
// another account.
User ana()
{
    User user;
    user.email = QStringLiteral("ana@example.com");
    user.username = QStringLiteral("ana");
    return user;
}

// Every field set away from its default, and one bare task beside it.
CachedTasks sample()
{
    Todo full;
    full.id = 41;
    full.title = QStringLiteral("Pay rent – ünïcode ✓");
    // The line break and the quotes both need escaping in JSON, so they test the encoder as well
    // as the text.
    full.notes = QStringLiteral("line one\nline \"two\"");
    full.category = 7;
    full.categoryName = QStringLiteral("Home");
    full.categoryColor = QStringLiteral("#f43f5e");
    full.priority = 3;
    full.priorityLabel = QStringLiteral("High");
    full.dueDate = QDate(2025, 3, 30);
    full.dueTime = QStringLiteral("09:30:00");
    full.completed = true;
    full.autoComplete = true;
    full.estimatedMinutes = 0;
    full.access = QStringLiteral("write");
    full.isShared = true;
    full.ownerName = QStringLiteral("Ana");
    // Across the change to summer time, so that each offset has to come back right.
    full.reminders = {Reminder{5, QDateTime(QDate(2025, 3, 29), QTime(20, 0))},
                      Reminder{6, QDateTime(QDate(2025, 3, 30), QTime(8, 15))}};
    full.attachments = {Attachment{9, QStringLiteral("lease.pdf"), QStringLiteral("12 KB"),
                                   QStringLiteral("application/pdf"), QStringLiteral("/api/attachments/9/")}};
    // Only id and title are set, so unset fields have to come back unset.
    Todo bare;
    bare.id = 42;
    bare.title = QStringLiteral("Bare");

    Category group;
    group.id = 7;
    group.name = QStringLiteral("Home");
    group.color = QStringLiteral("#0d9488");
    group.todoCount = 3;
    group.parent = 2;
    group.parentName = QStringLiteral("Life");
    group.access = QStringLiteral("read");
    group.isShared = true;
    group.shareCount = 1;
    group.ownerName = QStringLiteral("Ana");

    CalendarEvent event;
    event.summary = QStringLiteral("Dentist");
    // Event times are in UTC while the reminders and the save time are local, so both kinds go
    // through the file.
    event.startsAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC);
    event.endsAt = QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC);
    event.colourHex = QStringLiteral("#22c55e");

    // The save time carries 250 milliseconds, which would be lost if the file kept whole seconds,
    // and the comparison would fail.
    return CachedTasks{kim(), QDateTime(QDate(2025, 3, 4), QTime(14, 5, 7, 250)), {full, bare}, {group}, {event}};
}

struct Folder {
    QTemporaryDir dir;
    // Neither data nor data/offline exists in a fresh temporary folder, so a save has to create
    // both levels.
    [[nodiscard]] QString path() const { return dir.filePath(QStringLiteral("data/offline/tasks.json")); }
};

// Returns void because ASSERT_TRUE leaves the function with a bare return. A failure here
// therefore ends this helper, not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(TaskCache, EveryFieldComesBackFromTheFile)
{
    const CachedTasks tasks = sample();
    // Tried in memory first, so a fault in the encoding shows up apart from one in the file
    // handling.
    EXPECT_EQ(decodeCachedTasks(encodeCachedTasks(tasks)), tasks);

    Folder folder;
    {
        TaskCache cache(folder.path());
        cache.setAccount(kim());
        cache.save(tasks.todos, tasks.categories, tasks.events, tasks.savedAt);
    } // leaving flushes
    TaskCache reopened(folder.path());
    // No account is set on this cache: stored gives whatever the file holds, including the user it
    // was saved for.
    ASSERT_TRUE(reopened.stored().has_value());
    EXPECT_EQ(*reopened.stored(), tasks);
}

TEST(TaskCache, FolderAndFileAreTheOwnersAloneWhateverTheUmask)
{
    Folder folder;
    // A mask of 0 would let wide modes through, so the narrow ones below are the cache's own
    // doing.
    const UmaskGuard open(0);
    TaskCache cache(folder.path());
    cache.setAccount(kim());
    cache.save({}, {}, {}, QDateTime::currentDateTime());
    // The cache stays alive during the checks, so the save has to be pushed out by hand.
    cache.flush();
    EXPECT_EQ(modeOf(folder.path()), 0600);
    EXPECT_EQ(modeOf(folder.dir.filePath(QStringLiteral("data/offline"))), 0700);
    EXPECT_EQ(modeOf(folder.dir.filePath(QStringLiteral("data"))), 0700);
}

TEST(TaskCache, AFileThatDoesNotReadIsIgnoredAndReplacedByTheNextSave)
{
    const QByteArray good = encodeCachedTasks(sample());
    QByteArray otherVersion = good;
    // The edit works on the raw bytes and relies on JSON written without spaces. If the text were
    // not found, the copy would stay valid and its case below would fail.
    otherVersion.replace("\"version\":1", "\"version\":2");
    QByteArray badRecord = good;
    // Only the second task is spoiled, with a number for its title. The first is intact, yet the
    // whole file has to be refused.
    badRecord.replace("\"title\":\"Bare\"", "\"title\":17");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not JSON", "\x89PNG\r\n\x1a\n garbage"},
        {"cut short", good.left(good.size() / 2)},
        {"a list", "[1,2,3]"},
        {"another format", R"({"format":"something-else","version":1})"},
        {"another version", otherVersion},
        {"a record that does not read", badRecord},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure inside the loop.
        SCOPED_TRACE(c.what);
        Folder folder;
        {
            // A real save comes first because it creates the folders; opening a QFile for writing
            // does not.
            TaskCache writer(folder.path());
            writer.setAccount(kim());
            writer.save({}, {}, {}, QDateTime::currentDateTime());
        }
        writeBytes(folder.path(), c.bytes);

        TaskCache cache(folder.path());
        EXPECT_FALSE(cache.stored().has_value());
        cache.setAccount(kim());
        EXPECT_FALSE(cache.storedForAccount().has_value());

        // The damaged file must not block the cache: the same object that refused it saves over
        // it.
        const CachedTasks tasks = sample();
        cache.save(tasks.todos, tasks.categories, tasks.events, tasks.savedAt);
        cache.flush();
        TaskCache reopened(folder.path());
        ASSERT_TRUE(reopened.stored().has_value());
        EXPECT_EQ(reopened.stored()->todos, tasks.todos);
    }
}

TEST(TaskCache, AnotherAccountNeverSeesTheCopyAndDropsIt)
{
    Folder folder;
    const CachedTasks tasks = sample();
    {
        TaskCache cache(folder.path());
        cache.setAccount(kim());
        cache.save(tasks.todos, tasks.categories, tasks.events, tasks.savedAt);
    }
    TaskCache cache(folder.path());
    cache.setAccount(kim());
    ASSERT_TRUE(cache.storedForAccount().has_value());

    cache.setAccount(ana());
    // Switching accounts is enough to remove the file, with no flush or clear in between.
    EXPECT_FALSE(cache.storedForAccount().has_value());
    EXPECT_FALSE(QFile::exists(folder.path()));
}

TEST(TaskCache, ASaveWaitingWhenClearedNeverLands)
{
    Folder folder;
    TaskCache cache(folder.path());
    cache.setAccount(kim());
    cache.save(sample().todos, {}, {}, QDateTime::currentDateTime());
    cache.flush();
    // Proves that a file exists, so its absence later is the work of clear.
    ASSERT_TRUE(QFile::exists(folder.path()));

    cache.save(sample().todos, {}, {}, QDateTime::currentDateTime());
    // clear has two things to drop, the file from the first save and the second save still
    // waiting. The flush after it would write the latter if it were kept.
    cache.clear();
    cache.flush();
    EXPECT_FALSE(QFile::exists(folder.path()));
    EXPECT_FALSE(cache.stored().has_value());
}

TEST(TaskCache, NothingIsSavedWithoutAnAccount)
{
    Folder folder;
    TaskCache cache(folder.path());
    cache.save(sample().todos, {}, {}, QDateTime::currentDateTime());
    // Rules out a save that is merely late, so a missing file means it was refused.
    cache.flush();
    EXPECT_FALSE(QFile::exists(folder.path()));
}
