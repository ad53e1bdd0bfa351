// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

#include <cstdint>

namespace orvel {

// An opaque or translucent colour as 0xAARRGGBB, free of QtGui so that records stay pure.
using Argb = std::uint32_t;

// Reads "#rrggbb" (the first "#" is dropped, the rest is hexadecimal); higher bits are
// ignored so the result is always fully opaque. Text that does not read gives the fallback.
[[nodiscard]] Argb colourFromHex(const QString& text, Argb fallback);

} // namespace orvel
