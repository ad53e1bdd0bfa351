// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "widgets/app_context.h"

namespace orvel {

// The context of the signed-in application with its ways filled in: the editor and the detail
// open as sheets, the sharing and settings pages are pushed on the window's page stack.
[[nodiscard]] AppContext makeAppContext(AuthProvider* auth, TodoProvider* todos, SettingsProvider* settings,
                                        ApiClient* api);

} // namespace orvel
