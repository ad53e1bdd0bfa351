// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

namespace orvel::settings {

// The service's web address as people type it, from its origin: the host, with the port
// when it is not the scheme's own ("tasks.example.com", "127.0.0.1:8000").
[[nodiscard]] QString webAddress(const QString& origin);

// The note of the Updates section, naming the service's web address.
[[nodiscard]] QString updatesNote(const QString& origin);

// What the widget's background opacity does at percent.
[[nodiscard]] QString opacityHint(int percent);

// The week rows' choice for a stored first weekday: 1 is Monday, 7 is Sunday, anything else
// neither.
enum class WeekStart { monday, sunday, other };
[[nodiscard]] WeekStart weekStartOf(int weekStartsOn);

// The subtitle of the weekend switch.
[[nodiscard]] QString weekendSubtitle(bool shown);

} // namespace orvel::settings
