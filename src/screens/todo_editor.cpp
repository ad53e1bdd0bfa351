// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/todo_editor.h"

#include "ui/bottom_sheet.h"

namespace orvel {

TodoEditor::TodoEditor(AppContext app, std::optional<Todo> todo, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_todo(std::move(todo))
{
}

TodoEditor* showTodoEditor(QWidget* context, const AppContext& app, std::optional<Todo> todo)
{
    auto* sheet = new BottomSheet(context);
    auto* editor = new TodoEditor(app, std::move(todo));
    sheet->setContent(editor);
    sheet->open();
    return editor;
}

} // namespace orvel
