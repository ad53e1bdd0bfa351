// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace orvel {

// The service refused a call. The message is meant for the user as it is; the text
// form of the exception is that message.
class ApiException : public std::exception {
public:
    explicit ApiException(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    [[nodiscard]] const QString& message() const noexcept { return m_message; }
    [[nodiscard]] const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace orvel
