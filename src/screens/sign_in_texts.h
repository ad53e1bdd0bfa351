// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

namespace orvel::signin {

// Field checks; an empty result means the text passes.
[[nodiscard]] QString checkIdentifier(const QString& text);
[[nodiscard]] QString checkLoginPassword(const QString& text);
[[nodiscard]] QString checkUsername(const QString& text);
[[nodiscard]] QString checkEmail(const QString& text);
[[nodiscard]] QString checkNewPassword(const QString& text);

} // namespace orvel::signin
