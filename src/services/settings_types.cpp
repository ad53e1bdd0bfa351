// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/settings_types.h"

namespace orvel {

// Maps the setting enums to stored keys, screen labels and explanations, and maps stored keys back
// to enum values. keyOf is the one table of keys: pick, which stands behind each fromKey
// specialisation, searches by calling it, so reading and writing cannot drift apart. Labels and
// descriptions take no part in that round trip and can be reworded without touching stored
// settings.
QString keyOf(AppThemeChoice choice)
{
    switch (choice) {
    case AppThemeChoice::system:
        return QStringLiteral("system");
    case AppThemeChoice::light:
        return QStringLiteral("light");
    case AppThemeChoice::dark:
        return QStringLiteral("dark");
    }
    return {};
}

QString keyOf(WidgetSort sort)
{
    // The switch has no default, which lets compilers warn when an enumerator is not handled. The
    // empty return after it is reached only by a value outside the listed ones.
    switch (sort) {
    case WidgetSort::urgency:
        return QStringLiteral("urgency");
    case WidgetSort::deadline:
        return QStringLiteral("deadline");
    case WidgetSort::none:
        return QStringLiteral("none");
    }
    return {};
}

QString keyOf(ViewChoice view)
{
    switch (view) {
    case ViewChoice::automatic:
        return QStringLiteral("auto");
    case ViewChoice::list:
        return QStringLiteral("list");
    case ViewChoice::week:
        return QStringLiteral("week");
    case ViewChoice::day:
        return QStringLiteral("day");
    }
    return {};
}

// Display text only; changing it leaves saved choices readable, unlike a change in keyOf.
QString labelOf(AppThemeChoice choice)
{
    switch (choice) {
    case AppThemeChoice::system:
        return QStringLiteral("Follow system");
    case AppThemeChoice::light:
        return QStringLiteral("Light");
    case AppThemeChoice::dark:
        return QStringLiteral("Dark");
    }
    return {};
}

QString labelOf(WidgetSort sort)
{
    switch (sort) {
    case WidgetSort::urgency:
        return QStringLiteral("Urgency");
    case WidgetSort::deadline:
        return QStringLiteral("Deadline");
    case WidgetSort::none:
        return QStringLiteral("As listed");
    }
    return {};
}

QString labelOf(ViewChoice view)
{
    switch (view) {
    case ViewChoice::automatic:
        return QStringLiteral("Automatic");
    case ViewChoice::list:
        return QStringLiteral("List");
    case ViewChoice::week:
        return QStringLiteral("Week");
    case ViewChoice::day:
        return QStringLiteral("Day");
    }
    return {};
}

QString descriptionOf(WidgetSort sort)
{
    switch (sort) {
    case WidgetSort::urgency:
        return QStringLiteral("High priority first, then whatever is due soonest.");
    case WidgetSort::deadline:
        return QStringLiteral("Soonest deadline first; undated tasks last.");
    case WidgetSort::none:
        return QStringLiteral("The order the app lists them in.");
    }
    return {};
}

QString descriptionOf(ViewChoice view)
{
    switch (view) {
    case ViewChoice::automatic:
        return QStringLiteral("The day when today is heavy, the week when the week is full, otherwise a list");
    case ViewChoice::list:
        return QStringLiteral("Always the plain list");
    case ViewChoice::week:
        return QStringLiteral("Always the week, deadlines laid out by day");
    case ViewChoice::day:
        return QStringLiteral("Always today on its own");
    }
    return {};
}

namespace {

// Compares the text with the key of each value in array order and returns the first match. "dark"
// passes over system and light, then matches dark; "Dark" matches nothing, because the comparison
// is case-sensitive, and gives the front value, as absent text does. The array must not be empty,
// and a value left out of it can be saved but never read back.
template <typename Choice, std::size_t N>
Choice pick(const std::array<Choice, N>& values, const std::optional<QString>& text)
{
    if (text) {
        for (const Choice value : values) {
            if (keyOf(value) == *text) {
                return value;
            }
        }
    }
    return values.front();
}

} // namespace

// The header declares the general template without a body, so a new choice type needs its own
// specialisation here and its declaration there, or the program will not link.
template <>
AppThemeChoice fromKey<AppThemeChoice>(const std::optional<QString>& text)
{
    return pick(kAppThemeChoices, text);
}

template <>
WidgetSort fromKey<WidgetSort>(const std::optional<QString>& text)
{
    return pick(kWidgetSorts, text);
}

template <>
ViewChoice fromKey<ViewChoice>(const std::optional<QString>& text)
{
    return pick(kViewChoices, text);
}

} // namespace orvel
