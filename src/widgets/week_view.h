// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "widgets/app_context.h"

#include <QWidget>

namespace orvel {

// The narrow layout's planner: a week bar, what runs now, and the week grid of the shown
// days; tasks without a date wait in a drawer. Opening a task shows its detail.
class WeekView : public QWidget {
    Q_OBJECT

public:
    explicit WeekView(AppContext app, QWidget* parent = nullptr);

private:
    AppContext m_app;
};

} // namespace orvel
