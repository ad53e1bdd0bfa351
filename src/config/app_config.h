// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace orvel {

// Where the task service lives. The base is a build setting (ORVEL_API_BASE); the
// environment variable of the same name overrides it at run time.
class AppConfig {
public:
    // The service origin without a trailing slash, e.g. https://tasks.example.com
    [[nodiscard]] static QString apiBase();
    // apiBase followed by "/api"; every service path is appended to it.
    [[nodiscard]] static QString apiUrl();

    // Overrides the base for this process (the command line's --api, tests).
    static void setApiBase(const QString& base);

    // How long a request may go without a byte moving before it is given up: 30 s, or the
    // milliseconds of ORVEL_REQUEST_TIMEOUT_MS (slow links, tests).
    [[nodiscard]] static std::chrono::milliseconds requestTimeout();
    // Overrides the timeout for this process; zero or less restores the default.
    static void setRequestTimeout(std::chrono::milliseconds timeout);

    // Why a base cannot be used, or nothing when it can: it must be an absolute
    // https:// URL, or http:// on a loopback host.
    [[nodiscard]] static std::optional<QString> checkBase(const QString& base);
};

} // namespace orvel
