// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

// In bytes. The longest request that readRequest() accepts is 24 bytes, "open " and 19 digits, so
// the limit leaves room for the newline.
constexpr qint64 maxRequest = 64;
// A peer that connects and says nothing is dropped after this long.
constexpr int quietPeerMs = 2000;

// The kernel reports the peer's user id, so nothing the peer sends can alter it. A failed query
// counts as another user.
bool sameUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(QString folder, QString name, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_name(std::move(name))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// The same API base always gives the same name, so instances meet only when they use the same one.
// Twelve hex digits of the hash keep the name short and free of characters such as "/" that a file
// name cannot hold.
QString SingleInstance::nameFor(const QString& apiBase)
{
    const QByteArray hash = QCryptographicHash::hash(apiBase.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    return QStringLiteral("orvel-") + QString::fromLatin1(hash);
}

// Must stay in step with readRequest(). The newline that ends the request is added by handOff().
QByteArray SingleInstance::requestFor(std::optional<std::int64_t> task)
{
    return task ? QByteArrayLiteral("open ") + QByteArray::number(qint64(*task)) : QByteArrayLiteral("show");
}

// The outer optional says whether the line is valid, the inner one whether it names a task. "show"
// gives a present but empty inner value, "open 42" gives 42, and "open 0" gives nothing at all.
std::optional<std::optional<std::int64_t>> SingleInstance::readRequest(const QByteArray& line)
{
    if (line == "show")
        return std::optional<std::int64_t>();
    // 5 is the length of "open " and 19 the number of digits in the largest signed 64-bit integer.
    if (!line.startsWith("open ") || line.size() > 5 + 19)
        return std::nullopt;
    const QByteArray digits = line.mid(5);
    // toLongLong alone would also take a sign or surrounding spaces, as in "+5". An empty number
    // passes this loop and is refused by the conversion below.
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong id = digits.toLongLong(&ok);
    if (!ok || id <= 0)
        return std::nullopt;
    return std::optional<std::int64_t>(id);
}

bool SingleInstance::folderIsPrivate()
{
    // lstat does not follow links, so a symbolic link in place of the folder fails the directory
    // test.
    struct stat info {};
    const QByteArray path = QFile::encodeName(m_folder);
    if (m_folder.isEmpty() || ::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        m_problem = QStringLiteral("no private runtime folder");
        return false;
    }
    // The mask 077 picks the rights of group and others: mode 0700 leaves 0 and passes, 0750
    // leaves 050 and is refused.
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        m_problem = QStringLiteral("the runtime folder %1 is not private to this user").arg(m_folder);
        return false;
    }
    return true;
}

// The lock decides who is primary; the socket only carries requests. Whoever gets the lock
// listens, and whoever does not passes its task to the holder. timeoutMs bounds only that
// hand-off, since the lock is tried without waiting. When the role is alone, m_problem says why.
SingleInstance::Role SingleInstance::claim(std::optional<std::int64_t> task, int timeoutMs)
{
    m_problem.clear();
    if (!folderIsPrivate())
        return Role::alone;
    m_lock = std::make_unique<QLockFile>(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock"));
    // Only a live holder counts: the lock of a process that died is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return listen() ? Role::primary : Role::alone;
    m_lock.reset();
    if (handOff(requestFor(task), timeoutMs))
        return Role::handedOff;
    m_problem = QStringLiteral("the running orvel did not answer");
    return Role::alone;
}

// Only connecting is retried, until the deadline. Once a connection stands, the request is sent a
// single time, and anything but "ok" in return counts as failure.
bool SingleInstance::handOff(const QByteArray& request, int timeoutMs)
{
    const QString path = m_folder + QLatin1Char('/') + m_name;
    const QDeadlineTimer deadline(timeoutMs);
    // The running instance may still be starting: its lock comes before its socket.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        // remainingTime() falls to 0 at the deadline; the floor of 1 ms still gives the socket a
        // short wait.
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(request + '\n');
            if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
                return false;
            // The answer may come in pieces, so this waits for a whole line. A timeout or a closed
            // connection ends the wait too, and the comparison below then decides on what has
            // arrived.
            while (!socket.canReadLine() && socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            }
            return socket.readLine(maxRequest).trimmed() == "ok";
        }
        QThread::msleep(50);
    }
    return false;
}

bool SingleInstance::listen()
{
    const QString path = m_folder + QLatin1Char('/') + m_name;
    // The lock is ours, so a socket file left here belongs to an instance that is gone.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with these rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        m_problem = QStringLiteral("cannot listen on %1: %2").arg(path, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Counts from the connection, not from the last byte, so a peer that sends slowly gets no
        // extension. With the socket as context, the timer does nothing once the socket is gone.
        QTimer::singleShot(quietPeerMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A part of a line is left in the buffer until the rest arrives, but more than
            // maxRequest bytes without a newline end the connection.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxRequest)
                    socket->abort();
                return;
            }
            const std::optional<std::optional<std::int64_t>> request = readRequest(socket->readLine(maxRequest + 1).trimmed());
            // The answer is sent before the signal is emitted, so that a slow slot does not keep
            // the other process waiting in handOff().
            socket->write(request ? "ok\n" : "no\n");
            socket->flush();
            socket->disconnectFromServer();
            if (request)
                Q_EMIT requested(*request);
        });
    }
}

} // namespace orvel
