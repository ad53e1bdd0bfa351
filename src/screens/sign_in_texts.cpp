// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/sign_in_texts.h"

namespace orvel::signin {

QString checkIdentifier(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("Enter your email or username") : QString();
}

QString checkLoginPassword(const QString& text)
{
    // Passwords are taken exactly as typed: blanks count.
    return text.isEmpty() ? QStringLiteral("Enter your password") : QString();
}

QString checkUsername(const QString& text)
{
    return text.trimmed().size() < 3 ? QStringLiteral("Pick a username (min 3 characters)") : QString();
}

QString checkEmail(const QString& text)
{
    // Only the "@" is checked here; the service decides the rest.
    return text.contains(QLatin1Char('@')) ? QString() : QStringLiteral("Enter a valid email");
}

QString checkNewPassword(const QString& text)
{
    return text.size() < 8 ? QStringLiteral("Use at least 8 characters") : QString();
}

} // namespace orvel::signin
