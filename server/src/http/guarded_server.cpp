// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "http/guarded_server.h"

#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace orvel::server {

using Clock = std::chrono::steady_clock;

// Serves HTTP with a fixed set of workers while one gate thread watches the connections that have
// no request ready. An accepted socket is parked in m_incoming, the gate polls it until
// requestReady says a worker will not have to wait for the head or a small body, and serveOne then
// runs cpp-httplib on it and parks it again, either for its next request or to drain before
// closing. A Connection has one owner at a time, so its fields need no lock; m_mutex covers only
// m_incoming and m_stopping. Per-request switches travel through the thread-local t_flags.
struct GuardedServer::Connection {
    // Waiting has no byte of the next request yet, Receiving has some, and Draining has been
    // answered and only waits for the client to finish sending.
    enum class State { Waiting, Receiving, Draining };

    int fd = -1;
    // Bytes read from the socket; those before `pos` are consumed.
    std::string in;
    std::size_t pos = 0;
    // Requests handled so far on this connection, compared with keepAliveRequests in serveOne.
    std::size_t served = 0;
    State state = State::Waiting;
    Clock::time_point started;
    // What it limits depends on the state: idle time, arrival of the whole request, or the quiet
    // time while draining. The gate closes the connection once it has passed.
    Clock::time_point deadline;
    // Draining: the latest moment and the bytes dropped so far.
    Clock::time_point drainCap;
    std::size_t drained = 0;

    Connection() = default;
    // The destructor closes fd, so a copy would close the same descriptor twice.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // The view points into `in`, so it is void after compact() or an append.
    [[nodiscard]] std::string_view pending() const { return std::string_view(in).substr(pos); }
    void compact()
    {
        in.erase(0, pos);
        pos = 0;
    }
};

namespace {

constexpr std::size_t maxHeadBytes = 16 * 1024;
// Bodies up to this size are waited for before a worker takes the request.
constexpr std::size_t smallBodyBytes = 64 * 1024;
// The most the gate buffers for one connection: 16 KiB of head plus 64 KiB of body, 81920 bytes.
constexpr std::size_t maxGateBytes = maxHeadBytes + smallBodyBytes;
// After a refusal the rest of a body is read and dropped while it keeps coming (a client that is
// still sending would otherwise get a reset instead of the answer), within these bounds.
constexpr auto lingerTime = std::chrono::seconds(2);
constexpr auto lingerCap = std::chrono::seconds(60);
constexpr std::size_t lingerBytes = 128 * 1024 * 1024;
constexpr auto rateGrace = std::chrono::seconds(5);

// Rounds down, so 0.4 ms becomes 0; callers raise that to 1 to keep poll from spinning. The cap of
// one minute only means an extra round, because callers compare the clock again.
int msUntil(Clock::time_point when, Clock::time_point now)
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 60 * 1000));
}

