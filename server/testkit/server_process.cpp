// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "testkit/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#ifndef ORVEL_SERVER_DEFAULT_BIN
// Runs the server binary as a child process for tests, either as a long-lived server or as a
// one-off command. Both paths put binary() in front of their arguments, fork through spawn() and
// turn the wait status into a number with exitStatus(). A server's stdout is a pipe that start()
// reads until the listening line gives the address, while its stderr goes to a log file. m_pid
// ties start() and stop() together: it is positive only while a child is waiting to be reaped.
#define ORVEL_SERVER_DEFAULT_BIN "orvel-server"
#endif

namespace orvel::testkit {
namespace {

// start() both matches this text and strips it by its length, so it must equal the server's output
// exactly, trailing space included.
constexpr std::string_view listenPrefix = "orvel-server: listening on ";

std::filesystem::path makeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel-server-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so pattern holds the real
    // path afterwards.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    return pattern;
}

// Folds a wait status into one number as shells do: exit code 3 stays 3, and death by SIGTERM (15)
// gives 143.
int exitStatus(int status)
{
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

// The argument array is built before fork, so the child has nothing to allocate before execv. The
// pointers borrow from args, which must stay unchanged until then.
pid_t spawn(const std::vector<std::string> &args, int stdoutFd, int stderrFd)
{
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (const auto &a : args) {
        argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // dup2 copies lack the close-on-exec flag, so these survive execv while the originals from
        // start() close there.
        dup2(stdoutFd, STDOUT_FILENO);
        dup2(stderrFd, STDERR_FILENO);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, STDIN_FILENO);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the caller sees status 127.
        _exit(127);
    }
    return pid;
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::string ServerProcess::binary()
{
    const char *env = std::getenv("ORVEL_SERVER_BIN");
    // An empty variable counts as unset.
    return env && *env ? env : ORVEL_SERVER_DEFAULT_BIN;
}

ServerProcess::ServerProcess(std::vector<std::string> extraArgs)
    : m_extraArgs(std::move(extraArgs))
    , m_dir(makeTempDir())
{
    start();
}

ServerProcess::~ServerProcess()
{
    stop();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void ServerProcess::start()
{
    // Port 0 lets the system pick a free port, so a restart may change port() and baseUrl().
    std::vector<std::string> args = {binary(), "--db", dbPath().string(), "--data-dir", dataDir().string(),
                                     "--listen", "127.0.0.1:0",
                                     // Every test account signs up from loopback; tests of the
                                     // sign-up limit pass a lower one, which comes later and wins.
                                     "--signups-per-hour", "1000000"};
    args.insert(args.end(), m_extraArgs.begin(), m_extraArgs.end());

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Append mode keeps the log of earlier runs across restart().
    int logFd = open((m_dir / "server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    m_pid = spawn(args, pipeFds[1], logFd);
    // With the parent's write end closed, a server that dies early shows up as end of file below
    // instead of a wait for the deadline.
    close(pipeFds[1]);
    close(logFd);

    // Read stdout line by line until the listening line, for at most 30 seconds.
    std::string buffer;
    m_startupLines.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool found = false;
    while (!found) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd pfd{pipeFds[0], POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
            // A timeout or an interrupted poll goes back to the deadline check.
            continue;
        }
        char chunk[4096];
        ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t nl = 0;
        // One read may bring several lines or part of one; an unfinished line stays in buffer for
        // the next chunk.
        while ((nl = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            if (line.rfind(listenPrefix, 0) == 0) {
                m_baseUrl = line.substr(listenPrefix.size());
                m_port = std::stoi(m_baseUrl.substr(m_baseUrl.rfind(':') + 1));
                found = true;
                break;
            }
            m_startupLines.push_back(line);
        }
    }
    close(pipeFds[0]);
    if (!found) {
        // The child is reaped first, so the log quoted in the error is complete.
        stop();
        throw std::runtime_error("orvel-server did not start; its log:\n" + log());
    }
}

std::string ServerProcess::log() const
{
    return readFile(m_dir / "server.log");
}

int ServerProcess::stop()
{
    // Makes a second stop harmless, and keeps kill from getting -1, which would signal every
    // process this user may signal.
    if (m_pid <= 0) {
        return -1;
    }
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return exitStatus(status);
}

void ServerProcess::restart()
{
    stop();
    start();
}

RunResult runServerCommand(const std::vector<std::string> &args, std::chrono::milliseconds limit)
{
    std::vector<std::string> full = {ServerProcess::binary()};
    full.insert(full.end(), args.begin(), args.end());
    // Files rather than pipes: a command with much output cannot block on a full pipe while the
    // parent only waits.
    char outName[] = "/tmp/orvel-cmd-out-XXXXXX";
    char errName[] = "/tmp/orvel-cmd-err-XXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    pid_t pid = spawn(full, outFd, errFd);
    close(outFd);
    close(errFd);
    int status = 0;
    bool timedOut = false;
    if (limit.count() > 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // WNOHANG returns 0 while the child still runs, so this loop checks about every 20 ms. A
        // limit of zero takes the blocking wait instead.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                // Still serving: a command that should have refused to start did not.
                timedOut = true;
                kill(pid, SIGTERM);
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } else {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    RunResult result{exitStatus(status), readFile(outName), readFile(errName), timedOut};
    unlink(outName);
    unlink(errName);
    return result;
}

} // namespace orvel::testkit
