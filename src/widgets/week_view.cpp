// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/week_view.h"

namespace orvel {

WeekView::WeekView(AppContext app, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
{
}

} // namespace orvel
