// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/background_refresh.h"
#include "app/startup.h"
#include "platform/memory_notification_scheduler.h"
#include "platform/memory_secure_store.h"
#include "platform/memory_shared_store.h"
#include "services/notification_service.h"
#include "services/settings_service.h"
#include "services/widget_service.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/scripted_peer.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The background run's world: a token store, the widget's shared store and a notice scheduler.
struct Background {
    // Declaration order matters here: members are built from top to bottom, and settings takes
    // shared, widget takes shared and settings, and notifications takes scheduler and settings.
    // Each must stay below the members it is constructed from.
    test::ScriptedPeer peer;
    MemorySecureStore secrets;
    MemorySharedStore shared;
    SettingsService settings{shared};
    WidgetService widget{shared, settings};
    MemoryNotificationScheduler scheduler;
    NotificationService notifications{scheduler, settings};

    // Stores both tokens. With either one missing, a run ends before it sends a request, so tests
    // that need to reach the peer call this first.
    void signIn()
    {
        secrets.setValue(QString(kAccessTokenKey), QStringLiteral("access"));
        secrets.setValue(QString(kRefreshTokenKey), QStringLiteral("refresh"));
    }
    // Waits for the refresh task to finish, so a test can inspect the peer, the shared store and
    // the scheduler as soon as this returns.
    bool run() { return test::awaitTask(backgroundRefresh(secrets, widget, notifications, peer.baseUrl())); }
};

} // namespace

TEST(BackgroundRefresh, WithoutBothTokensSendsNothingAndStillSucceeds)
{
    Background world;
    // Half a session: the access token is there, but the refresh token is not.
    world.secrets.setValue(QString(kAccessTokenKey), QStringLiteral("access only"));
    EXPECT_TRUE(world.run());
    EXPECT_TRUE(world.peer.requests().isEmpty());
    // The key must be missing altogether. A stored 0 would mean the widget had been written to.
    EXPECT_FALSE(world.shared.values().contains(QStringLiteral("open_count")));
}

TEST(BackgroundRefresh, AServiceErrorTouchesNeitherWidgetNorNoticesAndStillSucceeds)
{
    Background world;
    world.signIn();
    world.peer.setHandler([](const test::RecordedRequest&) {
        return test::CannedResponse::json(500, R"({"detail":"down for maintenance"})");
    });
    EXPECT_TRUE(world.run());
    // Shows that the run did reach the service, so the untouched widget and scheduler below result
    // from the 500 and not from an early exit.
    EXPECT_FALSE(world.peer.requests().isEmpty());
    EXPECT_FALSE(world.shared.values().contains(QStringLiteral("open_count")));
    EXPECT_TRUE(world.scheduler.scheduled().isEmpty());
}

TEST(BackgroundRefresh, HandsTheWholeListToTheWidgetAndTheReminders)
{
    Background world;
    world.signIn();
    world.peer.enqueue("/api/todos/", test::CannedResponse::json(200, R"([
        {"id":5,"title":"Renew passport","due_date":"2099-03-01","due_time":"09:00","completed":false},
        {"id":6,"title":"Pay rent","completed":false},
        {"id":7,"title":"Old chore","completed":true}])"));
    EXPECT_TRUE(world.run());

    // Fatal on purpose, because front() on the next line needs a non-empty list.
    ASSERT_EQ(world.peer.requests().size(), 1);
    EXPECT_EQ(world.peer.requests().front().target, QByteArray("/api/todos/"));
    EXPECT_EQ(world.shared.readInteger(QStringLiteral("open_count")), 2);
    EXPECT_TRUE(world.scheduler.scheduled().contains(NotificationService::dueNoticeId(5)));
}

TEST(Launch, ReadsTheModeFromTheCommandLine)
{
    struct Case {
        QStringList arguments;
        Launch::Mode mode;
        QString url;
    };
    const QString program = QStringLiteral("orvel");
    const Case cases[] = {
        {{program}, Launch::Mode::app, {}},
        {{program, QStringLiteral("--agent")}, Launch::Mode::agent, {}},
        {{program, QStringLiteral("--open-url"), QStringLiteral("orvel://toggle?id=3")}, Launch::Mode::openUrl,
         QStringLiteral("orvel://toggle?id=3")},
        {{program, QStringLiteral("--open-url=orvel://toggle?id=4")}, Launch::Mode::openUrl,
         QStringLiteral("orvel://toggle?id=4")},
        {{program, QStringLiteral("--help")}, Launch::Mode::help, {}},
        // Launchers may add options of their own; the app opens anyway.
        {{program, QStringLiteral("--some-launcher-flag")}, Launch::Mode::app, {}},
    };
    for (const Case& c : cases) {
        const Launch launch = parseLaunch(c.arguments);
        // The joined arguments in the message tell which row of the table failed.
        EXPECT_EQ(launch.mode, c.mode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(launch.url, c.url) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}
