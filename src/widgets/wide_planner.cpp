// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/wide_planner.h"

namespace orvel {

WidePlanner::WidePlanner(AppContext app, std::function<void(const Todo&)> onOpen, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_onOpen(std::move(onOpen))
{
}

void WidePlanner::setDay(bool day)
{
    m_day = day;
}

} // namespace orvel
