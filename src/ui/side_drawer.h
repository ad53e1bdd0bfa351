// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/overlay.h"

namespace orvel {

// A panel that slides in from the left edge over a dimmed scrim; a click on the scrim or Esc
// closes it.
class SideDrawer : public Overlay {
    Q_OBJECT
public:
    explicit SideDrawer(QWidget* anywhere);

    // Widest the drawer gets; it always leaves a strip of the page visible.
    void setPreferredWidth(int width) { m_width = width; }

protected:
    [[nodiscard]] QRect panelRect(double p) const override;

private:
    int m_width = 320;
};

} // namespace orvel
