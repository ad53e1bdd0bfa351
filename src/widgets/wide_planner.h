// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"
#include "widgets/app_context.h"

#include <QWidget>

#include <functional>

namespace orvel {

// The wide layout's planner body: the grid bar over the week grid, showing a week or a day.
// Opening a task hands it to onOpen (the wide layout selects it in its detail column).
class WidePlanner : public QWidget {
    Q_OBJECT

public:
    WidePlanner(AppContext app, std::function<void(const Todo&)> onOpen, QWidget* parent = nullptr);

    // A single day instead of the week; the planner's anchor day survives the switch.
    void setDay(bool day);
    [[nodiscard]] bool day() const { return m_day; }

private:
    AppContext m_app;
    std::function<void(const Todo&)> m_onOpen;
    bool m_day = false;
};

} // namespace orvel
