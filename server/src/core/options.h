// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "http/service_context.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvel::server {

struct ServeOptions {
    std::string dbPath;
    std::string host = "127.0.0.1";
    int port = 8000;
    bool seedDemo = false;
    std::optional<std::string> demoPassword;
    ServiceSettings settings;
};

struct ImportOptions {
    std::string dbPath;
    std::string userEmail;
    std::string feedName;
    std::string colour = "#8b5cf6";
    std::string file;
    // Replace the feed even with a file that is cut off and holds fewer events.
    bool replace = false;
};

struct CommandLine {
    enum class Kind { Serve, ImportIcs, Help, Version };
    Kind kind = Kind::Serve;
    ServeOptions serve;
    ImportOptions import;
};

class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. `env` gives ORVEL_DEMO_PASSWORD when set.
[[nodiscard]] CommandLine parseCommandLine(const std::vector<std::string> &args,
                                           const std::optional<std::string> &envDemoPassword);

[[nodiscard]] const char *usageText();

} // namespace orvel::server
