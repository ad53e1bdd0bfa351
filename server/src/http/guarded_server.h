// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "http/connection_limits.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvel::server {

// The HTTP server with its own connection handling. Sockets are accepted by cpp-httplib and then
// waited on by one thread until a whole request head (and a small body) has arrived; only then
// does a worker take the request, with a deadline for whatever is still to come. A client that
// is silent or trickles never holds a worker, and a connection that does not finish a request
// in time is closed.
class GuardedServer : public httplib::Server
{
public:
    explicit GuardedServer(ConnectionLimits limits);
    ~GuardedServer() override;
    GuardedServer(const GuardedServer &) = delete;
    GuardedServer &operator=(const GuardedServer &) = delete;

    // Binds like bind_to_port / bind_to_any_port, with the backlog of the limits.
    int bindSocket(const std::string &host, int port);
    // The errno of a failed bindSocket (EADDRINUSE when another server has the port), else 0.
    [[nodiscard]] int bindError() const { return m_bindError; }
    // Serves until stopServing(); requests under way finish first.
    bool serve();
    // Ends serve(), also when called before serve() has started to accept.
    void stopServing();

    // Serves one request given as its raw bytes on this thread and returns the raw answer: the
    // whole request path (parsing, screening, routing, handlers) without a socket.
    [[nodiscard]] std::string serveBytes(const std::string &request);

    // For the request being served on this thread: its body is large, so it is read by the
    // minimum rate from now on.
    static void readBodyByRate();
    // For the request being served on this thread: the connection closes after the answer (the
    // body was refused and left unread).
    static void closeAfterAnswer();
    // The request on this thread handled a lot of memory; give it back afterwards.
    static void trimMemoryAfter();

    // One line for the log (the same form as the request log) for requests cut off before they
    // reached a handler.
    using LogLine = std::function<void(const std::string &)>;
    void setLogLine(LogLine log) { m_logLine = std::move(log); }

    struct Connection;

private:
    bool process_and_close_socket(socket_t sock) override;

    void park(std::unique_ptr<Connection> conn);
    void gateLoop();
    void dispatch(std::unique_ptr<Connection> conn);
    void serveOne(std::unique_ptr<Connection> conn);
    void wake();
    void closeAll();

    ConnectionLimits m_limits;
    LogLine m_logLine;
    int m_listenFd = -1;
    int m_bindError = 0;
    int m_wakeFd = -1;

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_incoming;
    bool m_stopping = false;
    std::thread m_gate;
    std::unique_ptr<httplib::ThreadPool> m_workers;
};

} // namespace orvel::server
