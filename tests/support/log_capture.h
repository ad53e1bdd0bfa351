// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace orvel::test {

// Collects the lines written with qDebug/qWarning while it lives, instead of printing them.
// Only one may live at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] QStringList lines() const;
    // The lines that begin with prefix.
    [[nodiscard]] QStringList linesStartingWith(const QString& prefix) const;
    void clear();

private:
    QtMessageHandler m_previous;
};

} // namespace orvel::test
