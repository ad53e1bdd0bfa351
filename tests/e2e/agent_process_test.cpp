// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The session agent as a process of its own (`orvel --agent`): it ends on the signals a
// desktop sends at logout and leaves its lock free for the next session.
#include "support/cli_process.h"
#include "support/notification_bus.h"
#include "support/server_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/types.h>

using namespace orvel::test;

namespace {

QString appBinary() { return QString::fromLocal8Bit(qgetenv("ORVEL_APP_BIN")).trimmed(); }

// One agent with a home, data folders, a runtime folder and a session bus of its own.
class AgentProcess {
public:
    AgentProcess(const QString& busAddress, const QStringList& extraEnv)
    {
        const QString home = m_dir.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Never the developer's keyring or desktop session.
        env.insert(QStringLiteral("ORVEL_TOKEN_FILE"), home + QStringLiteral("/no-tokens"));
        env.remove(QStringLiteral("XDG_SESSION_ID"));
        for (const QString& entry : extraEnv) {
            const auto equals = entry.indexOf(QLatin1Char('='));
            env.insert(entry.left(equals), entry.mid(equals + 1));
        }
        m_process.setProcessEnvironment(env);
        m_process.setProgram(appBinary());
        m_process.setArguments({QStringLiteral("--agent")});
    }
    ~AgentProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    [[nodiscard]] QString lockPath() const { return m_dir.filePath(QStringLiteral("orvel-agent.lock")); }

    // Starts the agent and waits until it holds its lock.
    bool start()
    {
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            if (QFile::exists(lockPath()))
                return m_process.state() == QProcess::Running;
            QTest::qWait(20);
        }
        return false;
    }

    QProcess& process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

struct SignalCase {
    int number;
    const char* name;
};

class AgentSignal : public testing::TestWithParam<SignalCase> {};

// Sends the signal once the agent is settled and gives how long the agent took to end.
qint64 endBySignal(AgentProcess& agent, int number)
{
    // Past its start, the agent is in its event loop with the signal handlers in place.
    QTest::qWait(300);
    QElapsedTimer took;
    took.start();
    // An agent that has already ended has no process id, and kill(0, …) would signal the whole
    // process group, the test runner included.
    const auto pid = static_cast<pid_t>(agent.process().processId());
    if (pid <= 0) {
        ADD_FAILURE() << "the agent ended before the signal: "
                      << agent.process().readAllStandardError().toStdString();
        return -1;
    }
    ::kill(pid, number);
    if (!agent.process().waitForFinished(2000))
        return -1;
    return took.elapsed();
}

void expectEndedCleanly(AgentProcess& agent, qint64 tookMs, const char* name)
{
    ASSERT_GE(tookMs, 0) << "the agent was still running 2 s after " << name;
    EXPECT_LT(tookMs, 1000) << name;
    EXPECT_EQ(agent.process().exitStatus(), QProcess::NormalExit) << name;
    EXPECT_EQ(agent.process().exitCode(), 0) << name;
    EXPECT_TRUE(agent.process().readAllStandardError().contains(QByteArray(name) + " received")) << name;
    EXPECT_FALSE(QFile::exists(agent.lockPath())) << "the lock file outlived the agent";
    QLockFile next(agent.lockPath());
    EXPECT_TRUE(next.tryLock(0)) << "the next session could not take the lock";
}

TEST_P(AgentSignal, EndsWithinASecondAndLeavesTheLockFree)
{
    if (appBinary().isEmpty())
        GTEST_SKIP() << "orvel is not built";
    PrivateBus bus;
    if (!bus.isUp())
        GTEST_SKIP() << "dbus-daemon is not installed";
    AgentProcess agent(bus.address(), {});
    ASSERT_TRUE(agent.start()) << agent.process().readAllStandardError().toStdString();
    expectEndedCleanly(agent, endBySignal(agent, GetParam().number), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(LogoutSignals, AgentSignal,
                         testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGINT, "SIGINT"},
                                         SignalCase{SIGHUP, "SIGHUP"}),
                         [](const testing::TestParamInfo<SignalCase>& param) { return std::string(param.param.name); });

// Signed in, the agent talks to the service and writes the shared store; the end must not
// wait for that work.
TEST(AgentProcessTest, SignedInAgainstTheServiceItStillEndsOnSigtermWithinASecond)
{
    if (appBinary().isEmpty() || CliProcess::binary().isEmpty())
        GTEST_SKIP() << "orvel or orvel-cli is not built";
    ServerFixture server;
    if (!server.available())
        GTEST_SKIP() << server.error().toStdString();
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    PrivateBus bus;
    if (!bus.isUp())
        GTEST_SKIP() << "dbus-daemon is not installed";
    const CliProcess cli(server.baseUrl());
    ASSERT_EQ(cli.registerAccount(QStringLiteral("kim")).code, 0);
    ASSERT_GT(cli.add(QStringLiteral("kim"), {QStringLiteral("Water the plants"), QStringLiteral("--remind"),
                                               QStringLiteral("2030-01-01T09:00")}),
              0);

    AgentProcess agent(bus.address(), {QStringLiteral("ORVEL_API_BASE=") + server.baseUrl(),
                                       QStringLiteral("ORVEL_TOKEN_FILE=") + cli.tokenFile(QStringLiteral("kim"))});
    ASSERT_TRUE(agent.start()) << agent.process().readAllStandardError().toStdString();
    expectEndedCleanly(agent, endBySignal(agent, SIGTERM), "SIGTERM");
}

// A second agent of the same session leaves the running one in charge, and the one that
// ended by signal hands its place on to the next start.
TEST(AgentProcessTest, ASecondAgentStepsAsideAndTheLockPassesOnAfterSigterm)
{
    if (appBinary().isEmpty())
        GTEST_SKIP() << "orvel is not built";
    PrivateBus bus;
    if (!bus.isUp())
        GTEST_SKIP() << "dbus-daemon is not installed";
    AgentProcess first(bus.address(), {});
    ASSERT_TRUE(first.start());

    QProcess second;
    second.setProcessEnvironment(first.process().processEnvironment());
    second.start(appBinary(), {QStringLiteral("--agent")});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("already running"));
    EXPECT_EQ(first.process().state(), QProcess::Running);

