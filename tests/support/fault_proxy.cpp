// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "support/fault_proxy.h"

#include <QHash>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>

#include <optional>
#include <utility>

namespace orvel::test {

namespace {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// Reads each request whole from a client connection, lets decide record it and choose a fault,
// then answers it, ends or stalls the connection, or sends it upstream and alters what comes back.
// Worker owns the sockets and timers and runs on m_thread; the test's calls reach it through
// blocking invocations, while rules, random state and records are shared under m_mutex. A
// forwarded request passes through onClientData, serveNext, onUpstream and deliver. A connection
// serves one request at a time until finish lets in the next, and its state lives until drop.
constexpr QByteArrayView kHeadEnd = "\r\n\r\n";
// How long a reset waits after the half body went out, so that the client has read it.
constexpr int kResetDelayMs = 20;

struct Head {
    QByteArray startLine;
    HeaderList headers;

    // Gives the first header of that name, whatever its case. An absent header and an empty one
    // both give an empty array, which callers read as "not stated".
    [[nodiscard]] QByteArray value(QByteArrayView name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// The head of a message (without its blank line), or nothing when it is not one.
std::optional<Head> parseHead(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    Head head;
    head.startLine = lines.front().trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // One line without a colon, or with nothing before it, rejects the whole head. Later
        // colons stay in the value, so "Host: a:80" gives "a:80".
        if (colon <= 0)
            return std::nullopt;
        head.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return head;
}

// Names the headers that describe one connection or the framing of one message. They are left out
// when a head is rebuilt, because the proxy sends bodies unchunked with a length of its own.
bool isHopByHop(const QByteArray& name)
{
    static const QList<QByteArray> names{"connection", "keep-alive", "transfer-encoding", "content-length",
                                         "proxy-connection"};
    return names.contains(name.toLower());
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The body of a chunked message once it has all come, else nothing.
std::optional<QByteArray> dechunk(const QByteArray& bytes)
{
    // Worked through for "5\r\nhello\r\n0\r\n\r\n": the size line ends at 1, the data starts at 3,
    // and 3 + 5 + 2 = 10 bytes must be there. The next size line starts at 10 and gives 0, which
    // ends the body "hello".
    QByteArray body;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = bytes.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        QByteArray sizeText = bytes.mid(at, lineEnd - at);
        // Anything after a semicolon is a chunk extension and not part of the hexadecimal size.
        if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        at = lineEnd + 2;
        // The search starts at the line end of the zero chunk itself, so it finds the closing
        // blank line both directly after it and after trailer headers.
        if (size == 0)
            return bytes.indexOf(kHeadEnd, lineEnd) >= 0 ? std::optional(body) : std::nullopt;
        // The 2 is the line break behind the data; waiting for it keeps the next round from
        // starting inside this chunk.
        if (bytes.size() < at + size + 2)
            return std::nullopt;
        body += bytes.mid(at, size);
        at += size + 2;
    }
}

struct Answer {
    Head head;
    QByteArray body;
};

// The service's complete answer in bytes, or nothing while more has to come. closed says the
// service has closed the connection, which ends a body of unstated length.
std::optional<Answer> parseAnswer(const QByteArray& bytes, bool closed)
{
    const qsizetype end = bytes.indexOf(kHeadEnd);
    if (end < 0)
        return std::nullopt;
    std::optional<Head> head = parseHead(bytes.left(end));
    if (!head)
        return std::nullopt;
    const QByteArray rest = bytes.mid(end + kHeadEnd.size());
    const int status = head->startLine.split(' ').value(1).toInt();
    // These statuses have no body by definition, so the answer is complete at its blank line
    // whatever the headers say.
    if (status == 204 || status == 304)
        return Answer{*head, {}};
    // Chunked framing is looked at before Content-Length because it takes precedence when a
    // message carries both.
    if (head->value("Transfer-Encoding").toLower().contains("chunked")) {
        std::optional<QByteArray> body = dechunk(rest);
        return body ? std::optional(Answer{*head, *body}) : std::nullopt;
    }
    const QByteArray length = head->value("Content-Length");
    if (!length.isEmpty()) {
        const qsizetype size = length.toLongLong();
        return rest.size() >= size ? std::optional(Answer{*head, rest.left(size)}) : std::nullopt;
    }
    // With no length stated, only the close marks the end; until then the answer counts as
    // unfinished.
    return closed ? std::optional(Answer{*head, rest}) : std::nullopt;
}

// Builds a head whose Content-Length fits the body that is about to be sent. The old length cannot
// be kept: the body may have been dechunked, cut or replaced since it was stated.
QByteArray headBytes(const QByteArray& startLine, const HeaderList& headers, qsizetype contentLength)
{
    QByteArray bytes = startLine + "\r\n";
    for (const auto& [name, value] : headers) {
        if (!isHopByHop(name))
            bytes += name + ": " + value + "\r\n";
    }
    bytes += "Content-Length: " + QByteArray::number(contentLength) + "\r\n\r\n";
    return bytes;
}

// Closes the socket with a reset instead of an orderly end.
void resetSocket(QTcpSocket* socket)
{
    // Lingering switched on with a time of zero makes the close discard unsent data and send a TCP
    // reset.
    const linger hard{1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    socket->abort();
}

} // namespace

QByteArray Fault::name() const
{
    switch (kind) {
    case Kind::pass: return "pass";
    case Kind::refuse: return "refuse";
    case Kind::resetMidBody: return "resetMidBody";
    case Kind::dropAnswer: return "dropAnswer";
    case Kind::stallBeforeHeaders: return "stallBeforeHeaders";
    case Kind::stallMidBody: return "stallMidBody";
    case Kind::truncate: return "truncate";
    case Kind::garble: return "garble";
    case Kind::slow: return "slow";
    case Kind::answer: break;
    }
    // Only made-up answers get here. html(503) gives "status503Html", a non-empty body of another
    // type gives "status401Json" for 401, and no body gives "status500Empty" for 500.
    QByteArray text = "status" + QByteArray::number(status);
    if (contentType.contains("html"))
        text += "Html";
    else if (!body.isEmpty())
        text += "Json";
    else
        text += "Empty";
    return text;
}

// Derived from the recorded fault alone. The three kinds listed are those that serveNext ends
// before it opens an upstream connection, so a new kind that is not forwarded has to be added in
// both places.
bool ProxiedRequest::forwarded() const
{
    return fault != Fault::Kind::refuse && fault != Fault::Kind::stallBeforeHeaders && fault != Fault::Kind::answer;
}

QByteArray ProxiedRequest::path() const
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

// Everything that touches sockets; lives on the proxy's thread.
class FaultProxy::Worker : public QObject {
public:
    Worker(FaultProxy& owner, QString upstreamHost, quint16 upstreamPort)
        : m_owner(owner)
        , m_upstreamHost(std::move(upstreamHost))
        , m_upstreamPort(upstreamPort)
    {
    }

    // Creates the server on first use, so that it belongs to the proxy's thread, and returns the
    // port in use. Port 0 lets the system choose a free one; setRefusing later passes that number
    // back to reopen the same port. A failed listen ends the program.
    quint16 listen(quint16 port)
    {
        if (!m_server) {
            m_server = new QTcpServer(this);
            connect(m_server, &QTcpServer::newConnection, this, &Worker::onNewConnection);
        }
        if (m_server->isListening())
            return m_server->serverPort();
        if (!m_server->listen(QHostAddress::LocalHost, port))
            qFatal("fault proxy: cannot listen: %s", qPrintable(m_server->errorString()));
        return m_server->serverPort();
    }

    void setRefusing(bool refusing, quint16 port)
    {
        if (!refusing) {
            listen(port);
            return;
        }
        m_server->close();
        // The keys are copied first because drop removes entries from the hash during the loop.
        const QList<QTcpSocket*> open = m_connections.keys();
        for (QTcpSocket* client : open)
            drop(client);
    }

    // A byte count below 1 is raised to 1, since a trickle of nothing would never end. The new
    // size applies from the next tick, even to an answer already trickling; the interval applies
    // to answers that start later.
    void setPace(int bytes, int intervalMs)
    {
        m_paceBytes = qMax(1, bytes);
        m_paceMs = qMax(0, intervalMs);
    }

    void shutdown()
    {
        const QList<QTcpSocket*> open = m_connections.keys();
        for (QTcpSocket* client : open)
            drop(client);
        if (m_server)
            m_server->close();
    }

private:
    // State of one client connection, owned by m_connections and deleted in drop. After a call to
    // drop a pointer to it is dangling, which is why callers return at once. The guarded pointers
    // turn null when Qt deletes the socket or timer.
    struct Connection {
        QTcpSocket* client = nullptr;
        QByteArray buffer;
        bool busy = false;    // a request of this connection is under way
        bool stalled = false; // nothing more is read or answered on it
        QPointer<QTcpSocket> upstream;
        QByteArray upstreamBytes;
        bool upstreamDone = false;
        Fault fault;
        QByteArray trickle;
        QPointer<QTimer> trickleTimer;
    };

    void onNewConnection()
    {
        while (QTcpSocket* client = m_server->nextPendingConnection()) {
            auto* connection = new Connection;
            connection->client = client;
            m_connections.insert(client, connection);
            connect(client, &QTcpSocket::readyRead, this, [this, client] { onClientData(client); });
            connect(client, &QTcpSocket::disconnected, this, [this, client] { drop(client); });
        }
    }

    void onClientData(QTcpSocket* client)
    {
        Connection* connection = m_connections.value(client);
        if (!connection)
            return;
        // Data may arrive in pieces or hold several requests, so it is collected here and
        // serveNext takes out one whole request at a time.
        connection->buffer += client->readAll();
        serveNext(connection);
    }

    // Handles the next complete request of the connection, if it is idle.
    void serveNext(Connection* connection)
    {
        // Further requests wait in the buffer while one is under way, which keeps the answers in
        // request order.
        if (connection->busy || connection->stalled)
            return;
        const qsizetype end = connection->buffer.indexOf(kHeadEnd);
        if (end < 0)
            return;
        std::optional<Head> head = parseHead(connection->buffer.left(end));
        if (!head) {
            drop(connection->client);
            return;
        }
        // A missing Content-Length reads as 0, so a plain GET is complete at its blank line.
        const qsizetype bodySize = head->value("Content-Length").toLongLong();
        const qsizetype total = end + kHeadEnd.size() + bodySize;
        if (connection->buffer.size() < total)
            return;
        const QByteArray body = connection->buffer.mid(end + kHeadEnd.size(), bodySize);
        // Removes just this request; bytes of a following one stay for the call that finish
        // schedules.
        connection->buffer.remove(0, total);

        const QList<QByteArray> words = head->startLine.split(' ');
        ProxiedRequest request{words.value(0), words.value(1), body, Fault::Kind::pass};
        // The request is recorded here, before any byte goes upstream, so even a refused or
        // stalled one shows up in requests().
        const Fault fault = m_owner.decide(request);
        connection->busy = true;
        connection->fault = fault;

        switch (fault.kind) {
        case Fault::Kind::refuse:
            drop(connection->client);
            return;
        case Fault::Kind::stallBeforeHeaders:
            connection->stalled = true;
            return;
        case Fault::Kind::answer: {
            HeaderList headers;
            if (!fault.contentType.isEmpty())
                headers.append({"Content-Type", fault.contentType});
            const QByteArray start = "HTTP/1.1 " + QByteArray::number(fault.status) + ' ' + reasonPhrase(fault.status);
            connection->client->write(headBytes(start, headers, fault.body.size()) + fault.body);
            finish(connection);
            return;
        }
        default:
            break;
        }

        // Forwarded on a connection of its own that the service closes after answering.
        QByteArray forwarded = head->startLine + "\r\n";
        for (const auto& [name, value] : head->headers) {
            if (!isHopByHop(name))
                forwarded += name + ": " + value + "\r\n";
        }
        forwarded += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;

        auto* upstream = new QTcpSocket(this);
        connection->upstream = upstream;
        connection->upstreamBytes.clear();
        connection->upstreamDone = false;
        QTcpSocket* client = connection->client;
        // The bytes are captured by value because this function has returned by the time the
        // connection is up.
        connect(upstream, &QTcpSocket::connected, this, [upstream, forwarded] { upstream->write(forwarded); });
        connect(upstream, &QTcpSocket::readyRead, this, [this, client, upstream] { onUpstream(client, upstream, false); });
        connect(upstream, &QTcpSocket::disconnected, this, [this, client, upstream] { onUpstream(client, upstream, true); });
        connect(upstream, &QTcpSocket::errorOccurred, this, [this, client, upstream] { onUpstream(client, upstream, true); });
        upstream->connectToHost(m_upstreamHost, m_upstreamPort);
    }

    // Runs for new data, for the close and for an error, and parses all collected bytes again each
    // time. The client pointer serves as a key to look up the connection, which may have been
    // dropped since the signal was connected.
    void onUpstream(QTcpSocket* client, QTcpSocket* upstream, bool closed)
    {
        Connection* connection = m_connections.value(client);
        // Ignores signals from a socket that is no longer the current one, and those that follow
        // an answer already delivered.
        if (!connection || connection->upstream != upstream || connection->upstreamDone)
            return;
        connection->upstreamBytes += upstream->readAll();
        std::optional<Answer> answer = parseAnswer(connection->upstreamBytes, closed);
        if (!answer) {
            // The service went away without a whole answer: so does the proxy.
            if (closed)
                drop(client);
            return;
        }
        connection->upstreamDone = true;
        // No further signal of this socket is wanted. It is deleted later and not here, because
        // this code runs inside one of its own signals.
        upstream->disconnect(this);
        upstream->deleteLater();
        deliver(connection, std::move(*answer));
    }

    // Applies the fault to a complete answer in two steps: the first switch changes the content,
    // the second decides how the bytes go out. The head is built between them, so its length
    // matches a changed body, while a reset or stall breaks off short of the stated length.
    void deliver(Connection* connection, Answer answer)
    {
        QTcpSocket* client = connection->client;
        QByteArray start = answer.head.startLine;
        QByteArray body = std::move(answer.body);
        const Fault& fault = connection->fault;
        switch (fault.kind) {
        case Fault::Kind::truncate:
            // A body of 7 bytes becomes 3, and the stated length becomes 3 too, so the client sees
            // a well-framed message with incomplete content.
            body.truncate(body.size() / 2);
            break;
        case Fault::Kind::garble:
            // An empty body has no byte to overwrite, so it gets one. The status becomes 200
            // because an answer such as a 204 could not carry it.
            if (body.isEmpty()) {
                body = "\x01";
                start = "HTTP/1.1 200 OK";
            } else {
                body[0] = '\x01';
                // In a body of 10 bytes this hits index 5; in a body of one byte it is the same
                // byte as the first.
                body[body.size() / 2] = '\x01';
            }
            break;
        default:
            break;
        }
        const QByteArray head = headBytes(start, answer.head.headers, body.size());
        const QByteArray whole = head + body;

        switch (fault.kind) {
        case Fault::Kind::dropAnswer:
            drop(client);
            return;
        case Fault::Kind::resetMidBody:
        case Fault::Kind::stallMidBody: {
            // With a head of 100 bytes and a body of 50, the cut is at 125. Without a body it
            // falls in the middle of the head, so the answer is still incomplete.
            const qsizetype cut = body.isEmpty() ? head.size() / 2 : head.size() + body.size() / 2;
            client->write(whole.left(cut));
            // Hands the bytes to the system now, since the abort in resetSocket would discard what
            // Qt still buffers.
            client->flush();
            connection->stalled = true;
            if (fault.kind == Fault::Kind::resetMidBody) {
                // The client may hang up and be deleted during the delay; the pointer is then null
                // and nothing is left to reset.
                QPointer<QTcpSocket> guarded(client);
                QTimer::singleShot(kResetDelayMs, this, [this, guarded] {
                    if (guarded) {
                        resetSocket(guarded);
                        drop(guarded);
                    }
                });
            }
            return;
        }
        case Fault::Kind::slow: {
            connection->trickle = whole;
            auto* timer = new QTimer(this);
            connection->trickleTimer = timer;
            connect(timer, &QTimer::timeout, this, [this, client] { trickle(client); });
            timer->start(m_paceMs);
            return;
        }
        default:
            client->write(whole);
            finish(connection);
            return;
        }
    }

    // Sends one piece per timer tick. With the default pace, 20 bytes go out as 8, 8 and 4; the
    // connection stays busy until the last piece is written.
    void trickle(QTcpSocket* client)
    {
        Connection* connection = m_connections.value(client);
        if (!connection)
            return;
        client->write(connection->trickle.left(m_paceBytes));
        connection->trickle.remove(0, m_paceBytes);
        if (connection->trickle.isEmpty()) {
            connection->trickleTimer->deleteLater();
            finish(connection);
        }
    }

    // The request is answered: the next one on the connection may go.
    void finish(Connection* connection)
    {
        connection->busy = false;
        // Going through the event loop lets the current handler return first and keeps a run of
        // buffered requests from nesting calls. The client may be dropped in between, hence the
        // guarded pointer and the fresh lookup.
        QTimer::singleShot(0, this, [this, client = QPointer<QTcpSocket>(connection->client)] {
            if (Connection* next = client ? m_connections.value(client) : nullptr)
                serveNext(next);
        });
    }

    // Closes the connection to the client (unless reset has done so) and forgets it.
    void drop(QTcpSocket* client)
    {
        // Taking the entry out first makes a second call for the same client harmless, for
        // instance when the abort in resetSocket has already led here through the disconnected
        // signal.
        Connection* connection = m_connections.take(client);
        if (!connection)
            return;
        if (connection->upstream) {
            connection->upstream->disconnect(this);
            connection->upstream->abort();
            connection->upstream->deleteLater();
        }
        if (connection->trickleTimer)
            connection->trickleTimer->deleteLater();
        // Disconnected before the abort, so that closing the socket does not call back into this
        // function.
        client->disconnect(this);
        client->abort();
        client->deleteLater();
        delete connection;
    }

    FaultProxy& m_owner;
    QString m_upstreamHost;
    quint16 m_upstreamPort;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, Connection*> m_connections;
    int m_paceBytes = 8;
    int m_paceMs = 5;
};

FaultProxy::FaultProxy(const QString& upstream)
    : m_thread(std::make_unique<QThread>())
{
    const QUrl url(upstream);
    // Created without a parent, because Qt does not move an object that has one to another thread.
    // An address without a port means port 80.
    m_worker = new Worker(*this, url.host(), static_cast<quint16>(url.port(80)));
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    // Blocks until the server listens, so baseUrl is valid once the constructor returns. The
    // caller waits while m_port is written, so the two threads do not touch it at once.
    QMetaObject::invokeMethod(m_worker, [this] { m_port = m_worker->listen(0); }, Qt::BlockingQueuedConnection);
}

FaultProxy::~FaultProxy()
{
    // Sockets and timers must be closed and deleted on the thread they live on, so the worker is
    // destroyed there while this thread waits. Only then is the event loop stopped and joined. Run
    // on the proxy's own thread, the blocking call would deadlock.
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->shutdown();
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QString FaultProxy::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FaultProxy::on(const QByteArray& method, const QString& pathPattern, Fault fault, int nth, int count)
{
    QMutexLocker lock(&m_mutex);
    // Anchoring makes the pattern cover the whole path: "/tasks" does not match "/tasks/5". An nth
    // below 1 counts as 1.
    m_rules.append(Rule{method, QRegularExpression(QRegularExpression::anchoredPattern(pathPattern)), qMax(1, nth),
                        count, std::move(fault)});
}

void FaultProxy::atRandom(quint32 seed, double rate, QList<Fault> faults)
{
    QMutexLocker lock(&m_mutex);
    m_random.seed(seed);
    m_rate = rate;
    m_randomFaults = std::move(faults);
}

void FaultProxy::clear()
{
    QMutexLocker lock(&m_mutex);
    m_rules.clear();
    m_rate = 0.0;
    m_randomFaults.clear();
}

void FaultProxy::setRefusing(bool refusing)
{
    Worker* worker = m_worker;
    const quint16 port = m_port;
    // Blocks, so the port is closed or open again by the time the test goes on.
    QMetaObject::invokeMethod(worker, [worker, refusing, port] { worker->setRefusing(refusing, port); },
                              Qt::BlockingQueuedConnection);
}

void FaultProxy::setPace(int bytes, int intervalMs)
{
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, bytes, intervalMs] { worker->setPace(bytes, intervalMs); },
                              Qt::BlockingQueuedConnection);
}

QList<ProxiedRequest> FaultProxy::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

namespace {

int countOf(const QList<ProxiedRequest>& requests, const QByteArray& method, const QString& pathPattern,
            bool forwardedOnly)
{
    // Anchored in the same way as the patterns in on(), so one pattern selects the same paths for
    // a rule and for a count.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(pathPattern));
    int found = 0;
    for (const ProxiedRequest& request : requests) {
        if ((method.isEmpty() || request.method == method)
            && pattern.match(QString::fromLatin1(request.path())).hasMatch()
            && (!forwardedOnly || request.forwarded()))
            ++found;
    }
    return found;
}

} // namespace

int FaultProxy::count(const QByteArray& method, const QString& pathPattern) const
{
    // Works on the copy from requests(), which takes the lock itself; m_mutex is not recursive, so
    // it must not be held here.
    return countOf(requests(), method, pathPattern, false);
}

int FaultProxy::forwarded(const QByteArray& method, const QString& pathPattern) const
{
    return countOf(requests(), method, pathPattern, true);
}

void FaultProxy::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

// Runs on the proxy's thread while the test may be changing rules or reading records, so the lock
// covers the whole choice and the recording. The first rule in range wins; the random harm is
// tried only when none is.
Fault FaultProxy::decide(ProxiedRequest request)
{
    QMutexLocker lock(&m_mutex);
    std::optional<Fault> chosen;
    const QString path = QString::fromLatin1(request.path());
    for (Rule& rule : m_rules) {
        if ((!rule.method.isEmpty() && rule.method != request.method) || !rule.path.match(path).hasMatch())
            continue;
        // Counted even when an earlier rule has been chosen, so the loop must not stop at the
        // first hit.
        ++rule.seen;
        // With nth 2 and count 3, the matches numbered 2, 3 and 4 are harmed. A negative count has
        // no upper end, and a count of 0 harms none.
        const bool inRange = rule.seen >= rule.nth && (rule.count < 0 || rule.seen < rule.nth + rule.count);
        if (!chosen && inRange)
            chosen = rule.fault;
    }
    if (!chosen && m_rate > 0.0 && !m_randomFaults.isEmpty()) {
        std::uniform_real_distribution<double> draw(0.0, 1.0);
        // The draw lies in 0 up to but not including 1, so a rate of 1 harms each request that
        // gets here. A second number is drawn only on a hit, so the choices depend on the order of
        // the requests.
        if (draw(m_random) < m_rate) {
            std::uniform_int_distribution<qsizetype> pick(0, m_randomFaults.size() - 1);
            chosen = m_randomFaults.at(pick(m_random));
        }
    }
    const Fault fault = chosen.value_or(Fault::pass());
    // The kind is stored in the copy that goes into the records, where forwarded() reads it later.
    request.fault = fault.kind;
    m_requests.append(std::move(request));
    return fault;
}

} // namespace orvel::test
