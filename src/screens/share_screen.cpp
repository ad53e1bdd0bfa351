// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/share_screen.h"

namespace orvel {

ShareScreen::ShareScreen(AppContext app, QString title, std::optional<std::int64_t> groupId,
                         std::optional<std::int64_t> taskId, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_title(std::move(title))
    , m_groupId(groupId)
    , m_taskId(taskId)
{
}

} // namespace orvel
