// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QRgb>

// Colours that mean the same in both themes.
namespace orvel::tone {

inline constexpr QRgb rose = 0xFFF43F5E;      // late, high priority, running now, destructive
inline constexpr QRgb amber = 0xFFF59E0B;     // medium priority
inline constexpr QRgb emerald = 0xFF10B981;   // low priority, done
inline constexpr QRgb teal = 0xFF14B8A6;      // default group colour, open tick box, selected pills
inline constexpr QRgb deepTeal = 0xFF0D9488;  // avatars, add buttons, links
inline constexpr QRgb paleTeal = 0xFFF0FDFA;  // selected rows, today's head
inline constexpr QRgb darkTeal = 0xFF0F766E;  // text on pale teal
inline constexpr QRgb mintTeal = 0xFFCCFBF1;  // count pills on pale teal
inline constexpr QRgb inkOnTeal = 0xFF04211D; // text on a selected teal pill
inline constexpr QRgb grey = 0xFF94A3B8;      // no group colour
inline constexpr QRgb errorFill = 0xFFFEE2E2;
inline constexpr QRgb errorText = 0xFFB91C1C;
inline constexpr QRgb nightCard = 0xFF16182B; // the dark "now" cards
inline constexpr QRgb nightText = 0xFFC8CDE0;
inline constexpr QRgb onDarkAccent = 0xFF0B0D12; // button labels on the dark theme's accent

} // namespace orvel::tone
