// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "cli/cli_args.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

namespace orvel {

class SecureStore;

// Exit statuses of orvel-cli.
inline constexpr int kCliOk = 0;
inline constexpr int kCliRefused = 1; // refused by the service, or not reachable
inline constexpr int kCliUsage = 2;   // bad usage or unreadable input

// Where a run reads and writes: standard output and error, and the password source.
struct CliIo {
    std::function<void(const QString&)> out;
    std::function<void(const QString&)> err;
    // The password for login and register, or nothing when none was given.
    std::function<std::optional<QString>()> password;
};

// Runs one parsed command against the service with the tokens in store, prints its result
// and gives the exit status. Never throws: every failure is printed and mapped to a status.
QCoro::Task<int> runCli(CliArgs args, SecureStore& store, CliIo io);

} // namespace orvel
