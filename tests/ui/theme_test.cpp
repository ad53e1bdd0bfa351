// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/app_palette.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "theme/system_colour_scheme.h"
#include "theme/theme.h"
#include "theme/theme_manager.h"

#include <QApplication>
#include <QSignalSpy>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Checks the two palettes and the blend between them, the themes built from them, and the manager
// that switches the running application from one to the other. The manager's results land in state
// shared by the whole process, namely PaletteContext and the palette and style sheet of
// QApplication, so the manager tests set a mode of their own before reading a palette. An animated
// change takes 200 ms: tests either wait for transitionFinished, move the animation to a chosen
// time, or turn animation off and read the result at once.
TEST(AppPalette, LerpBlendsEveryColourChannelByChannel)
{
    const AppPalette light = AppPalette::light();
    const AppPalette dark = AppPalette::dark();
    EXPECT_EQ(light.lerp(dark, 0.0), light);
    EXPECT_EQ(light.lerp(dark, 1.0), dark);
    // Each channel is averaged on its own and halves round up: background red is (246 + 11) / 2 =
    // 128.5, which becomes 129 or 0x81, and accent green is (148 + 212) / 2 = 180 or 0xB4.
    const AppPalette half = light.lerp(dark, 0.5);
    // background 0xF6F7FB → 0x0B0D12; accent 0x0D9488 → 0x2DD4BF
    EXPECT_EQ(half.background, QColor(0x81, 0x82, 0x87));
    EXPECT_EQ(half.accent, QColor(0x1D, 0xB4, 0xA4));
    EXPECT_EQ(half.surface, QColor(0x8A, 0x8B, 0x8E));
}

TEST(AppPalette, LerpWithoutAnOtherPaletteKeepsThisOne)
{
    // With nothing to blend towards, the amount of 0.7 has no effect.
    EXPECT_EQ(AppPalette::dark().lerp(std::nullopt, 0.7), AppPalette::dark());
}

TEST(AppPalette, ValuesOfBothThemes)
{
    const AppPalette light = AppPalette::light();
    const AppPalette dark = AppPalette::dark();
    // rgba() puts the alpha in the top byte, so the leading FF means fully opaque.
    EXPECT_EQ(light.surface.rgba(), 0xFFFFFFFFU);
    EXPECT_EQ(light.text.rgba(), 0xFF0F1222U);
    EXPECT_EQ(dark.background.rgba(), 0xFF0B0D12U);
    EXPECT_EQ(dark.accent.rgba(), 0xFF2DD4BFU);
    // The two greys swap between the themes.
    EXPECT_EQ(light.muted, dark.faint);
    EXPECT_EQ(light.faint, dark.muted);
}

TEST(BuildTheme, PrimaryAndSurfaceComeFromThePalette)
{
    const Theme dark = buildDarkTheme();
    ASSERT_TRUE(dark.palette.has_value());
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(dark.scheme.primary, AppPalette::dark().accent);
    EXPECT_EQ(dark.scheme.surface, AppPalette::dark().surface);
    EXPECT_EQ(dark.qtPalette.color(QPalette::Window), AppPalette::dark().background);
    EXPECT_EQ(dark.qtPalette.color(QPalette::Highlight), AppPalette::dark().accent);
    // family() gives the name that was asked for, so this holds even where the font is not
    // installed.
    EXPECT_EQ(buildTheme().font.family(), QStringLiteral("Roboto"));
}

TEST(PortalPreference, ReadsTheColourSchemeValue)
{
    // 1 is dark and 2 is light. 0 and a value outside the known ones, such as 7, both count as no
    // preference and not as an error.
    const struct {
        uint value;
        SchemePreference expected;
    } cases[] = {{0, SchemePreference::unknown}, {1, SchemePreference::dark}, {2, SchemePreference::light},
                 {7, SchemePreference::unknown}};
    for (const auto& c : cases)
        EXPECT_EQ(preferenceFromPortal(c.value), c.expected) << c.value;
}

class ThemeManagerTest : public ::testing::Test {
protected:
    // The switch for motion is not tied to one manager, so it is turned on before each test;
    // without it there would be no blend to look at halfway.
    void SetUp() override { motion::setEnabled(true); }
    FixedColourScheme desktop;
};

