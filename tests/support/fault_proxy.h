// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <memory>
#include <random>

class QThread;

namespace orvel::test {

// What the proxy does to one request on its way to the service and back.
struct Fault {
    enum class Kind {
        pass,               // forwarded; the service's answer comes back untouched
        refuse,             // the connection is closed as soon as the request is in; nothing forwarded
        resetMidBody,       // forwarded; the answer's headers and half its body, then a TCP reset
        dropAnswer,         // forwarded; the connection is closed before any byte of the answer
        stallBeforeHeaders, // not forwarded; the connection stays open and nothing comes back
        stallMidBody,       // forwarded; the answer's headers and half its body, then nothing
        answer,             // not forwarded; the status, content type and body given here instead
        truncate,           // forwarded; the answer's body cut in half, its length header to match
        garble,             // forwarded; control bytes written over the body's first and middle byte
        slow,               // forwarded; the answer trickles out a few bytes at a time
    };

    Kind kind = Kind::pass;
    int status = 0;
    QByteArray contentType;
    QByteArray body;

    static Fault pass() { return {}; }
    static Fault of(Kind kind) { return Fault{kind, 0, {}, {}}; }
    // A made-up answer; an empty content type sends none.
    static Fault answer(int status, QByteArray contentType = {}, QByteArray body = {})
    {
        return Fault{Kind::answer, status, std::move(contentType), std::move(body)};
    }
    static Fault json(int status, QByteArray body) { return answer(status, "application/json", std::move(body)); }
    // A gateway's or captive portal's page instead of JSON.
    static Fault html(int status)
    {
        return answer(status, "text/html; charset=utf-8",
                      "<!DOCTYPE html><html><head><title>Bad Gateway</title></head>"
                      "<body><h1>The service is not available.</h1></body></html>");
    }

    // Short and unique, for test names and failure messages.
    [[nodiscard]] QByteArray name() const;
};

// One request as the proxy received it from the client.
struct ProxiedRequest {
    QByteArray method;
    QByteArray target; // path with query
    QByteArray body;
    Fault::Kind fault = Fault::Kind::pass;

    [[nodiscard]] QByteArray path() const;
    // Whether the service received it (whatever happened to its answer).
    [[nodiscard]] bool forwarded() const;
};

// A loopback HTTP/1.1 proxy between a client and a service (orvel-server or a scripted peer)
// that harms chosen requests: per request, matched by method and path pattern from the n-th
// match on, or at random from a seed. It runs on a thread of its own, so that a client in
// another process (the command line) can use it while the test waits for that process.
// Every request it receives is recorded, whatever was done to it.
//
// Connections from the client are kept alive; each forwarded request goes to the service on
// a fresh connection, so the service's own keep-alive rules never show through.
class FaultProxy {
public:
    // upstream: the service's origin, e.g. http://127.0.0.1:8123
    explicit FaultProxy(const QString& upstream);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // http://127.0.0.1:PORT, the address the client is given.
    [[nodiscard]] QString baseUrl() const;

    // Harms count requests (-1: every one) whose method is method (empty: any) and whose path
    // without query matches pathPattern (a regular expression over the whole path), starting
    // with the nth such request (1: the next one). Rules are tried in the order they were
    // added; every rule counts the requests that match it, whether or not it applied.
    void on(const QByteArray& method, const QString& pathPattern, Fault fault, int nth = 1, int count = 1);
    // Harms every request from now on (until clear()).
    void always(Fault fault) { on({}, QStringLiteral(".*"), std::move(fault), 1, -1); }
    // Harms a request that no rule harms with probability rate, drawing one of faults; the
    // same seed and the same sequence of requests give the same harm.
    void atRandom(quint32 seed, double rate, QList<Fault> faults);
    // Forgets every rule and the random harm; requests pass untouched again.
    void clear();

    // While refusing, nothing listens on the port (a connection attempt is refused) and every
    // open connection is dropped; afterwards the same port listens again.
    void setRefusing(bool refusing);
    // How a slow answer trickles: bytes every intervalMs milliseconds (default 8 every 5 ms).
    void setPace(int bytes, int intervalMs);

    [[nodiscard]] QList<ProxiedRequest> requests() const;
    // How many requests with that method (empty: any) went to a path matching pathPattern.
    [[nodiscard]] int count(const QByteArray& method, const QString& pathPattern) const;
    // How many of those reached the service.
    [[nodiscard]] int forwarded(const QByteArray& method, const QString& pathPattern) const;
    void clearRequests();

    class Worker;

private:
    friend class Worker;
    // Called on the proxy's thread for each complete request: records it and picks its fault.
    Fault decide(ProxiedRequest request);

    struct Rule {
        QByteArray method;
        QRegularExpression path;
        int nth;
        int count;
        Fault fault;
        int seen = 0;
    };

    mutable QMutex m_mutex;
    QList<Rule> m_rules;
    QList<ProxiedRequest> m_requests;
    std::mt19937 m_random;
    double m_rate = 0.0;
    QList<Fault> m_randomFaults;

    std::unique_ptr<QThread> m_thread;
    Worker* m_worker = nullptr; // lives on m_thread
    quint16 m_port = 0;
};

} // namespace orvel::test
