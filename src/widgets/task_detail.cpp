// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/task_detail.h"

#include "ui/bottom_sheet.h"

#include <QPointer>

namespace orvel {

TaskDetail::TaskDetail(AppContext app, Todo todo, std::function<void()> onClose, bool docked, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_todo(std::move(todo))
    , m_onClose(std::move(onClose))
    , m_docked(docked)
{
}

TaskDetail* showTaskDetail(QWidget* context, const AppContext& app, const Todo& todo)
{
    auto* sheet = new BottomSheet(context);
    sheet->setHeightFraction(0.85);
    QPointer<BottomSheet> guard(sheet);
    auto* detail = new TaskDetail(app, todo, [guard] {
        if (guard)
            guard->dismiss();
    }, false);
    sheet->setContent(detail);
    sheet->open();
    return detail;
}

} // namespace orvel
