// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/immersive_screen.h"

namespace orvel {

ImmersiveScreen::ImmersiveScreen(AppContext app, bool dayMode, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_dayMode(dayMode)
{
}

} // namespace orvel
