// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace orvel {

// Renders a Unicode date pattern ("EEE, MMM d · HH:mm", "EEEE d MMMM", "y") in US English
// whatever the machine's locale. Fields: E (EEE short, EEEE long weekday), M/L (number,
// MMM short, MMMM long month), d, y, H, h, a, m, s; text in single quotes is literal and
// every other character stands for itself. The date-time is rendered as it is given:
// convert it to local time first where local time is meant.
[[nodiscard]] QString formatDate(const QDateTime& moment, QStringView pattern);
// The same for a day; time fields read as midnight.
[[nodiscard]] QString formatDate(QDate day, QStringView pattern);

} // namespace orvel
