// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QFont>

namespace orvel {

inline constexpr const char* fontFamily = "Roboto";

// The type ramp. Sizes are logical pixels.
enum class TextStyle {
    display,    // 24, extra-bold: page headings
    headline,   // 20, bold
    title,      // 17, bold: top bar and dialog titles
    subtitle,   // 15, extra-bold: section titles
    body,       // 14
    bodyStrong, // 14, semi-bold
    label,      // 13, semi-bold: field captions
    caption,    // 12.5
    small,      // 12
    overline,   // 11, bold, upper-case with letter spacing
    button,     // 15, semi-bold
};

// Roboto at a logical pixel size (fractions allowed) and a CSS-like weight (100 to 900).
[[nodiscard]] QFont appFont(double pixelSize, int weight = 400);
[[nodiscard]] QFont fontFor(TextStyle style);

// Loads Roboto and the Material icons font from the resources once; later calls do nothing.
void ensureFontsLoaded();

} // namespace orvel
