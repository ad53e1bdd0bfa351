// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The shared store between processes: the application keeps two connections to the file (its
// settings and its notice rows), while the widget and other runs open, write and close it.
#include "platform/sqlite_shared_store.h"
#include "platform/store_notification_scheduler.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

QString peerBinary() { return QString::fromLocal8Bit(qgetenv("ORVEL_STORE_PEER_BIN")).trimmed(); }

// Opens and closes the file in a process of its own; its exit code.
int touchFromAnotherProcess(const QString& path)
{
    QProcess peer;
    peer.start(peerBinary(), {path, QStringLiteral("touch")});
    if (!peer.waitForFinished(10000)) {
        peer.kill();
        peer.waitForFinished(5000);
        return -1;
    }
    if (peer.exitCode() != 0)
        ADD_FAILURE() << "store_peer: " << peer.readAllStandardError().toStdString();
    return peer.exitCode();
}

// A process that keeps the file open and writes into it when told, as a second window does.
class Writer {
public:
    explicit Writer(const QString& path)
    {
        m_peer.start(peerBinary(), {path, QStringLiteral("write")});
        m_peer.waitForStarted(10000);
    }
    ~Writer()
    {
        m_peer.closeWriteChannel();
        if (!m_peer.waitForFinished(10000)) {
            m_peer.kill();
            m_peer.waitForFinished(5000);
        }
    }
    bool write(const QString& key, const QString& value)
    {
        m_peer.write((key + QLatin1Char(' ') + value + QLatin1Char('\n')).toUtf8());
        while (!m_peer.canReadLine()) {
            if (!m_peer.waitForReadyRead(10000))
                return false;
        }
        return m_peer.readLine().trimmed() == "ok";
    }

private:
    QProcess m_peer;
};

// The store's files this process holds open although they were removed from the folder.
QStringList deletedStoreFilesHeldOpen(const QString& path)
{
    QStringList held;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(path) && target.endsWith(QStringLiteral(" (deleted)")))
            held << target;
    }
    return held;
}

} // namespace

TEST(SharedStoreProcesses, ASecondConnectionHereNeverLetsAnotherProcessDeleteTheLogUnderTheFirst)
{
    if (peerBinary().isEmpty())
        GTEST_SKIP() << "store_peer is not built";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/shared.sqlite3"));

    // The first connection has read and written, so it holds the file's locks and the log.
    SqliteSharedStore settings(path);
    settings.write(QStringLiteral("note"), QStringLiteral("first"));
    ASSERT_EQ(settings.readText(QStringLiteral("note")), QStringLiteral("first"));
    // A second connection in the same process, as the notice scheduler opens at start.
    StoreNotificationScheduler notices(path);
    test::awaitTask(notices.initialize());

    // Rounds of another process opening and closing the file, then a writer that keeps it
    // open while writing twice and then closes it: the connections here see every write.
    for (int round = 1; round <= 3; ++round) {
        ASSERT_EQ(touchFromAnotherProcess(path), 0);
        Writer writer(path);
        for (const QString& value : {QStringLiteral("early %1").arg(round), QStringLiteral("late %1").arg(round)}) {
            ASSERT_TRUE(writer.write(QStringLiteral("note"), value));
            EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal"))) << "the log went while connections are open";
            EXPECT_EQ(deletedStoreFilesHeldOpen(path), QStringList{}) << "round " << round;
            EXPECT_EQ(settings.readText(QStringLiteral("note")), value) << "round " << round;
        }
    }
    // The second connection sees them as well, and its own rows reach the other processes.
    const QDateTime later = QDateTime::currentDateTime().addDays(1);
    test::awaitTask(notices.schedule(Notice{7, QStringLiteral("Reminder"), QStringLiteral("Pay rent"), {}, {}}, later));
    ASSERT_EQ(touchFromAnotherProcess(path), 0);
    EXPECT_EQ(test::awaitTask(notices.pendingRequests()).size(), 1);
    EXPECT_EQ(deletedStoreFilesHeldOpen(path), QStringList{});
}
