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

} // namespace orvel
