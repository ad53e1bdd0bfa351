// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

#include <functional>

#include <cstdint>
#include <optional>

class QWidget;

namespace orvel {

class OrvelApp;

// How the program was asked to run.
struct Launch {
    enum class Mode { app, agent, openUrl, help };
    Mode mode = Mode::app;
    QString url;
};

// Reads the command line: `--agent` runs the session agent, `--open-url LINK` handles one
// orvel:// link, anything else opens the application.
[[nodiscard]] Launch parseLaunch(const QStringList& arguments);

// Names shared by every run of the program, so that all of them find the same folders.
void setApplicationNames();

// Why the configured service address cannot be used, told on stderr and in a dialog; false
// when the address is fine.
bool refuseUnusableBase();

// A start-up failure in a message box, shown as plain text: it may quote a path or a setting.
void showStartupError(const QString& message);

// Makes this program the handler of orvel:// links from the desktop widget. Throws
// std::runtime_error with the reason when that cannot be done.
void registerWidgetCallback();

// Handles one toggle link of the desktop widget without any window, then returns.
int runOpenUrl(const QString& link);

// Tells the user, on stderr and as a desktop notice when a notification server answers, that a
// link was refused and why.
void reportRefusedLink(const QString& message);

// Starts orvel on this task (in the running app, or a new one) without waiting for it; nothing
// opens just the window.
void startAppOn(const QString& program, std::optional<std::int64_t> task);

// Runs work once, right after window's first frame has gone out (or after a second when no
// frame comes, for a window started hidden): for what the first frame does not need.
void afterFirstFrame(QWidget& window, std::function<void()> work);

// Milliseconds since this process started (its start as the kernel recorded it, so that the
// loading of libraries counts), or since the first call where that record cannot be read.
[[nodiscard]] double msSinceProcessStart();

// Milestones of a start, for measuring it. With ORVEL_STARTUP_TRACE=1 each of "first-frame"
// (the window's first frame), "tasks-loaded" (the first load of the task store has finished)
// and "list-painted" (the first frame that shows the loaded tasks) is written once to stderr
// as "orvel: <milestone> <ms> ms". With ORVEL_EXIT_AFTER=<milestone> the application quits
// cleanly right after that milestone. Without either variable nothing is watched.
void traceStartup(OrvelApp& root);

} // namespace orvel
