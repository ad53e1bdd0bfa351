// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

namespace orvel {

// Which theme the application frame applies: the desktop's preference, or one of the two.
enum class ThemeMode { system, light, dark };

} // namespace orvel
