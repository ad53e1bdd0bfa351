// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

#include <stdexcept>

namespace orvel {

// The service could not be reached, the connection broke, or the answer was not JSON.
// Not an ApiException on purpose: callers show their own network text for it. The
// description is technical, for the debug console, and never holds a token or a body.
class NetworkError : public std::runtime_error {
public:
    explicit NetworkError(const QString& description)
        : std::runtime_error(description.toStdString())
    {
    }

    [[nodiscard]] QString description() const { return QString::fromUtf8(what()); }
};

// The service took the call but sent nothing for as long as a request may wait. Unlike other
// network failures its description is meant for the user as it is.
class RequestTimeout : public NetworkError {
public:
    RequestTimeout()
        : NetworkError(QStringLiteral("The server took too long to answer."))
    {
    }
};

} // namespace orvel
