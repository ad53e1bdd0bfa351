// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/side_drawer.h"

#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

SideDrawer::SideDrawer(QWidget* anywhere) : Overlay(anywhere)
{
    panel()->setRadii(0, 18, 18, 0);
}

QRect SideDrawer::panelRect(double p) const
{
    const QRect area = host()->rect();
    const int width = std::min(m_width, area.width() - 56);
    // Out of sight includes its shadow.
    const int x = static_cast<int>(-(width + 24) * (1.0 - p));
    return {x, 0, width, area.height()};
}

} // namespace orvel
