// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace orvel::testkit {

// The built orvel-server, started as a child process on 127.0.0.1 with a free port, a fresh
// database and data folder in a temporary directory. Stopped (SIGTERM) and cleaned up on
// destruction. The binary comes from ORVEL_SERVER_BIN, else from the build tree.
class ServerProcess
{
public:
    explicit ServerProcess(std::vector<std::string> extraArgs = {});
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;
    ~ServerProcess();

    [[nodiscard]] const std::string &host() const { return m_host; }
    [[nodiscard]] int port() const { return m_port; }
    // "http://127.0.0.1:PORT"
    [[nodiscard]] const std::string &baseUrl() const { return m_baseUrl; }
    // Lines printed to stdout before the listening line (the demo accounts).
    [[nodiscard]] const std::vector<std::string> &startupLines() const { return m_startupLines; }
    [[nodiscard]] const std::filesystem::path &dir() const { return m_dir; }
    [[nodiscard]] std::filesystem::path dbPath() const { return m_dir / "orvel.sqlite"; }
    [[nodiscard]] std::filesystem::path dataDir() const { return m_dir / "data"; }
    // The running server's process id (-1 when stopped).
    [[nodiscard]] pid_t pid() const { return m_pid; }
    // Everything the server wrote to stderr so far (its request log).
    [[nodiscard]] std::string log() const;

    // Sends SIGTERM and waits; returns the exit status (or 128 + signal).
    int stop();
    // Starts the binary again on the same database (after stop()).
    void restart();

    // Path of the server binary in use.
    [[nodiscard]] static std::string binary();

private:
    void start();

    std::vector<std::string> m_extraArgs;
    std::filesystem::path m_dir;
    pid_t m_pid = -1;
    std::string m_host = "127.0.0.1";
    int m_port = 0;
    std::string m_baseUrl;
    std::vector<std::string> m_startupLines;
};

// Runs the server binary to completion with the given arguments; returns exit status and stdout.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
    // Still running when the time limit came, and stopped.
    bool timedOut = false;
};
// With a limit, a command still running by then is stopped (SIGTERM to its process id).
[[nodiscard]] RunResult runServerCommand(const std::vector<std::string> &args,
                                         std::chrono::milliseconds limit = std::chrono::milliseconds(0));

} // namespace orvel::testkit
