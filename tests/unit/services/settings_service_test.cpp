// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_shared_store.h"
#include "services/settings_service.h"
#include "support/log_capture.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvel;

// Pins down how settings travel between typed values and the shared store. Choices are saved as
// short text keys, opacity as an integer and collapsed groups as comma-separated ids. Reading
// never fails for the caller in these cases: a missing, mistyped or unknown value, or a store that
// reports an error, gives the default. Each test builds its own in-memory store, puts a
// SettingsService on top and awaits the tasks its getters and setters return, then looks at the
// result or at the raw store.
TEST(SettingsChoices, KeysAreDistinctAndReadBackToTheirValue)
{
    // One set serves all three enums, so a key has to be unique across them and not just within
    // its own. Inserting a key that is already there gives false in the second member.
    std::set<QString> keys;
    for (const auto choice : kAppThemeChoices) {
        EXPECT_EQ(fromKey<AppThemeChoice>(keyOf(choice)), choice);
        EXPECT_TRUE(keys.insert(keyOf(choice)).second);
    }
    for (const auto sort : kWidgetSorts) {
        EXPECT_EQ(fromKey<WidgetSort>(keyOf(sort)), sort);
        EXPECT_TRUE(keys.insert(keyOf(sort)).second);
    }
    for (const auto view : kViewChoices) {
        EXPECT_EQ(fromKey<ViewChoice>(keyOf(view)), view);
        EXPECT_TRUE(keys.insert(keyOf(view)).second);
    }
    EXPECT_EQ(keyOf(ViewChoice::automatic), QStringLiteral("auto"));
    EXPECT_EQ(labelOf(AppThemeChoice::system), QStringLiteral("Follow system"));
    EXPECT_EQ(labelOf(WidgetSort::none), QStringLiteral("As listed"));
    EXPECT_EQ(descriptionOf(WidgetSort::deadline), QStringLiteral("Soonest deadline first; undated tasks last."));
    EXPECT_EQ(descriptionOf(ViewChoice::day), QStringLiteral("Always today on its own"));
}

TEST(SettingsChoices, UnknownOrAbsentKeyGivesTheFirstValue)
{
    // Keys are matched by exact case: "dark" is the stored form, so "Dark" is unknown and falls
    // back to the first value.
    EXPECT_EQ(fromKey<AppThemeChoice>(QStringLiteral("Dark")), AppThemeChoice::system);
    EXPECT_EQ(fromKey<WidgetSort>(QStringLiteral("priority")), WidgetSort::urgency);
    EXPECT_EQ(fromKey<ViewChoice>(std::nullopt), ViewChoice::automatic);
    // A null string inside a filled optional is treated like no value at all.
    EXPECT_EQ(fromKey<ViewChoice>(QString()), ViewChoice::automatic);
}

