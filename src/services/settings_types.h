// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace orvel {

// The local settings' choices. Their order binds: screens list them in this order and
// fromKey falls back to the first. Each value has a stored key that never changes.

// The look of the application, and separately of the desktop widget.
enum class AppThemeChoice { system, light, dark };

// The order of the tasks in the desktop widget.
enum class WidgetSort { urgency, deadline, none };

// The view the task list opens in. "automatic" is stored as "auto".
enum class ViewChoice { automatic, list, week, day };

inline constexpr std::array kAppThemeChoices{AppThemeChoice::system, AppThemeChoice::light, AppThemeChoice::dark};
inline constexpr std::array kWidgetSorts{WidgetSort::urgency, WidgetSort::deadline, WidgetSort::none};
inline constexpr std::array kViewChoices{ViewChoice::automatic, ViewChoice::list, ViewChoice::week, ViewChoice::day};

// Stored keys: "system", "light", "dark"; "urgency", "deadline", "none";
// "auto", "list", "week", "day".
[[nodiscard]] QString keyOf(AppThemeChoice choice);
[[nodiscard]] QString keyOf(WidgetSort sort);
[[nodiscard]] QString keyOf(ViewChoice view);

// Labels shown in the settings screen.
[[nodiscard]] QString labelOf(AppThemeChoice choice);
[[nodiscard]] QString labelOf(WidgetSort sort);
[[nodiscard]] QString labelOf(ViewChoice view);

// How the settings screen explains an order, and what a view shows.
[[nodiscard]] QString descriptionOf(WidgetSort sort);
[[nodiscard]] QString descriptionOf(ViewChoice view);

// The value whose key equals text; the first value when none does or text is absent.
template <typename Choice>
[[nodiscard]] Choice fromKey(const std::optional<QString>& text);

template <>
[[nodiscard]] AppThemeChoice fromKey<AppThemeChoice>(const std::optional<QString>& text);
template <>
[[nodiscard]] WidgetSort fromKey<WidgetSort>(const std::optional<QString>& text);
template <>
[[nodiscard]] ViewChoice fromKey<ViewChoice>(const std::optional<QString>& text);

} // namespace orvel
