// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "support/scripted_peer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <stdexcept>

namespace orvel::test {

namespace {

// Plays the server side of HTTP/1.1 for client tests, from a script. Each accepted socket gets a
// buffer in m_buffers; onReadyRead fills it, cuts whole requests out of it, records them and asks
// answerFor for the response, which is sent at once or, while holding, kept in m_held until
// release. Presence in m_buffers marks a socket as live, and both reading and releasing check it
// before using the socket. The work is driven by Qt signals, so an event loop must run in the
// peer's thread.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Responses with these statuses end at the blank line in HTTP. Body bytes sent with one would be
// read by the client as the start of the next response.
bool bodyForbidden(int status)
{
    return status == 204 || status == 304 || (status >= 100 && status < 200);
}

} // namespace

CannedResponse CannedResponse::json(int status, QByteArray body)
{
    return raw(status, QByteArrayLiteral("application/json"), std::move(body));
}

CannedResponse CannedResponse::empty(int status)
{
    CannedResponse response;
    response.status = status;
    return response;
}

CannedResponse CannedResponse::raw(int status, QByteArray contentType, QByteArray body)
{
    CannedResponse response;
    response.status = status;
    response.headers.append({QByteArrayLiteral("Content-Type"), std::move(contentType)});
    response.body = std::move(body);
    return response;
}

CannedResponse CannedResponse::closeConnection()
{
    CannedResponse response;
    response.dropConnection = true;
    return response;
}

QByteArray RecordedRequest::path() const
{
    // For "/a?b=1" the mark is at index 2, so "/a" is returned; this is the key that path queues
    // are matched on.
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

ScriptedPeer::ScriptedPeer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which port() reads back, so several peers can run
    // side by side.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the scripted peer cannot listen on 127.0.0.1");
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedPeer::onNewConnection);
}

ScriptedPeer::~ScriptedPeer()
{
    closeConnections();
}

QString ScriptedPeer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

quint16 ScriptedPeer::port() const
{
    return m_server->serverPort();
}

void ScriptedPeer::enqueue(CannedResponse response)
{
    m_queue.push_back(std::move(response));
}

void ScriptedPeer::enqueue(const QByteArray& path, CannedResponse response)
{
    m_pathQueues[path].push_back(std::move(response));
}

void ScriptedPeer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

QList<RecordedRequest> ScriptedPeer::requestsTo(const QByteArray& path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : m_requests) {
        if (request.path() == path)
            found.append(request);
    }
    return found;
}

void ScriptedPeer::closeConnections()
{
    const QList<QTcpSocket*> sockets = m_buffers.keys();
    // Entries and signal connections go before abort(), because abort() emits disconnected and its
    // handler would otherwise run for a socket already being disposed of here.
    m_buffers.clear();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void ScriptedPeer::onNewConnection()
{
    // One newConnection signal may stand for several waiting clients, so the loop takes them until
    // none is left.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

CannedResponse ScriptedPeer::answerFor(const RecordedRequest& request)
{
    // A path queue that has been used up stays in the hash, so the empty() check is what lets
    // later requests fall through to the general queue.
    if (auto it = m_pathQueues.find(request.path()); it != m_pathQueues.end() && !it->empty()) {
        CannedResponse response = std::move(it->front());
        it->pop_front();
        return response;
    }
    if (!m_queue.empty()) {
        CannedResponse response = std::move(m_queue.front());
        m_queue.pop_front();
        return response;
    }
    if (m_handler)
        return m_handler(request);
    return CannedResponse::json(500, QByteArrayLiteral("{\"detail\":\"no scripted answer\"}"));
}

void ScriptedPeer::onReadyRead(QTcpSocket* socket)
{
    auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end())
        return;
    buffer->append(socket->readAll());

    // One read may bring a part of a request or several at once. The loop takes whole requests
    // until the buffer runs short; a partial one stays there and is parsed again from its start at
    // the next readyRead.
    for (;;) {
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting at the newline leaves a carriage return on the lines, which trimmed() removes.
        // value() gives an empty result where a line or word is missing, so a malformed request
        // line yields empty fields.
        const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest request;
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // With the blank line found at offset 50 and a Content-Length of 10, the request takes 50
        // + 4 + 10 = 64 bytes; what follows belongs to the next request. Without the header the
        // length is 0.
        const qsizetype total = headEnd + 4 + length;
        if (buffer->size() < total)
            return;
        request.body = buffer->mid(headEnd + 4, length);
        buffer->remove(0, total);

        // Recorded before the answer is chosen, so a handler and the slots of requestReceived
        // already find this request in requests().
        m_requests.append(request);
        const CannedResponse response = answerFor(request);
        Q_EMIT requestReceived();
        if (response.dropConnection) {
            m_buffers.remove(socket);
            socket->abort();
            socket->deleteLater();
            // The buffer entry has been removed, so its iterator can no longer be used for another
            // round.
            return;
        }

        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
            + "\r\n";
        bool hasLength = false;
        for (const auto& [name, value] : response.headers) {
            out += name + ": " + value + "\r\n";
            hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        }
        // The connection stays open, so the client needs a length to find the end of the body. A
        // Content-Length given in the script is kept as it is, even if it differs from the body's
        // size.
        if (!hasLength && !bodyForbidden(response.status))
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        out += "\r\n";
        if (!bodyForbidden(response.status))
            out += response.body;
        const bool closeAfter = request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
        if (m_holding) {
            m_held.append({socket, out, closeAfter});
            continue;
        }
        send(socket, out, closeAfter);
        if (closeAfter)
            return;
    }
}

void ScriptedPeer::send(QTcpSocket* socket, const QByteArray& bytes, bool closeAfter)
{
    socket->write(bytes);
    // Unlike abort(), disconnectFromHost() lets the bytes just written go out before the
    // connection closes.
    if (closeAfter)
        socket->disconnectFromHost();
}

void ScriptedPeer::hold()
{
    m_holding = true;
}

void ScriptedPeer::release()
{
    m_holding = false;
    // The list is taken out whole and m_held left empty, so a later hold() starts with no old
    // answers.
    const QList<HeldAnswer> held = std::exchange(m_held, {});
    for (const HeldAnswer& answer : held) {
        // A connection that went away meanwhile has no one left to answer.
        if (m_buffers.contains(answer.socket))
            send(answer.socket, answer.bytes, answer.closeAfter);
    }
}

} // namespace orvel::test
