// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/session_end.h"
#include "support/notification_bus.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace orvel;

namespace {

// Checks two ways a SessionEnd announces the end of a session through its ended signal, a
// termination signal raised in this very process and the loss of the bus it was given, and reads
// the reason text carried as the first argument.
TEST(SessionEnd, SigtermEndsTheSessionCleanlyAndOnce)
{
    SessionEnd session{QDBusConnection(QString())};
    QSignalSpy ended(&session, &SessionEnd::ended);
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(ended.wait(2000));
    EXPECT_EQ(ended.at(0).at(0).toString(), QStringLiteral("SIGTERM received"));
    ::raise(SIGHUP);
    // Leaves time for a second ended from SIGHUP, so a count of one is not merely an early
    // reading.
    QTest::qWait(50);
    EXPECT_EQ(ended.size(), 1);
}

TEST(SessionEnd, TheSessionBusGoingAwayEndsTheSession)
{
    auto bus = std::make_unique<test::PrivateBus>();
    if (!bus->isUp())
        GTEST_SKIP() << "dbus-daemon is not installed";
    SessionEnd session(bus->connect(QStringLiteral("agent")), 50);
    QSignalSpy ended(&session, &SessionEnd::ended);
    QTest::qWait(100);
    EXPECT_TRUE(ended.isEmpty());
    bus.reset();
    ASSERT_TRUE(ended.wait(3000));
    EXPECT_EQ(ended.at(0).at(0).toString(), QStringLiteral("the session bus went away"));
}

} // namespace
