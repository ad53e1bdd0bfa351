// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/settings_texts.h"
#include "support/qt_printers.h"
#include "widgets/account_editor.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SettingsTexts, ReadableNamesATakenAddressBeforeATakenUserName)
{
    struct Case {
        const char* failure;
        bool refused;
        const char* text;
    };
    const Case cases[] = {
        {"This username is already in use.", true, "That username is taken."},
        {"username and email both taken", true, "That email is already in use."},
        {"email: already registered", false, "That email is already in use."},
        // The search is case-sensitive.
        {"Username taken", false, "Could not save your changes. Check your connection."},
        {"Connection refused", false, "Could not save your changes. Check your connection."},
        // A refusal in other words is the service's to tell.
        {"That user name is taken.", true, "That user name is taken."},
        {"", true, "Could not save your changes. Check your connection."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_readable(QString::fromUtf8(c.failure), c.refused), QString::fromUtf8(c.text)) << c.failure;
}

TEST(SettingsTexts, TheUpdatesNoteNamesTheServicesWebAddress)
{
    EXPECT_EQ(settings::webAddress(QStringLiteral("https://tasks.example.com")), QStringLiteral("tasks.example.com"));
    EXPECT_EQ(settings::webAddress(QStringLiteral("http://127.0.0.1:8000")), QStringLiteral("127.0.0.1:8000"));
    EXPECT_EQ(settings::webAddress(QStringLiteral("https://tasks.example.com:443")), QStringLiteral("tasks.example.com"));
    EXPECT_EQ(settings::updatesNote(QStringLiteral("https://orvel.example.org")),
              QStringLiteral("Builds published on orvel.example.org are offered here and at app start."));
}

TEST(SettingsTexts, WeekRowsPickOnlyMondayOrSunday)
{
    EXPECT_EQ(settings::weekStartOf(1), settings::WeekStart::monday);
    EXPECT_EQ(settings::weekStartOf(7), settings::WeekStart::sunday);
    EXPECT_EQ(settings::weekStartOf(6), settings::WeekStart::other);
    EXPECT_EQ(settings::opacityHint(0), QStringLiteral("Fully transparent: only the text shows."));
    EXPECT_EQ(settings::opacityHint(5), QStringLiteral("Lower it to let your wallpaper through."));
}

} // namespace
} // namespace orvel