// Only `line` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view line, std::string_view prefix)
{
    if (line.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// True when a worker can take the request in `data` without waiting on the client: the head is
// complete and so is a small body (larger bodies are read by the worker under a deadline). A head
// that does not end within the limit is handed on too, to be refused.
bool requestReady(std::string_view data)
{
    std::size_t headEnd = data.find("\r\n\r\n");
    std::size_t sep = 4;
    // The earlier terminator wins, as a blank line inside the body must not be taken for the end
    // of the head. For "GET / HTTP/1.1\r\nHost: x\r\n\r\n" headEnd is 23 and sep 4, so the request
    // is ready at 27 bytes.
    if (auto bare = data.find("\n\n"); bare != std::string_view::npos && (headEnd == std::string_view::npos || bare < headEnd)) {
        headEnd = bare;
        sep = 2;
    }
    if (headEnd == std::string_view::npos) {
        return data.size() >= maxHeadBytes;
    }
    std::string_view head = data.substr(0, headEnd);
    std::uint64_t length = 0;
    while (!head.empty()) {
        auto nl = head.find('\n');
        std::string_view line = head.substr(0, nl);
        head = nl == std::string_view::npos ? std::string_view() : head.substr(nl + 1);
        // A client that waits for "100 Continue" sends no body before it is answered.
        if (startsWithNoCase(line, "transfer-encoding:") || startsWithNoCase(line, "expect:")) {
            return true;
        }
        if (startsWithNoCase(line, "content-length:")) {
            length = 0;
            // Characters other than digits are skipped, including the space and the '\r' still at
            // the end of the line. Returning as soon as the value passes 65536 also keeps the sum
            // from overflowing.
            for (char c : line.substr(15)) {
                if (c >= '0' && c <= '9') {
                    length = length * 10 + static_cast<std::uint64_t>(c - '0');
                    if (length > smallBodyBytes) {
                        return true;
                    }
                }
            }
        }
    }
    return data.size() >= headEnd + sep + length;
}

// Numeric form only, so no name lookup can block the caller. On failure the text is empty and
// `port` keeps its old value.
std::string addressText(const sockaddr_storage &addr, socklen_t len, int &port)
{
    char host[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&addr), len, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) {
        return {};
    }
    if (addr.ss_family == AF_INET) {
        port = ntohs(reinterpret_cast<const sockaddr_in &>(addr).sin_port);
    } else if (addr.ss_family == AF_INET6) {
        port = ntohs(reinterpret_cast<const sockaddr_in6 &>(addr).sin6_port);
    }
    return host;
}

// cpp-httplib hands each accepted socket to its task queue; this one parks it at once.
class InlineQueue : public httplib::TaskQueue
{
public:
    // Runs on the accepting thread, which is fine only because process_and_close_socket parks the
    // socket and returns without serving it.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

// The socket of one request as cpp-httplib reads and writes it: bytes the gate already read come
// first, and every read has a deadline (fixed, or by the minimum rate for large bodies).
class DeadlineStream final : public httplib::Stream
{
public:
    // The request time starts afresh when a worker takes the connection; what the gate spent
    // waiting is not deducted.
    DeadlineStream(GuardedServer::Connection &conn, const ConnectionLimits &limits)
        : m_conn(conn)
        , m_limits(limits)
        , m_deadline(Clock::now() + limits.request)
    {
    }

    // Buffered bytes are checked first, since poll knows only about those still in the kernel.
    bool is_readable() const override { return m_conn.pos < m_conn.in.size() || waitReadable(); }

    bool is_writable() const override
    {
        pollfd p{m_conn.fd, POLLOUT, 0};
        return ::poll(&p, 1, static_cast<int>(m_limits.writeStall.count())) > 0;
    }

    ssize_t read(char *ptr, size_t size) override
    {
        if (size == 0) {
            return 0;
        }
        if (m_conn.pos < m_conn.in.size()) {
            std::size_t n = std::min(size, m_conn.in.size() - m_conn.pos);
            std::memcpy(ptr, m_conn.in.data() + m_conn.pos, n);
            m_conn.pos += n;
            m_bytes += n;
            return static_cast<ssize_t>(n);
        }
        // The buffer is used up here, so it can be emptied and refilled from the socket.
        m_conn.in.clear();
        m_conn.pos = 0;
        for (;;) {
            if (!waitReadable()) {
                return -1;
            }
            ssize_t n = 0;
            // Large reads go straight into the caller's memory. Small ones fetch up to 16 KiB and
            // keep the remainder in `in`, which saves a system call for each short read while the
            // head is parsed.
            if (size >= 4096) {
                n = ::recv(m_conn.fd, ptr, size, MSG_DONTWAIT);
            } else {
                char buf[16 * 1024];
                n = ::recv(m_conn.fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) {
                    m_conn.in.assign(buf, static_cast<std::size_t>(n));
                    std::size_t k = std::min(size, static_cast<std::size_t>(n));
                    std::memcpy(ptr, buf, k);
                    m_conn.pos = k;
                    // Only the bytes handed out now are counted; the buffered rest is added to
                    // m_bytes when a later read delivers it.
                    n = static_cast<ssize_t>(k);
                }
            }
            if (n > 0) {
                m_bytes += static_cast<std::size_t>(n);
                return n;
            }
            if (n == 0) {
                return 0;
            }
            // poll can report a socket readable and recv still find nothing, so these errors go
            // back to waiting under the same deadline.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return -1;
            }
        }
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        for (;;) {
            // May send only part of the data and return that count. MSG_NOSIGNAL turns a closed
            // peer into an error instead of a SIGPIPE that would end the process.
            ssize_t n = ::send(m_conn.fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0) {
                return n;
            }
            if (errno == EINTR) {
                continue;
            }
            // Each wait gets the full writeStall time, so a slow client that keeps taking bytes is
            // not cut off, however long the answer takes.
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !is_writable()) {
                return -1;
            }
        }
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (getpeername(m_conn.fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0) {
            ip = addressText(addr, len, port);
        }
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (getsockname(m_conn.fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0) {
            ip = addressText(addr, len, port);
        }
    }

    socket_t socket() const override { return m_conn.fd; }

    // Replaces the fixed deadline by one that moves with the bytes delivered. Bytes read before
    // this call are subtracted, so the head earns no time.
    void readByRate()
    {
        m_byRate = true;
        m_rateStart = Clock::now();
        m_rateBytesBefore = m_bytes;
    }

private:
    Clock::time_point deadline() const
    {
        if (!m_byRate) {
            return m_deadline;
        }
        const auto bytes = static_cast<std::int64_t>(m_bytes - m_rateBytesBefore);
        // At the default 32768 bytes per second, 327680 bytes read earn 10 seconds, which puts the
        // deadline 15 seconds after the start with the grace. The lower bound of 1 avoids a
        // division by zero.
        return m_rateStart + rateGrace
               + std::chrono::milliseconds(bytes * 1000 / std::max<std::int64_t>(1, m_limits.minBodyBytesPerSecond));
    }

    bool waitReadable() const
    {
        for (;;) {
            const auto now = Clock::now();
            const auto until = deadline();
            // Once the deadline has passed the read fails, even if data is waiting in the socket.
            if (until <= now) {
                return false;
            }
            pollfd p{m_conn.fd, POLLIN, 0};
            int r = ::poll(&p, 1, std::max(1, msUntil(until, now)));
            if (r > 0) {
                return true;
            }
            if (r < 0 && errno != EINTR) {
                return false;
            }
        }
    }

    GuardedServer::Connection &m_conn;
    const ConnectionLimits &m_limits;
    Clock::time_point m_deadline;
    std::size_t m_bytes = 0;
    bool m_byRate = false;
    Clock::time_point m_rateStart;
    std::size_t m_rateBytesBefore = 0;
};

// Set by a handler while process_request runs on this thread and read by serveOne afterwards.
// Workers are reused, so the flags are reset around each request; otherwise `stream` would point
// to a destroyed object.
struct RequestFlags {
    DeadlineStream *stream = nullptr;
    bool closeAfter = false;
    bool trim = false;
};
thread_local RequestFlags t_flags;

// A connection that has sent everything already and keeps what is written to it.
class MemoryStream final : public httplib::Stream
{
public:
    explicit MemoryStream(const std::string &in)
        : m_in(in)
    {
    }

    bool is_readable() const override { return m_pos < m_in.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char *ptr, size_t size) override
    {
        // At the end of the input n is 0, which the reader sees as a client that has finished
        // sending.
        const std::size_t n = std::min(size, m_in.size() - m_pos);
        std::memcpy(ptr, m_in.data() + m_pos, n);
        m_pos += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        m_out.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 8000;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    [[nodiscard]] std::string takeOutput() { return std::move(m_out); }

private:
    // A reference, so the caller's string must outlive the stream.
    const std::string &m_in;
    std::size_t m_pos = 0;
    std::string m_out;
};

} // namespace

GuardedServer::GuardedServer(ConnectionLimits limits)
    : m_limits(limits)
    , m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // cpp-httplib takes ownership of the queue returned here.
    new_task_queue = [] { return new InlineQueue; };
    set_keep_alive_max_count(m_limits.keepAliveRequests);
    // Connection reuse is run by serveOne and the gate; this is the value cpp-httplib announces to
    // clients. It counts whole seconds: 5000 ms gives 5, and 400 ms would give 0 and is raised to
    // 1.
    set_keep_alive_timeout(std::max<time_t>(1, static_cast<time_t>(m_limits.idle.count() / 1000)));
}

GuardedServer::~GuardedServer()
{
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
}

void GuardedServer::readBodyByRate()
{
    // There is no stream under serveBytes, where the whole body is already in memory.
    if (t_flags.stream) {
        t_flags.stream->readByRate();
    }
}

void GuardedServer::closeAfterAnswer()
{
    // Needed when a body is left unread: serveOne keeps unconsumed bytes, and they would be parsed
    // as the next request.
    t_flags.closeAfter = true;
}

void GuardedServer::trimMemoryAfter()
{
    t_flags.trim = true;
}

int GuardedServer::bindSocket(const std::string &host, int port)
{
    // Must be set before binding, because cpp-httplib calls it while creating the socket. It is
    // also how the descriptor is obtained for listen and shutdown.
    set_socket_options([this](socket_t sock) {
        // cpp-httplib's default is SO_REUSEPORT, with which a second server on the same port
        // binds as well and silently takes half the connections. SO_REUSEADDR alone still lets a
        // restart bind while old connections linger in TIME_WAIT.
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        m_listenFd = sock;
    });
    // Cleared so that m_bindError cannot report an error left by an earlier call.
    errno = 0;
    int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    m_bindError = bound > 0 ? 0 : errno;
    // cpp-httplib listens with a backlog of 5; listening again only changes the queue length.
    if (bound > 0 && m_listenFd >= 0) {
        ::listen(m_listenFd, m_limits.backlog);
    }
    return bound;
}

void GuardedServer::stopServing()
{
    // cpp-httplib's stop() does nothing until its accept loop runs; shutting the listening socket
    // down ends that loop whenever it starts.
    if (m_listenFd >= 0) {
        ::shutdown(m_listenFd, SHUT_RDWR);
    }
}

bool GuardedServer::serve()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    // Workers and gate have to exist before listen_after_bind, which blocks for as long as
    // connections are accepted.
    m_workers = std::make_unique<httplib::ThreadPool>(static_cast<std::size_t>(std::max(1, m_limits.workers)));
    m_gate = std::thread([this] { gateLoop(); });
    listen_after_bind();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wake();
    // The gate is joined before the workers shut down because it is the one that hands them
    // requests; after this no new job can appear.
    m_gate.join();
    // Requests already taken by a worker finish; their connections close afterwards.
    m_workers->shutdown();
    m_workers.reset();
    // Closes what was parked after the gate last emptied the list.
    closeAll();
    return true;
}

