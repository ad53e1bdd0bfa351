// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "widgets/app_context.h"

#include <QWidget>

namespace orvel {

// Everything a user can change besides tasks and groups: the account, the theme, the week,
// the opening view, the desktop widget's look, and two tools.
class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    explicit SettingsScreen(AppContext app, QWidget* parent = nullptr);

private:
    AppContext m_app;
};

} // namespace orvel
