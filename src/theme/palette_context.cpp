// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/palette_context.h"

namespace orvel {

// Holds the palette and darkness shared by all readers. publish stores both before it emits
// changed, so a slot that reads them back gets the new pair.
PaletteContext& PaletteContext::instance()
{
    static PaletteContext context;
    return context;
}

AppPalette PaletteContext::current()
{
    return instance().m_palette.value_or(AppPalette::light());
}

double PaletteContext::darkness() { return instance().m_darkness; }

void PaletteContext::publish(const std::optional<AppPalette>& palette, double darkness)
{
    m_palette = palette;
    m_darkness = darkness;
    Q_EMIT changed();
}

} // namespace orvel
