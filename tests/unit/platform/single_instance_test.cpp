// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

#include <sys/stat.h>

using namespace orvel;

namespace {

// A private runtime folder, as the desktop gives one.
class RuntimeFolder {
public:
    // Owner-only access, 0700, is what claim needs here: a folder that others can read makes the
    // instance run alone, as a later test shows.
    RuntimeFolder() { QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    [[nodiscard]] QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// A second start, claimed on another thread as another process would, while this one runs
// the first instance's event loop.
SingleInstance::Role claimAside(const QString& folder, std::optional<std::int64_t> task)
{
    // The second instance is created, used and destroyed on the worker thread, so its Qt objects
    // stay with one thread. Folder and task are captured by copy.
    auto role = std::async(std::launch::async, [folder, task] {
        SingleInstance second(folder, QStringLiteral("orvel-test"));
        return second.claim(task, 3000);
    });
    // The first instance answers from this thread's event loop, so blocking on the future at once
    // would leave the second start without a reply. Short waits alternate with event processing
    // until the claim is finished.
    while (role.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return role.get();
}

TEST(SingleInstance, ALaterStartHandsItsTaskToTheFirstAndEnds)
{
    RuntimeFolder runtime;
    SingleInstance first(runtime.path(), QStringLiteral("orvel-test"));
    ASSERT_EQ(first.claim(std::nullopt), SingleInstance::Role::primary) << first.problem().toStdString();
    const QString socket = runtime.path() + QStringLiteral("/orvel-test");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &info), 0);
    // 077 picks out the bits for group and others: 0600 leaves 0, while 0660 would leave 060 and
    // fail.
    EXPECT_EQ(info.st_mode & 077, 0u);

    QSignalSpy requested(&first, &SingleInstance::requested);
    EXPECT_EQ(claimAside(runtime.path(), 42), SingleInstance::Role::handedOff);
    EXPECT_EQ(claimAside(runtime.path(), std::nullopt), SingleInstance::Role::handedOff);
    // Both requests may have arrived while claimAside ran the event loop. Waiting then would time
    // out for want of a further signal, so the count is tested first.
    ASSERT_TRUE(requested.size() == 2 || requested.wait(2000));
    EXPECT_EQ(requested.at(0).at(0).value<std::optional<std::int64_t>>(), std::optional<std::int64_t>(42));
    EXPECT_EQ(requested.at(1).at(0).value<std::optional<std::int64_t>>(), std::nullopt);
}

TEST(SingleInstance, GarbageOnTheSocketIsRefusedAndChangesNothing)
{
    RuntimeFolder runtime;
    SingleInstance first(runtime.path(), QStringLiteral("orvel-test"));
    ASSERT_EQ(first.claim(std::nullopt), SingleInstance::Role::primary);
    QSignalSpy requested(&first, &SingleInstance::requested);
    // A negative number, extra text after a valid number, and an unknown word; each gets its own
    // connection.
    for (const QByteArray& line : {QByteArrayLiteral("open -1\n"), QByteArrayLiteral("open 1; rm\n"),
                                   QByteArrayLiteral("quit\n")}) {
        QLocalSocket peer;
        peer.connectToServer(runtime.path() + QStringLiteral("/orvel-test"));
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write(line);
        peer.flush();
        // Runs the event loop so that the first instance, living on this thread, can read the line
        // and reply. A closed connection also ends the wait, as the reply may already be buffered
        // by then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.canReadLine() || peer.state() != QLocalSocket::ConnectedState; }, 2000));
        EXPECT_EQ(peer.readLine().trimmed(), QByteArrayLiteral("no")) << line.constData();
    }
    EXPECT_TRUE(requested.isEmpty());
}

// The outer optional says whether the line was accepted and the inner one carries the task. So
// "show" is accepted with no task, "open 17" is accepted with 17, and a refused line leaves the
// outer one empty.
TEST(SingleInstance, RequestsAreReadStrictly)
{
    using Request = std::optional<std::optional<std::int64_t>>;
    EXPECT_EQ(SingleInstance::readRequest("show"), Request(std::optional<std::int64_t>()));
    EXPECT_EQ(SingleInstance::readRequest("open 17"), Request(std::optional<std::int64_t>(17)));
    // Zero, no number, a second number, a number beyond the 64-bit maximum of 9223372036854775807,
    // and the wrong letter case.
    for (const QByteArray& bad : {QByteArrayLiteral("open 0"), QByteArrayLiteral("open "), QByteArrayLiteral("open 1 2"),
                                  QByteArrayLiteral("open 99999999999999999999"), QByteArrayLiteral("Show")})
        EXPECT_EQ(SingleInstance::readRequest(bad), std::nullopt) << bad.constData();
    EXPECT_EQ(SingleInstance::readRequest(SingleInstance::requestFor(5)), Request(std::optional<std::int64_t>(5)));
}

TEST(SingleInstance, AFolderOthersCanReadIsNotUsedAndTheAppRunsAlone)
{
    QTemporaryDir open;
    // This gives mode 0705: others can list and enter the folder, though not write to it.
    QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                           | QFile::ExeOther);
    SingleInstance instance(open.path(), QStringLiteral("orvel-test"));
    // alone is a role apart from primary and handedOff: no socket is left in the folder, and
    // problem holds the reason.
    EXPECT_EQ(instance.claim(std::nullopt), SingleInstance::Role::alone);
    EXPECT_FALSE(instance.problem().isEmpty());
    EXPECT_FALSE(QFile::exists(open.path() + QStringLiteral("/orvel-test")));
}

TEST(SingleInstance, TheLockOfAnInstanceThatIsGoneIsTakenOver)
{
    RuntimeFolder runtime;
    {
        SingleInstance gone(runtime.path(), QStringLiteral("orvel-test"));
        ASSERT_EQ(gone.claim(std::nullopt), SingleInstance::Role::primary);
    }
    // The socket file a crashed instance leaves behind.
    QFile left(runtime.path() + QStringLiteral("/orvel-test"));
    // A plain empty file takes the socket's name with nothing listening behind it, so the next
    // instance has to clear it away before it can become primary.
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    SingleInstance next(runtime.path(), QStringLiteral("orvel-test"));
    EXPECT_EQ(next.claim(std::nullopt), SingleInstance::Role::primary) << next.problem().toStdString();
}

} // namespace