std::string GuardedServer::serveBytes(const std::string &request)
{
    MemoryStream stream(request);
    t_flags = RequestFlags{};
    bool closed = false;
    // Passing true marks this as the last request on the connection. The closeAfter and trim flags
    // have no effect here.
    process_request(stream, true, closed, nullptr);
    t_flags = RequestFlags{};
    return stream.takeOutput();
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto conn = std::make_unique<Connection>();
    // The Connection owns the socket from here, and its destructor closes it, despite this
    // method's name.
    conn->fd = sock;
    park(std::move(conn));
    return true;
}

void GuardedServer::park(std::unique_ptr<Connection> conn)
{
    {
        std::lock_guard lock(m_mutex);
        // Returning destroys `conn` and closes its socket, which is how connections end when their
        // worker finishes during a stop.
        if (m_stopping) {
            return;
        }
        m_incoming.push_back(std::move(conn));
    }
    wake();
}

void GuardedServer::wake()
{
    // Adds to the eventfd counter, so several wakes before the gate looks merge into one. Without
    // it a parked connection could wait up to a second for the next poll round.
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_wakeFd, &one, sizeof one);
}

void GuardedServer::closeAll()
{
    std::lock_guard lock(m_mutex);
    m_incoming.clear();
}

void GuardedServer::dispatch(std::unique_ptr<Connection> conn)
{
    // std::function needs a copyable callable, which a captured unique_ptr would not be. The raw
    // pointer has no owner until the job runs, so every queued job must run.
    m_workers->enqueue([this, raw = conn.release()] { serveOne(std::unique_ptr<Connection>(raw)); });
}

