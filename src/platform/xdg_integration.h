// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvel::xdg {

// The Exec value of a desktop entry for these arguments, quoted and escaped as the
// freedesktop Desktop Entry rules require, or nothing when an argument holds a control
// character that an Exec line cannot carry. Field codes (%u) are passed as they are.
[[nodiscard]] std::optional<QString> execLine(const QStringList& arguments);

// The entry that starts the session agent (`program --agent`) when the user logs in.
[[nodiscard]] QString agentAutostartEntry(const QString& exec);
// The hidden entry that receives orvel:// links (`program --open-url %u`).
[[nodiscard]] QString linkHandlerEntry(const QString& exec);

// mimeapps.list text with `mimeType=desktopId;` under [Default Applications]: an existing
// line for the type is replaced, the group is added when missing, every other line is kept.
[[nodiscard]] QString withDefaultHandler(const QString& mimeapps, const QString& mimeType,
                                         const QString& desktopId);

// True when the program runs from a build folder (a folder above it holds CMakeCache.txt). Such a
// program writes nothing into the user's desktop configuration: entries pointing into a checkout
// break as soon as it moves.
[[nodiscard]] bool runsFromBuildFolder(const QString& program);

// The installed (system or prefix) entries, found through XDG_CONFIG_DIRS and XDG_DATA_DIRS; a
// per-user copy of an entry found there is never written.
[[nodiscard]] bool agentAutostartInstalled();
[[nodiscard]] bool linkHandlerInstalled();

// Writes or refreshes ~/.config/autostart/orvel-agent.desktop, unless the program runs from a
// build folder or an installed entry starts the agent already. Returns why it failed, if it did.
[[nodiscard]] std::optional<QString> installAgentAutostart(const QString& program);
// Writes the link handler entry and makes it the default for x-scheme-handler/orvel, unless the
// program runs from a build folder or an installed entry handles the links already. Returns why
// it failed, if it did.
[[nodiscard]] std::optional<QString> installLinkHandler(const QString& program);

} // namespace orvel::xdg
