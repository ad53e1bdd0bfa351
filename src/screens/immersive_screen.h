// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "widgets/app_context.h"

#include <QWidget>

namespace orvel {

// The full-screen timeline that follows the clock.
class ImmersiveScreen : public QWidget {
    Q_OBJECT

public:
    ImmersiveScreen(AppContext app, bool dayMode, QWidget* parent = nullptr);

private:
    AppContext m_app;
    bool m_dayMode;
};

} // namespace orvel