void GuardedServer::serveOne(std::unique_ptr<Connection> conn)
{
    DeadlineStream stream(*conn, m_limits);
    t_flags = RequestFlags{&stream, false, false};
    // With a limit of 1000, the request that finds served at 999 is the last, and cpp-httplib is
    // told so before it writes the answer.
    const bool last = conn->served + 1 >= m_limits.keepAliveRequests;
    bool closed = false;
    bool ok = false;
    try {
        ok = process_request(stream, last, closed, nullptr);
    } catch (const std::exception &) {
        // A failure costs this connection only; an exception leaving the job would take the worker
        // down with it.
        ok = false;
    }
    ++conn->served;
    const RequestFlags flags = t_flags;
    t_flags = RequestFlags{};
    if (flags.trim) {
        // Runs after process_request has released the request and response, so their memory can go
        // back to the system.
        malloc_trim(0);
    }
    if (ok && !closed && !last && !flags.closeAfter) {
        // Bytes of a following request that were already read stay at the front of `in`; the gate
        // looks at them when it takes the connection in.
        conn->compact();
        conn->state = Connection::State::Waiting;
        park(std::move(conn));
        return;
    }
    // Let the client read the answer before the socket goes: stop writing, then read and drop
    // what it still sends for a moment.
    ::shutdown(conn->fd, SHUT_WR);
    conn->in.clear();
    conn->pos = 0;
    conn->state = Connection::State::Draining;
    conn->deadline = Clock::now() + lingerTime;
    conn->drainCap = Clock::now() + lingerCap;
    park(std::move(conn));
}

