// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

#include <exception>

namespace orvel::signin {

// What a refused sign-in says: the service's own message, or the network text for
// anything else (no connection, an answer that is not JSON, an unreadable record).
[[nodiscard]] QString failureMessage(std::exception_ptr failure);

// Field checks; an empty result means the text passes.
[[nodiscard]] QString checkIdentifier(const QString& text);
[[nodiscard]] QString checkLoginPassword(const QString& text);
[[nodiscard]] QString checkUsername(const QString& text);
[[nodiscard]] QString checkEmail(const QString& text);
[[nodiscard]] QString checkNewPassword(const QString& text);

} // namespace orvel::signin
