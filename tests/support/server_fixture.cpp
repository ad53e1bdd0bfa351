// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "support/server_fixture.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace orvel::test {

namespace {

// Starts the server binary as a child process and waits, inside the constructor, until it prints
// the address it listens on. Finding that line makes started() true; a failure on the way leaves
// m_baseUrl empty and a reason in m_error instead of throwing. Afterwards a signal handler gathers
// the later output, and the destructor kills a process that still runs.
constexpr int kStartLimitMs = 20000;
constexpr qsizetype kOutputKept = 64 * 1024;

} // namespace

QString ServerFixture::binary()
{
    return QString::fromLocal8Bit(qgetenv("ORVEL_SERVER_BIN")).trimmed();
}

ServerFixture::ServerFixture(QStringList extraArgs)
{
    const QString program = binary();
    if (program.isEmpty()) {
        m_error = QStringLiteral("orvel-server is not built (ORVEL_SERVER_BIN is empty)");
        return;
    }
    // Set before the start is tried, so a server that is present but fails to start shows up as
    // not started rather than as unavailable.
    m_available = true;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return;
    }

    // Port 0 leaves the choice to the system, so the real port is known only from the line the
    // server prints.
    QStringList args{QStringLiteral("--db"), m_dir.filePath(QStringLiteral("db.sqlite")),
                     QStringLiteral("--data-dir"), dataDir(),
                     QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
    args += extraArgs;
    m_process = std::make_unique<QProcess>();
    // Standard error joins standard output, so one loop reads both and error messages end up in
    // the failure text.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(program, args);
    if (!m_process->waitForStarted(kStartLimitMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(program, m_process->errorString());
        return;
    }

    static const QRegularExpression listening(
        QStringLiteral("^orvel-server: listening on (http://127\\.0\\.0\\.1:\\d+)\\s*$"));
    const QDeadlineTimer deadline(kStartLimitMs);
    QByteArray seen;
    while (!deadline.hasExpired()) {
        while (m_process->canReadLine()) {
            const QString line = QString::fromUtf8(m_process->readLine());
            seen += line.toUtf8();
            if (const auto match = listening.match(line); match.hasMatch()) {
                m_baseUrl = match.captured(1);
                // Keep draining its output so that a full pipe never stalls the server;
                // the end of it stays at hand for a failing test to print.
                QProcess* process = m_process.get();
                QObject::connect(process, &QProcess::readyReadStandardOutput, process, [this, process] {
                    m_output += process->readAllStandardOutput();
                    // Cuts from the front: with 70000 bytes held, the first 4464 go and the last
                    // 65536 stay, so the text may begin in the middle of a line.
                    if (m_output.size() > kOutputKept)
                        m_output.remove(0, m_output.size() - kOutputKept);
                });
                return;
            }
        }
        if (m_process->state() != QProcess::Running) {
            m_error = QStringLiteral("orvel-server exited before listening (code %1); it printed: %2")
                          .arg(m_process->exitCode())
                          .arg(QString::fromUtf8(seen));
            return;
        }
        // Wakes on new output, or at the latest when the time left runs out, so the 20 seconds
        // cover the whole search and not each wait. The floor of 1 ms covers a deadline that
        // passes just after the loop's check.
        m_process->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    m_error = QStringLiteral("orvel-server did not say it was listening; it printed: %1").arg(QString::fromUtf8(seen));
}

ServerFixture::~ServerFixture()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString ServerFixture::output() const
{
    return QString::fromUtf8(m_output);
}

QString ServerFixture::dataDir() const
{
    return m_dir.filePath(QStringLiteral("data"));
}

} // namespace orvel::test