TEST(SettingsService, ReadsStoredValuesAndDefaultsForMissingWrongTypedOrUnknown)
{
    // A single stored value goes under every key, and the other fields say what each getter should
    // then return.
    struct Case {
        const char* name;
        std::optional<StoreValue> stored; // under every key
        AppThemeChoice theme;
        WidgetSort sort;
        ViewChoice view;
        int opacity;
        bool now;
    };
    // A value counts only for the settings of its own type. The integer 55 becomes the opacity and
    // leaves the choices and the flag at their defaults; true reaches the flag alone, and opacity
    // stays at 100.
    const Case cases[] = {
        {"missing", std::nullopt, AppThemeChoice::system, WidgetSort::urgency, ViewChoice::automatic, 100, false},
        {"unknown text", StoreValue(QStringLiteral("sepia")), AppThemeChoice::system, WidgetSort::urgency,
         ViewChoice::automatic, 100, false},
        {"integer", StoreValue(qint64(55)), AppThemeChoice::system, WidgetSort::urgency, ViewChoice::automatic, 55,
         false},
        {"flag", StoreValue(true), AppThemeChoice::system, WidgetSort::urgency, ViewChoice::automatic, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySharedStore store;
        SettingsService settings(store);
        if (c.stored) {
            for (const auto& key : {SettingsService::appThemeKey, SettingsService::widgetThemeKey,
                                    SettingsService::widgetSortKey, SettingsService::widgetOpacityKey,
                                    SettingsService::defaultViewKey, SettingsService::nowNotificationKey}) {
                // Writing to the store directly gets values in that the typed setters would not
                // accept, such as a number under the theme key.
                store.write(key, *c.stored);
            }
        }
        EXPECT_EQ(test::awaitTask(settings.appTheme()), c.theme);
        EXPECT_EQ(test::awaitTask(settings.widgetTheme()), c.theme);
        EXPECT_EQ(test::awaitTask(settings.widgetSort()), c.sort);
        EXPECT_EQ(test::awaitTask(settings.defaultView()), c.view);
        EXPECT_EQ(test::awaitTask(settings.widgetOpacity()), c.opacity);
        EXPECT_EQ(test::awaitTask(settings.nowNotice()), c.now);
    }
}

TEST(SettingsService, WritesKeysOfChoicesUnderTheirSettings)
{
    MemorySharedStore store;
    SettingsService settings(store);
    test::awaitTask(settings.setAppTheme(AppThemeChoice::dark));
    test::awaitTask(settings.setWidgetTheme(AppThemeChoice::light));
    test::awaitTask(settings.setWidgetSort(WidgetSort::deadline));
    test::awaitTask(settings.setDefaultView(ViewChoice::automatic));

    // The key names are spelled out here instead of taken from the SettingsService constants, so a
    // changed constant fails the test. Such a change would leave values already saved under the
    // old name unread.
    EXPECT_EQ(store.readText(QStringLiteral("app_theme")), QStringLiteral("dark"));
    EXPECT_EQ(store.readText(QStringLiteral("widget_theme")), QStringLiteral("light"));
    EXPECT_EQ(store.readText(QStringLiteral("widget_sort")), QStringLiteral("deadline"));
    EXPECT_EQ(store.readText(QStringLiteral("default_view")), QStringLiteral("auto"));
    EXPECT_EQ(test::awaitTask(settings.widgetSort()), WidgetSort::deadline);
    // No operation writes the now-notice setting.
    EXPECT_FALSE(store.values().contains(QStringLiteral("now_notification")));
}

TEST(SettingsService, OpacityIsStoredClampedToPercent)
{
    // Out-of-range input is pulled to the nearer end, 140 to 100 and -5 to 0, and the ends
    // themselves pass unchanged.
    const std::pair<int, qint64> cases[] = {{140, 100}, {-5, 0}, {40, 40}, {0, 0}, {100, 100}};
    for (const auto& [given, stored] : cases) {
        MemorySharedStore store;
        SettingsService settings(store);
        test::awaitTask(settings.setWidgetOpacity(given));
        EXPECT_EQ(store.readInteger(QStringLiteral("widget_opacity")), stored) << given;
    }
}

TEST(SettingsService, CollapsedGroupsTextForm)
{
    using Ids = QList<std::int64_t>;
    // Parsing keeps the order of the text and skips what is not a new whole number. In "3,,x,12"
    // the empty part and the x go; in "5,5,2.5,7" the second 5 and 2.5 go, which leaves 5 and 7.
    const std::pair<std::optional<QString>, Ids> reads[] = {
        {QStringLiteral("3,,x,12"), Ids{3, 12}},
        {QStringLiteral(""), Ids{}},
        {std::nullopt, Ids{}},
        {QStringLiteral("12,3"), Ids{12, 3}},
        {QStringLiteral("5,5,2.5,7"), Ids{5, 7}},
    };
    for (const auto& [text, ids] : reads) {
        EXPECT_EQ(SettingsService::parseCollapsedGroups(text), ids) << text.value_or(QStringLiteral("<absent>")).toStdString();
    }

    MemorySharedStore store;
    SettingsService settings(store);
    test::awaitTask(settings.setCollapsedGroups(Ids{3, 12}));
    EXPECT_EQ(store.readText(QStringLiteral("collapsed_groups")), QStringLiteral("3,12"));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(test::awaitTask(settings.collapsedGroups()), (Ids{3, 12}));
    // An empty list is saved as empty text, which the parser reads back as no ids.
    test::awaitTask(settings.setCollapsedGroups(Ids{}));
    EXPECT_EQ(store.readText(QStringLiteral("collapsed_groups")), QString());
}

TEST(SettingsService, FailingStoreLogsAndFallsBackToDefaults)
{
    MemorySharedStore store;
    // The value is stored before the store starts to fail. Getting system and not dark below shows
    // that the default was used.
    store.write(QStringLiteral("app_theme"), QStringLiteral("dark"));
    store.setFailing(true, QStringLiteral("no widget bridge"));
    SettingsService settings(store);
    test::LogCapture log;

    EXPECT_EQ(test::awaitTask(settings.appTheme()), AppThemeChoice::system);
    EXPECT_EQ(test::awaitTask(settings.widgetOpacity()), 100);
    EXPECT_TRUE(test::awaitTask(settings.collapsedGroups()).isEmpty());
    test::awaitTask(settings.setWidgetSort(WidgetSort::none));

    // One line for each failed call, in the order of the calls. Reads and saves are worded
    // differently, and the reason after the colon is the text given to setFailing.
    EXPECT_EQ(log.lines(), (QStringList{
                               QStringLiteral("Could not read setting app_theme: no widget bridge"),
                               QStringLiteral("Could not read setting widget_opacity: no widget bridge"),
                               QStringLiteral("Could not read setting collapsed_groups: no widget bridge"),
                               QStringLiteral("Could not save setting widget_sort: no widget bridge"),
                           }));
}
