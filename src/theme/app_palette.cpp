// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/app_palette.h"

#include <algorithm>
#include <cmath>

namespace orvel {

// Supplies the theme's colours and the arithmetic for blending them. The light and dark palettes
// are fixed sets listed in the field order of AppPalette, so reordering those fields would
// silently swap colours. Palette blending and over() both go through lerpColour(), which rounds
// and clamps each channel. A Tint holds either a role or a colour and yields a concrete colour
// only when given a palette.
AppPalette AppPalette::light()
{
    return {QColor::fromRgba(0xFFF6F7FB), QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFFE7E9F0),
            QColor::fromRgba(0xFF0F1222), QColor::fromRgba(0xFF6B7280), QColor::fromRgba(0xFF9AA1AD),
            QColor::fromRgba(0xFF0D9488)};
}

AppPalette AppPalette::dark()
{
    return {QColor::fromRgba(0xFF0B0D12), QColor::fromRgba(0xFF14161C), QColor::fromRgba(0xFF262A33),
            QColor::fromRgba(0xFFF3F4F6), QColor::fromRgba(0xFF9AA1AD), QColor::fromRgba(0xFF6B7280),
            QColor::fromRgba(0xFF2DD4BF)};
}

QColor AppPalette::role(PaletteRole r) const
{
    switch (r) {
    case PaletteRole::background: return background;
    case PaletteRole::surface: return surface;
    case PaletteRole::border: return border;
    case PaletteRole::text: return text;
    case PaletteRole::muted: return muted;
    case PaletteRole::faint: return faint;
    case PaletteRole::accent: return accent;
    }
    // Reached only by a value outside the enumerators.
    return text;
}

AppPalette AppPalette::lerp(const std::optional<AppPalette>& other, double t) const
{
    if (!other)
        return *this;
    return {lerpColour(background, other->background, t), lerpColour(surface, other->surface, t),
            lerpColour(border, other->border, t),         lerpColour(text, other->text, t),
            lerpColour(muted, other->muted, t),           lerpColour(faint, other->faint, t),
            lerpColour(accent, other->accent, t)};
}

QColor lerpColour(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](int x, int y) {
        // The clamp matters when t leaves 0 to 1: from 100 to 200 at t = 2 gives 300, held to 255.
        return std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255);
    };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

QColor over(const QColor& c, double opacity, const QColor& base)
{
    // Any alpha in c or base is discarded; opacity alone sets the mix. Black at 0.25 over white
    // gives 191 per channel.
    QColor opaque = c;
    opaque.setAlpha(255);
    QColor under = base;
    under.setAlpha(255);
    return lerpColour(under, opaque, std::clamp(opacity, 0.0, 1.0));
}

QColor withAlpha(QColor c, double opacity)
{
    c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

QColor Tint::resolve(const AppPalette& palette) const
{
    // Looked up on each call, so a role follows whichever palette is passed.
    if (const auto* role = std::get_if<PaletteRole>(&m_value))
        return palette.role(*role);
    return std::get<QColor>(m_value);
}

} // namespace orvel
