// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QColor>

#include <optional>
#include <variant>

namespace orvel {

// The seven colours every screen names by role; light and dark themes each carry one.
enum class PaletteRole { background, surface, border, text, muted, faint, accent };

struct AppPalette {
    QColor background;
    QColor surface;
    QColor border;
    QColor text;
    QColor muted;
    QColor faint;
    QColor accent;

    [[nodiscard]] static AppPalette light();
    [[nodiscard]] static AppPalette dark();

    [[nodiscard]] QColor role(PaletteRole role) const;

    // Each colour interpolated channel by channel at fraction t; without other, this palette.
    [[nodiscard]] AppPalette lerp(const std::optional<AppPalette>& other, double t) const;

    bool operator==(const AppPalette&) const = default;
};

// Mixes two colours channel by channel (alpha included) at fraction t, 0 giving a.
[[nodiscard]] QColor lerpColour(const QColor& a, const QColor& b, double t);

// The colour c at the given opacity laid over an opaque base, as an opaque colour.
[[nodiscard]] QColor over(const QColor& c, double opacity, const QColor& base);

// The colour c with its alpha set to opacity (0 to 1).
[[nodiscard]] QColor withAlpha(QColor c, double opacity);

// A colour given either by palette role, so that it follows the theme, or fixed.
class Tint {
public:
    Tint(PaletteRole role) : m_value(role) {} // NOLINT(google-explicit-constructor)
    Tint(const QColor& colour) : m_value(colour) {} // NOLINT(google-explicit-constructor)

    [[nodiscard]] QColor resolve(const AppPalette& palette) const;

    bool operator==(const Tint&) const = default;

private:
    std::variant<PaletteRole, QColor> m_value;
};

} // namespace orvel
