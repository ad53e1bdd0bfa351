// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

class QWindow;

namespace orvel {

// Asks an X11 window manager to show the window on every workspace (sticky, desktop
// 0xFFFFFFFF) or on the current one only. Does nothing, and says false, off X11 or where the
// program was built without xcb; Wayland offers no such request to ordinary windows.
bool setOnEveryWorkspace(QWindow* window, bool on);

} // namespace orvel
