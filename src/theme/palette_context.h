// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/app_palette.h"

#include <QObject>

#include <optional>

namespace orvel {

// Where every view reads the colours of the current theme. The whole window tree shares one
// theme, so the lookup needs no widget. During a theme change the palette is the blend reached
// so far; a theme without a palette gives the light one.
class PaletteContext : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static PaletteContext& instance();

    [[nodiscard]] static AppPalette current();
    // 0 in the light theme, 1 in the dark one, in between while changing.
    [[nodiscard]] static double darkness();
    [[nodiscard]] static bool isDark() { return darkness() >= 0.5; }

    // For the owner of the theme.
    void publish(const std::optional<AppPalette>& palette, double darkness);

Q_SIGNALS:
    void changed();

private:
    PaletteContext() = default;

    std::optional<AppPalette> m_palette;
    double m_darkness = 0.0;
};

} // namespace orvel
