// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/orvel_app.h"
#include "platform/memory_notification_scheduler.h"
#include "platform/memory_secure_store.h"
#include "platform/memory_shared_store.h"
#include "providers/settings_provider.h"
#include "services/api_client.h"
#include "services/notification_service.h"
#include "services/settings_service.h"
#include "services/widget_service.h"
#include "support/await_task.h"
#include "support/scripted_peer.h"
#include "theme/palette_context.h"
#include "theme/system_colour_scheme.h"
#include "theme/theme_manager.h"

#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The application over fakes: settings in memory, a desktop that prefers light or dark.
struct Harness {
    // The app is not built here, so a test can put a stored choice into shared before it calls
    // start(). The other members are ready as soon as the harness exists.
    explicit Harness(SchemePreference desktopPreference)
        : desktop(desktopPreference)
    {
    }

    OrvelApp& start()
    {
        // The sources are passed as addresses of members, so the harness must stay alive and in
        // place for as long as the app is used.
        app = std::make_unique<OrvelApp>(api, OrvelApp::Sources{&settings, &widget, &notifications, &desktop});
        return *app;
    }

    // The order of the members matters: peer comes before the api that asks for its address, and
    // shared before settings, which widget and notifications then take by reference. The app is
    // last, so it is destroyed first, while what it points to still exists.
    test::ScriptedPeer peer;
    QNetworkAccessManager http;
    MemorySecureStore secrets;
    ApiClient api{http, secrets, peer.baseUrl()};
    MemorySharedStore shared;
    SettingsService settings{shared};
    WidgetService widget{shared, settings};
    MemoryNotificationScheduler scheduler;
    NotificationService notifications{scheduler, settings};
    FixedColourScheme desktop;
    std::unique_ptr<OrvelApp> app;
};

} // namespace

TEST(SettingsChoices, ThemeModeFollowsTheChoice)
{
    EXPECT_EQ(themeModeFor(AppThemeChoice::system), ThemeMode::system);
    EXPECT_EQ(themeModeFor(AppThemeChoice::light), ThemeMode::light);
    EXPECT_EQ(themeModeFor(AppThemeChoice::dark), ThemeMode::dark);
}

TEST(AppTheme, ChoosingDarkBlendsOverTwoHundredMillisecondsToTheDarkPalette)
{
    // Nothing is stored, so the light start comes from the desktop's preference.
    Harness harness(SchemePreference::light);
    OrvelApp& app = harness.start();
    app.show();
    EXPECT_EQ(app.window().windowTitle(), QStringLiteral("orvel"));
    EXPECT_EQ(PaletteContext::current(), AppPalette::light());

    // The spy is connected before the choice is made, so the signal is counted even if the change
    // ends while awaitTask is still running.
    QSignalSpy finished(&app.themes(), &ThemeManager::transitionFinished);
    test::awaitTask(app.settings().setAppTheme(AppThemeChoice::dark));
    QVariantAnimation* transition = app.themes().transition();
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->duration(), 200);

    // Half-way through, screens see neither palette but a blend of the two.
    transition->setCurrentTime(100);
    // A copy, because the running animation moves the current palette on once events are
    // processed. It is taken at 100 of 200 ms.
    const AppPalette midway = PaletteContext::current();
    EXPECT_NE(midway.background, AppPalette::light().background);
    EXPECT_NE(midway.background, AppPalette::dark().background);

    // wait() succeeds just for a signal that arrives during the wait, hence the look at the count
    // first.
    ASSERT_TRUE(finished.count() > 0 || finished.wait());
    EXPECT_EQ(PaletteContext::current(), AppPalette::dark());
    EXPECT_EQ(harness.shared.readText(SettingsService::appThemeKey), QStringLiteral("dark"));
}

TEST(AppTheme, StartsInTheStoredChoiceOrTheDesktopsPreference)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        SchemePreference desktop;
        bool dark;
    };
    const Case cases[] = {
        {"stored dark on a light desktop", QStringLiteral("dark"), SchemePreference::light, true},
        {"stored light on a dark desktop", QStringLiteral("light"), SchemePreference::dark, false},
        {"following a dark desktop", std::nullopt, SchemePreference::dark, true},
        {"following a desktop that does not say", QStringLiteral("system"), SchemePreference::unknown, false},
    };
    for (const Case& c : cases) {
        Harness harness(c.desktop);
        // This has to happen before start(), so that the app finds the choice when it comes up. A
        // case with nullopt leaves the key unset, which follows the desktop just as a stored
        // "system" does.
        if (c.stored)
            harness.shared.write(SettingsService::appThemeKey, *c.stored);
        OrvelApp& app = harness.start();
        // The stored choice may take effect after start() has returned, so the test polls for up
        // to two seconds and stops this test if the theme never matches.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.themes().isDark() == c.dark; }, 2000)) << c.name;
        app.show();
        // The comparison is exact and waits for no transition, so a palette still in mid-blend
        // would fail it.
        EXPECT_EQ(PaletteContext::current(), c.dark ? AppPalette::dark() : AppPalette::light()) << c.name;
    }
}
