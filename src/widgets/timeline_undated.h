// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace orvel {

// The cards of the tasks without a date, one under another 7 px apart, painted in one widget.
// A click on a card hands its task to the open action. Its height follows the number of cards;
// put it in a scroll area.
class UndatedCards : public QWidget {
    Q_OBJECT

public:
    explicit UndatedCards(QWidget* parent = nullptr);

    void setTodos(QList<Todo> todos);
    void setOnOpen(std::function<void(const Todo&)> onOpen) { m_onOpen = std::move(onOpen); }
    // Shown when there are no cards; nothing by default.
    void setEmptyText(const QString& text);
    void setMargin(int margin);

    [[nodiscard]] const QList<Todo>& todos() const { return m_todos; }
    [[nodiscard]] QRectF cardRect(int index) const;
    // The height that shows every card.
    [[nodiscard]] int contentHeight() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<Todo> m_todos;
    std::function<void(const Todo&)> m_onOpen;
    QString m_emptyText;
    int m_margin = 8;
};

} // namespace orvel
