// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

namespace orvel::motion {

// Durations in milliseconds.
inline constexpr int themeChange = 200;
inline constexpr int quick = 140;
inline constexpr int overlay = 220;

// Rendering to files wants every transition at its end state at once; the running app animates.
[[nodiscard]] bool enabled();
void setEnabled(bool on);

} // namespace orvel::motion
