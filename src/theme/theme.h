// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/app_palette.h"

#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>

namespace orvel {

// Roles of a colour scheme grown from one seed colour, in the manner of Material 3 tones.
struct ColourScheme {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor outline;
    QColor error;
};

inline constexpr QRgb themeSeed = 0xFF14B8A6;

// Everything Qt needs to draw in one look: the palette extension, Qt's palette, one style sheet
// and the default font.
struct Theme {
    bool dark = false;
    std::optional<AppPalette> palette; // a theme may come without one; lookups then use light
    ColourScheme scheme;
    QPalette qtPalette;
    QString styleSheet;
    QFont font;
};

[[nodiscard]] Theme buildTheme();
[[nodiscard]] Theme buildDarkTheme();
[[nodiscard]] Theme buildThemeFrom(bool dark, const AppPalette& palette);

[[nodiscard]] ColourScheme schemeFromSeed(const QColor& seed, bool dark);

// darkness runs from 0 (light) to 1 (dark) so that a theme change can pass through blends.
[[nodiscard]] QColor onAccent(double darkness);
[[nodiscard]] QPalette qtPaletteFor(const AppPalette& palette, double darkness);
[[nodiscard]] QString styleSheetFor(const AppPalette& palette, double darkness);

} // namespace orvel
