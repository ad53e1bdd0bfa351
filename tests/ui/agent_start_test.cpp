// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The window starts the session agent whenever it syncs its notices and no agent holds the
// agent's lock: at start, and again after the agent has gone.
#include "app/background_refresh.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A stand-in for `orvel --agent` that only notes each start.
struct FakeAgent {
    FakeAgent()
    {
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(marker()).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    [[nodiscard]] QString program() const { return dir.filePath(QStringLiteral("agent.sh")); }
    [[nodiscard]] QString marker() const { return dir.filePath(QStringLiteral("starts")); }
    [[nodiscard]] QString lock() const { return dir.filePath(QStringLiteral("orvel-agent.lock")); }
    [[nodiscard]] int starts() const
    {
        QFile file(marker());
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("--agent")) : 0;
    }
    QTemporaryDir dir;
};

} // namespace

TEST(AgentStart, StartsOneOnlyWhenNoLiveAgentHoldsTheLock)
{
    FakeAgent agent;
    // Nobody holds it: one is started with --agent.
    EXPECT_TRUE(startSessionAgent(agent.program(), agent.lock()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return agent.starts() == 1; }, 5000));
    EXPECT_FALSE(QFile::exists(agent.lock())) << "the check must leave the lock to the agent";

    // A running agent holds it: nothing is started.
    {
        QLockFile running(agent.lock());
        ASSERT_TRUE(running.tryLock(0));
        EXPECT_FALSE(startSessionAgent(agent.program(), agent.lock()));
    }

    // The lock of an agent that was killed names a process that is gone: a new one starts.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForStarted(5000));
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(5000));
    QFile stale(agent.lock());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray::number(deadPid) + "\norvel\n\n");
    stale.close();
    EXPECT_TRUE(startSessionAgent(agent.program(), agent.lock()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return agent.starts() == 2; }, 5000));
}