TEST_F(ThemeManagerTest, SwitchingToDarkReachesTheDarkPalette)
{
    // The manager keeps working with the desktop it is given. Being local to the test, it is gone
    // before the fixture destroys the desktop.
    ThemeManager manager(&desktop);
    manager.setMode(ThemeMode::light);
    ASSERT_EQ(PaletteContext::current(), AppPalette::light());

    QSignalSpy finished(&manager, &ThemeManager::transitionFinished);
    manager.setMode(ThemeMode::dark);
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(PaletteContext::current(), AppPalette::dark());
    EXPECT_TRUE(PaletteContext::isDark());
    // A finished change shows in three places: the palette context, Qt's own palette and the style
    // sheet, which contains the dark surface colour written as #rrggbb.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppPalette::dark().background);
    EXPECT_TRUE(qApp->styleSheet().contains(AppPalette::dark().surface.name()));
}

TEST_F(ThemeManagerTest, MidwayThroughTheChangeThePaletteIsBlended)
{
    ThemeManager manager(&desktop);
    manager.setMode(ThemeMode::light);
    manager.setMode(ThemeMode::dark);
    QVariantAnimation* change = manager.transition();
    ASSERT_EQ(change->state(), QAbstractAnimation::Running);
    EXPECT_EQ(change->duration(), 200);

    // Just the palettes are blended; the style sheet is already the dark one while the colours are
    // still on their way.
    EXPECT_EQ(qApp->styleSheet(), buildDarkTheme().styleSheet) << "the sheet switches up front";
    // Moves the animation to 100 of 200 ms without waiting, which gives a blend of exactly 0.5. No
    // events run before the checks, so the animation cannot move on in between.
    change->setCurrentTime(100);
    EXPECT_EQ(PaletteContext::current(), AppPalette::light().lerp(AppPalette::dark(), 0.5));
    EXPECT_DOUBLE_EQ(PaletteContext::darkness(), 0.5);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), PaletteContext::current().background);

    QSignalSpy finished(&manager, &ThemeManager::transitionFinished);
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(PaletteContext::current(), AppPalette::dark());
}

TEST_F(ThemeManagerTest, ChangingBackMidwayStartsFromTheBlend)
{
    ThemeManager manager(&desktop);
    manager.setMode(ThemeMode::light);
    manager.setMode(ThemeMode::dark);
    manager.transition()->setCurrentTime(100);
    manager.setMode(ThemeMode::light);
    // At time 0 a transition shows the colours it starts from. Those must be the half-blended ones
    // the screen had, not the full dark palette, or the colours would jump.
    manager.transition()->setCurrentTime(0);
    EXPECT_EQ(PaletteContext::current(), AppPalette::light().lerp(AppPalette::dark(), 0.5));
    QSignalSpy finished(&manager, &ThemeManager::transitionFinished);
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(PaletteContext::current(), AppPalette::light());
}

TEST_F(ThemeManagerTest, FollowsTheDesktopInTheSystemModeAndIsLightWhenItDoesNotSay)
{
    ThemeManager manager(&desktop);
    // Without animation the new palette is in place as soon as a call returns, so nothing here
    // waits.
    manager.setAnimated(false);
    manager.setMode(ThemeMode::system);
    EXPECT_FALSE(manager.isDark());
    EXPECT_EQ(PaletteContext::current(), AppPalette::light());

    // The manager itself is not called: it has to learn of the change from the desktop.
    desktop.setPreference(SchemePreference::dark);
    EXPECT_TRUE(manager.isDark());
    EXPECT_EQ(PaletteContext::current(), AppPalette::dark());

    // An explicit mode wins over the desktop.
    manager.setMode(ThemeMode::light);
    EXPECT_EQ(PaletteContext::current(), AppPalette::light());
    // The desktop already prefers dark, so it goes to light and back to make the second call a
    // real change that the manager must ignore.
    desktop.setPreference(SchemePreference::light);
    desktop.setPreference(SchemePreference::dark);
    EXPECT_FALSE(manager.isDark());
}

TEST_F(ThemeManagerTest, AThemeWithoutAPaletteGivesTheLightPalette)
{
    ThemeManager manager(&desktop);
    manager.setAnimated(false);
    Theme bare = buildDarkTheme();
    // The palette of a theme is optional. This dark theme keeps everything else, so the manager
    // still counts as dark while the colours fall back to the light palette.
    bare.palette.reset();
    manager.setThemes(buildTheme(), bare);
    manager.setMode(ThemeMode::dark);
    EXPECT_TRUE(manager.isDark());
    EXPECT_EQ(PaletteContext::current(), AppPalette::light());
}

} // namespace
} // namespace orvel
