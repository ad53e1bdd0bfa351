// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

namespace orvel {

// For long test runs: when ORVEL_OBJECT_COUNT_MS is set, counts every QObject made and
// destroyed from now on and writes "orvel: qobjects N" to stderr every that many
// milliseconds once the event loop runs. Call first thing in main(); does nothing otherwise.
void installObjectCountProbe();

// Starts the periodic report; call once the application object exists.
void startObjectCountReport();

} // namespace orvel
