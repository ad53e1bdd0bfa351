// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"
#include "widgets/timeline_menu.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

namespace orvel {

// The cards of the tasks without a date, one under another 7 px apart, painted in one widget.
// A click on a card hands its task to the open action; a right click offers the task's menu. Its height follows the number of cards;
// put it in a scroll area.
class UndatedCards : public QWidget {
    Q_OBJECT

public:
    explicit UndatedCards(QWidget* parent = nullptr);

    void setTodos(QList<Todo> todos);
    void setOnOpen(std::function<void(const Todo&)> onOpen) { m_onOpen = std::move(onOpen); }
    // With a carrier, a card dragged by the mouse is handed over to it: press once the pointer
    // has moved 6 px (the card's task and where the press began, on the screen), then every
    // move and the release; a card so dragged does not open.
    struct Carry {
        std::function<bool(const Todo& todo, const QPoint& globalPos)> press;
        std::function<void(const QPoint& globalPos)> move;
        std::function<void()> release;
    };
    void setCarry(Carry carry) { m_carry = std::move(carry); }
    // The context menu's ways besides opening (which is the open action).
    void setMenuActions(TaskMenuActions actions) { m_menuActions = std::move(actions); }
    // Cards of tasks a search did not match paint faded; nothing means no search.
    void setSearchMatches(std::optional<QSet<std::int64_t>> taskIds);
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QList<Todo> m_todos;
    std::function<void(const Todo&)> m_onOpen;
    TaskMenuActions m_menuActions;
    std::optional<QSet<std::int64_t>> m_matches;
    QString m_emptyText;
    int m_margin = 8;
    Carry m_carry;
    std::optional<std::pair<int, QPoint>> m_pressed; // the card pressed and where, on the screen
    bool m_carrying = false;
};

} // namespace orvel
