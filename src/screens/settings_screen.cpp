// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/settings_screen.h"

namespace orvel {

SettingsScreen::SettingsScreen(AppContext app, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
{
}

} // namespace orvel