// Runs on one thread and must not block outside poll, since every parked connection depends on it;
// socket calls here therefore use MSG_DONTWAIT.
void GuardedServer::gateLoop()
{
    std::vector<std::unique_ptr<Connection>> conns;
    std::vector<pollfd> fds;
    std::vector<char> scratch(64 * 1024);
    for (;;) {
        std::vector<std::unique_ptr<Connection>> incoming;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                break;
            }
            incoming.swap(m_incoming);
        }
        auto now = Clock::now();
        for (auto &c : incoming) {
            if (c->state != Connection::State::Draining) {
                c->compact();
                if (c->in.empty()) {
                    c->state = Connection::State::Waiting;
                    c->deadline = now + m_limits.idle;
                } else {
                    c->state = Connection::State::Receiving;
                    c->started = now;
                    c->deadline = now + m_limits.request;
                    // The next request may already be buffered in full. poll would not report
                    // those bytes, so it has to be checked here or it would sit until its
                    // deadline.
                    if (requestReady(c->pending())) {
                        dispatch(std::move(c));
                        continue;
                    }
                }
            }
            conns.push_back(std::move(c));
        }

        // Connections past their time: a request that did not arrive in time gets 408.
        for (auto &c : conns) {
            if (c->deadline > now) {
                continue;
            }
            // Idle and draining connections are closed without an answer, as no request is pending
            // on them.
            if (c->state == Connection::State::Receiving) {
                static constexpr std::string_view body = R"({"detail": "The request did not arrive in time."})";
                std::string answer = "HTTP/1.1 408 Request Timeout\r\nContent-Type: application/json\r\nContent-Length: "
                                     + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
                [[maybe_unused]] auto n = ::send(c->fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (m_logLine) {
                    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - c->started).count();
                    m_logLine("- (request not finished in time) 408 " + std::to_string(ms) + "ms");
                }
            }
            c.reset();
        }
        std::erase(conns, nullptr);

        fds.clear();
        // The wake descriptor takes slot 0, so conns[i] is found at fds[i + 1]. The loop below
        // only empties entries and erases them afterwards to keep the two aligned.
        fds.push_back(pollfd{m_wakeFd, POLLIN, 0});
        auto next = now + std::chrono::seconds(1);
        for (const auto &c : conns) {
            fds.push_back(pollfd{c->fd, POLLIN, 0});
            next = std::min(next, c->deadline);
        }
        int ready = ::poll(fds.data(), fds.size(), std::max(1, msUntil(next, now)));
        if (ready <= 0) {
            continue;
        }
        if (fds[0].revents != 0) {
            std::uint64_t value = 0;
            [[maybe_unused]] auto n = ::read(m_wakeFd, &value, sizeof value);
        }
        now = Clock::now();
        for (std::size_t i = 0; i < conns.size(); ++i) {
            if (fds[i + 1].revents == 0) {
                continue;
            }
            auto &c = conns[i];
            if (c->state == Connection::State::Draining) {
                ssize_t n = 0;
                while ((n = ::recv(c->fd, scratch.data(), scratch.size(), MSG_DONTWAIT)) > 0) {
                    c->drained += static_cast<std::size_t>(n);
                }
                // Ends when the client has closed, the socket failed or more than lingerBytes were
                // dropped.
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || c->drained > lingerBytes) {
                    c.reset();
                } else {
                    // Each arrival allows two more seconds, but not past the cap: data at 59
                    // seconds extends the wait to 60, not 61.
                    c->deadline = std::min(c->drainCap, now + lingerTime);
                }
                continue;
            }
            // With 70000 bytes buffered, 11920 remain of the 81920. At 0 the request goes to a
            // worker as it is, since more could not be stored.
            const std::size_t room = std::min(scratch.size(), maxGateBytes - std::min(maxGateBytes, c->in.size()));
            if (room == 0) {
                dispatch(std::move(c));
                continue;
            }
            ssize_t n = ::recv(c->fd, scratch.data(), room, MSG_DONTWAIT);
            // The client left before its request was complete, so there is nothing to answer.
            if (n == 0) {
                c.reset();
                continue;
            }
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    c.reset();
                }
                continue;
            }
            c->in.append(scratch.data(), static_cast<std::size_t>(n));
            if (c->state == Connection::State::Waiting) {
                c->state = Connection::State::Receiving;
                c->started = now;
                // Set on the first byte and not moved by later ones, so sending slowly does not
                // gain time.
                c->deadline = now + m_limits.request;
            }
            if (requestReady(c->pending())) {
                dispatch(std::move(c));
            }
        }
        std::erase(conns, nullptr);
    }
    conns.clear();
}

} // namespace orvel::server
