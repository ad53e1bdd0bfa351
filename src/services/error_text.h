// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

#include <exception>

namespace orvel {

// The text form of a failure for a log line: an ApiException's message, or the description
// any other failure carries.
[[nodiscard]] inline QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// What the user is told when the service could not be reached or its answer could not be read.
inline const QString networkFailureText = QStringLiteral("Could not reach the server. Check your connection.");

// What a failed call says on screen: the service's own message for a refusal, the timeout's own
// text for a service that stopped answering, the network text for anything else (no connection,
// an answer that is not JSON, an unreadable record).
[[nodiscard]] QString failureMessage(std::exception_ptr failure);

// True when the service gave no usable answer at all (no connection, a broken or silent
// connection, an answer that is not JSON), as opposed to a refusal it answered with. An empty
// failure pointer is no failure.
[[nodiscard]] bool unreachable(const std::exception_ptr& failure);

} // namespace orvel
