// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace orvel::test {

// One canned answer of the scripted peer.
struct CannedResponse {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool dropConnection = false; // close the connection instead of answering

    // A JSON body with "Content-Type: application/json".
    static CannedResponse json(int status, QByteArray body);
    // A status with no body (e.g. 204).
    static CannedResponse empty(int status);
    // A body with the given Content-Type header value.
    static CannedResponse raw(int status, QByteArray contentType, QByteArray body);
    static CannedResponse closeConnection();
};

// One request as the peer received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path with query, as sent
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    [[nodiscard]] QByteArray path() const; // target without the query
    [[nodiscard]] bool hasHeader(const QByteArray& name) const;
    [[nodiscard]] QByteArray header(const QByteArray& name) const; // case-insensitive name
};

// A small HTTP/1.1 peer on 127.0.0.1 (ephemeral port) for client tests. It answers each
// request with the first canned response queued for its path, else the first of the
// general queue, else asks a handler, else 500; and records every request. Bodies must
// come with Content-Length (no chunked requests); connections stay open between requests.
class ScriptedPeer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<CannedResponse(const RecordedRequest&)>;

    explicit ScriptedPeer(QObject* parent = nullptr);
    ~ScriptedPeer() override;

    // http://127.0.0.1:PORT, without a trailing slash.
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] quint16 port() const;

    void enqueue(CannedResponse response);
    // For requests whose path (without query) is exactly path.
    void enqueue(const QByteArray& path, CannedResponse response);
    // Answers whatever no queue answers.
    void setHandler(Handler handler);

    [[nodiscard]] const QList<RecordedRequest>& requests() const { return m_requests; }
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QByteArray& path) const;
    void clearRequests() { m_requests.clear(); }
    // Drops every open connection, as a restarting server would.
    void closeConnections();

    // While held, requests are recorded at once but their answers wait for release(), so
    // that a test can look at the client while its call is under way.
    void hold();
    // Sends the answers kept back, in arrival order, and answers at once again.
    void release();

Q_SIGNALS:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    CannedResponse answerFor(const RecordedRequest& request);
    void send(QTcpSocket* socket, const QByteArray& bytes, bool closeAfter);

    struct HeldAnswer {
        QTcpSocket* socket;
        QByteArray bytes;
        bool closeAfter;
    };

    QTcpServer* m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    std::deque<CannedResponse> m_queue;
    QHash<QByteArray, std::deque<CannedResponse>> m_pathQueues;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
    bool m_holding = false;
    QList<HeldAnswer> m_held;
};

} // namespace orvel::test
