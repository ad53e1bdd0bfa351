// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "support/log_capture.h"

namespace orvel::test {

namespace {

// Gathers Qt log messages in one process-wide list: the constructor installs a message handler
// that appends to it, the readers copy or filter it, and the destructor puts the earlier handler
// back.
QStringList& captured()
{
    static QStringList lines;
    return lines;
}

void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    captured().append(message);
}

} // namespace

LogCapture::LogCapture()
    : m_previous(qInstallMessageHandler(collect))
{
    // The list outlives each capture, so lines left by an earlier one are dropped here.
    captured().clear();
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

QStringList LogCapture::lines() const
{
    return captured();
}

QStringList LogCapture::linesStartingWith(const QString& prefix) const
{
    QStringList found;
    for (const QString& line : captured()) {
        if (line.startsWith(prefix)) {
            found.append(line);
        }
    }
    return found;
}

void LogCapture::clear()
{
    captured().clear();
}

} // namespace orvel::test
