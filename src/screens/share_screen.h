// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "widgets/app_context.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace orvel {

// The page on which the owner of a group or a task decides who else sees it: a public link
// and the people with access. Exactly one of the ids is given.
class ShareScreen : public QWidget {
    Q_OBJECT

public:
    ShareScreen(AppContext app, QString title, std::optional<std::int64_t> groupId,
                std::optional<std::int64_t> taskId, QWidget* parent = nullptr);

private:
    AppContext m_app;
    QString m_title;
    std::optional<std::int64_t> m_groupId;
    std::optional<std::int64_t> m_taskId;
};

} // namespace orvel
