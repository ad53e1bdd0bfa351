// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>

namespace orvel::servertest {

// Sets up what the server tests work with: one server for the whole process, signed-up people,
// groups, and a raw socket for requests a normal client would not send. The server is a
// function-local static, built on the first call and handed to every later caller. Because
// accounts pile up on it, newPerson takes each account name from the counter in uniqueName. JSON
// replies go through createdId, which checks the status, and then idOf, which reads the id.
ServerProcess &sharedServer()
{
    static ServerProcess server;
    return server;
}

std::string uniqueName(const std::string &stem)
{
    static std::atomic<int> counter{0};
    return stem + std::to_string(++counter);
}

Person newPerson(ServerProcess &server, const std::string &stem, const std::string &name)
{
    Person p;
    p.client = std::make_unique<TestClient>(server.host(), server.port());
    p.account = testkit::signUp(*p.client, uniqueName(stem), name);
    return p;
}

std::int64_t idOf(const Reply &reply)
{
    return reply.object().at("id").as_int64();
}

std::int64_t createdId(const Reply &reply)
{
    // EXPECT records the failure but does not stop, so idOf still runs and throws if the reply has
    // no id.
    EXPECT_EQ(reply.status, 201) << describe(reply);
    return idOf(reply);
}

boost::json::object byId(const boost::json::array &list, std::int64_t id)
{
    for (const auto &v : list) {
        if (v.as_object().at("id") == id) {
            return v.as_object();
        }
    }
    return {};
}

std::int64_t makeGroup(TestClient &api, const std::string &name, boost::json::value parent, const std::string &color)
{
    using boost::json::object;
    return createdId(api.post("/api/categories/", object{{"name", name}, {"color", color}, {"parent", parent}}));
}

std::string text(const boost::json::object &obj, const char *key)
{
    // A missing key, a null and an empty string all come back as "", so a test that means null has
    // to check is_null itself.
    const auto *v = obj.if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

std::string dayFromToday(int days)
{
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

RawSocket::RawSocket(int port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(m_fd);
        // The other members test for -1, so after a failed connect send returns false and receive
        // returns an empty string.
        m_fd = -1;
    }
}

RawSocket::~RawSocket()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool RawSocket::send(std::string_view bytes)
{
    while (m_fd >= 0 && !bytes.empty()) {
        // The kernel may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a closed
        // peer into an error instead of a SIGPIPE that would end the test program.
        ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return m_fd >= 0;
}

std::string RawSocket::receive(std::chrono::milliseconds within)
{
    std::string got;
    // One deadline covers all reads: with 500 ms allowed and a first piece after 300 ms, the next
    // poll waits at most 200 ms.
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (m_fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buf[4096];
        ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        got.append(buf, static_cast<std::size_t>(n));
        auto headEnd = got.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            std::size_t length = 0;
            auto at = got.find("Content-Length: ");
            if (at != std::string::npos && at < headEnd) {
                // The header name, colon and space take 16 characters, and stoul stops at the line
                // end.
                length = std::stoul(got.substr(at + 16));
            }
            // With headEnd at 60 and a length of 5, the answer is whole at 69 bytes. Without a
            // Content-Length it ends with the head.
            if (got.size() >= headEnd + 4 + length) {
                break;
            }
        }
    }
    return got;
}

int statusOf(const std::string &answer)
{
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) {
        return 0;
    }
    return std::stoi(answer.substr(9, 3));
}

long procStatusKb(pid_t pid, const std::string &field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // The colon keeps a field from matching a longer name that starts the same way.
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

std::string describe(const Reply &reply)
{
    return std::to_string(reply.status) + " " + reply.body;
}

} // namespace orvel::servertest
