// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/file_secure_store.h"

#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace orvel {
namespace {

// Tests a token store kept in one file, and the check that decides whether such a file may be
// used, with real files and permission bits in a temporary folder. Most tests build a store on the
// fixture's path, run its tasks to their end through awaitTask, and then look at the value read
// back or at the file on disk. A refused or unparsable file shows up as TokenFileError, a missing
// entry as an empty optional.
mode_t modeOf(const QString& path)
{
    // lstat describes the path itself, so a symbolic link would not pass off the mode of its
    // target as its own.
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    return info.st_mode & 0777;
}

// chmod comes after the write because the bits a new file gets on opening depend on the umask,
// while chmod sets them exactly.
void writeFile(const QString& path, const QByteArray& content, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

class FileSecureStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are built in the order they are declared, so dir has to stay above path, which is
    // formed from it.
    QString path = dir.filePath(QStringLiteral("tokens.json"));
};

TEST_F(FileSecureStoreTest, CreatesAPrivateFileWhateverTheUmask)
{
    // With a umask of 0 nothing is taken off the mode asked for at creation, so a file made with
    // loose bits would show them. The umask belongs to the whole process, hence the old one is put
    // back.
    const mode_t old = ::umask(0);
    FileSecureStore store(path);
    test::awaitTask(store.write(QStringLiteral("orvel_access"), QStringLiteral("a1")));
    test::awaitTask(store.write(QStringLiteral("orvel_refresh"), QStringLiteral("r1")));
    ::umask(old);

    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(test::awaitTask(store.read(QStringLiteral("orvel_access"))), QStringLiteral("a1"));
    // A second store on the same file sees what the first one wrote.
    FileSecureStore again(path);
    EXPECT_EQ(test::awaitTask(again.read(QStringLiteral("orvel_refresh"))), QStringLiteral("r1"));
    // Writes go through a temporary file that does not stay behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("tokens.json")});
}

TEST_F(FileSecureStoreTest, RemoveDropsOneEntryAndKeepsTheOther)
{
    FileSecureStore store(path);
    // Before the first write there is no file at all, and that reads as an absent entry, not as an
    // error.
    EXPECT_EQ(test::awaitTask(store.read(QStringLiteral("orvel_access"))), std::nullopt);
    test::awaitTask(store.remove(QStringLiteral("orvel_access"))); // nothing there yet: no error
    test::awaitTask(store.write(QStringLiteral("orvel_access"), QStringLiteral("a1")));
    test::awaitTask(store.write(QStringLiteral("orvel_refresh"), QStringLiteral("r1")));
    test::awaitTask(store.remove(QStringLiteral("orvel_access")));
    EXPECT_EQ(test::awaitTask(store.read(QStringLiteral("orvel_access"))), std::nullopt);
    EXPECT_EQ(test::awaitTask(store.read(QStringLiteral("orvel_refresh"))), QStringLiteral("r1"));
}

TEST_F(FileSecureStoreTest, CheckRefusesFilesOthersCanReach)
{
    struct Case {
        mode_t mode;
        bool usable;
    };
    // One read or write bit for group or others is enough for refusal: 0640 fails on the group's
    // read, 0602 on the others' write. The owner's own write bit is not required, as 0400 shows.
    const Case cases[] = {{0600, true}, {0400, true}, {0640, false}, {0604, false},
                          {0620, false}, {0602, false}, {0666, false}};
    for (const Case& c : cases) {
        writeFile(path, "{}", c.mode);
        const auto problem = FileSecureStore::check(path);
        // check returns a problem or nothing, so an empty optional means the file is usable.
        EXPECT_EQ(!problem.has_value(), c.usable) << std::oct << c.mode;
        if (problem) {
            EXPECT_TRUE(problem->contains(QStringLiteral("chmod 600"))) << problem->toStdString();
        }
    }
}

TEST_F(FileSecureStoreTest, CheckRefusesLinksFoldersAndMissingFolders)
{
    EXPECT_EQ(FileSecureStore::check(path), std::nullopt); // created later
    // A missing file is accepted but a missing folder is not.
    EXPECT_TRUE(FileSecureStore::check(dir.filePath(QStringLiteral("no/such/tokens.json"))));
    EXPECT_TRUE(FileSecureStore::check(dir.path()));

    const QString target = dir.filePath(QStringLiteral("real.json"));
    writeFile(target, "{}", 0600);
    // The target would pass the check by itself with 0600, so the refusal below can only come from
    // path being a link.
    ASSERT_TRUE(QFile::link(target, path));
    const auto problem = FileSecureStore::check(path);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains(QStringLiteral("symbolic link")));
    FileSecureStore store(path);
    EXPECT_THROW(test::awaitTask(store.read(QStringLiteral("orvel_access"))), TokenFileError);
}

TEST_F(FileSecureStoreTest, FileOpenedToOthersLaterIsRefusedWithoutShowingItsContent)
{
    FileSecureStore store(path);
    test::awaitTask(store.write(QStringLiteral("orvel_access"), QStringLiteral("secret-token")));
    // The store has already written through this path, so the refusals below show that the mode is
    // looked at again on later calls.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    try {
        test::awaitTask(store.read(QStringLiteral("orvel_access")));
        FAIL() << "read a file that others can read";
    } catch (const TokenFileError& error) {
        EXPECT_FALSE(error.message().contains(QStringLiteral("secret-token")));
        EXPECT_TRUE(error.message().contains(QStringLiteral("0644")));
    }
    // Nor is it quietly replaced by a private copy.
    EXPECT_THROW(test::awaitTask(store.write(QStringLiteral("orvel_access"), QStringLiteral("x"))),
                 TokenFileError);
    EXPECT_EQ(modeOf(path), 0644u);
}

TEST_F(FileSecureStoreTest, UnreadableContentIsAClearError)
{
    // The mode is in order here, so the error comes from the content alone.
    writeFile(path, "access=abc", 0600);
    FileSecureStore store(path);
    EXPECT_THROW(test::awaitTask(store.read(QStringLiteral("orvel_access"))), TokenFileError);
    // An empty file (for example made by touch and chmod) simply holds nothing.
    writeFile(path, "", 0600);
    EXPECT_EQ(test::awaitTask(store.read(QStringLiteral("orvel_access"))), std::nullopt);
}

} // namespace
} // namespace orvel
