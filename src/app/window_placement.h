// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

class QWidget;

namespace orvel {

// Where the main window's size, position and maximised state are kept between runs: a small
// INI file of this machine's, never synced.
[[nodiscard]] QString windowPlacementFile();

// Puts the window where it was when last closed. A missing or unreadable file leaves it as it
// is; a place on a screen that is gone is moved back onto one by the toolkit.
void restoreWindowPlacement(QWidget& window, const QString& file);

// Remembers where the window is now.
void saveWindowPlacement(const QWidget& window, const QString& file);

} // namespace orvel
