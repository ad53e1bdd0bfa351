// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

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

// Makes this program the handler of orvel:// links from the desktop widget. Throws
// std::runtime_error with the reason when that cannot be done.
void registerWidgetCallback();

// Handles one link of the desktop widget without any window, then returns.
int runOpenUrl(const QString& link);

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