    expectEndedCleanly(first, endBySignal(first, SIGTERM), "SIGTERM");
    QProcess third;
    third.setProcessEnvironment(first.process().processEnvironment());
    third.start(appBinary(), {QStringLiteral("--agent")});
    ASSERT_TRUE(third.waitForStarted(5000));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(first.lockPath()) && waited.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(first.lockPath())) << "the next agent did not take the lock";
    EXPECT_EQ(third.state(), QProcess::Running);
    third.terminate();
    EXPECT_TRUE(third.waitForFinished(2000));
}

// With the window closed, a reminder set elsewhere a few minutes ahead reaches the desktop on
// time: the agent picks it up at one of its refreshes and shows it at its moment. The agent's
// clock runs ahead and its refresh every second, so that minutes pass in seconds.
TEST(AgentProcessTest, AReminderSetThroughTheCommandLineReachesTheNotificationServerWhileTheAppIsClosed)
{
    if (appBinary().isEmpty() || CliProcess::binary().isEmpty())
        GTEST_SKIP() << "orvel or orvel-cli is not built";
    ServerFixture server;
    if (!server.available())
        GTEST_SKIP() << server.error().toStdString();
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    PrivateBus bus;
    if (!bus.isUp())
        GTEST_SKIP() << "dbus-daemon is not installed";
    FakeNotificationServer notices(bus.connect(QStringLiteral("notifications")),
                                   {QStringLiteral("body"), QStringLiteral("actions")});
    const CliProcess cli(server.baseUrl());
    ASSERT_EQ(cli.registerAccount(QStringLiteral("kim")).code, 0);

    // Five minutes ahead on the minute, which the agent's clock reaches about eight seconds from now.
    const QDateTime start = QDateTime::currentDateTime();
    QDateTime moment = start.addSecs(6 * 60);
    moment.setTime(QTime(moment.time().hour(), moment.time().minute()));
    const qint64 offset = start.msecsTo(moment) - 8000;
    AgentProcess agent(bus.address(), {QStringLiteral("ORVEL_API_BASE=") + server.baseUrl(),
                                       QStringLiteral("ORVEL_TOKEN_FILE=") + cli.tokenFile(QStringLiteral("kim")),
                                       QStringLiteral("ORVEL_AGENT_REFRESH_MS=1000"),
                                       QStringLiteral("ORVEL_AGENT_CLOCK_OFFSET_MS=") + QString::number(offset)});
    ASSERT_TRUE(agent.start()) << agent.process().readAllStandardError().toStdString();

    // Alive for more than two refresh periods before the reminder is set.
    QByteArray log;
    const auto refreshes = [&] {
        log += agent.process().readAllStandardError();
        return log.count("Reminders scheduled:");
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes() >= 3; }, 10000)) << log.toStdString();
    ASSERT_GT(cli.add(QStringLiteral("kim"), {QStringLiteral("Water the plants"), QStringLiteral("--remind"),
                                               moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm"))}),
              0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.received().isEmpty(); }, 20000))
        << "no notice; the agent said: " << (log + agent.process().readAllStandardError()).toStdString();
    const Received shown = notices.received().constFirst();
    EXPECT_EQ(shown.summary, QStringLiteral("Final reminder"));
    EXPECT_EQ(shown.body, QStringLiteral("Water the plants"));
    // Never early by the agent's clock, and on time: no "Missed at".
    const QDateTime agentTime = shown.at.addMSecs(offset);
    std::printf("agent end to end: notice %lld ms after its moment\n",
                static_cast<long long>(moment.msecsTo(agentTime)));
    EXPECT_GE(agentTime, moment.addMSecs(-50));
    EXPECT_FALSE(shown.body.contains(QStringLiteral("Missed")));
    EXPECT_EQ(agent.process().state(), QProcess::Running);
}

} // namespace
