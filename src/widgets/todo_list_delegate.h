// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "widgets/todo_tile.h"

#include <QDateTime>
#include <QHash>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvel {

// Paints the rows of a TodoListModel as task cards. Each task is measured once (TileMeasure,
// kept until its record changes), so a row's height at any width is cheap; the painted layout
// with its elided text is kept per task for the current width and only made for rows drawn.
class TodoListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowGap = 8;     // between two cards
    static constexpr int sidePadding = 16;
    static constexpr int endSpace = 72;  // after the last row, clear of a floating add button

    explicit TodoListDelegate(QObject* parent = nullptr);

    void setClock(std::function<QDateTime()> clock);
    [[nodiscard]] QDateTime now() const;

    // The card of a row inside its item rectangle.
    [[nodiscard]] QRect cardRect(const QRect& itemRect) const;
    // The tick box's hit area for a row, in the same coordinates as itemRect.
    [[nodiscard]] QRect tickBoxHitRect(const QModelIndex& index, const QRect& itemRect) const;

    void forget(std::int64_t taskId) const;
    void forgetAll();

    // The row being swiped and how far (negative: toward the leading edge).
    void setSwipe(std::optional<std::int64_t> taskId, qreal offset);
    // The row the pointer is over, and the row held down.
    void setHoveredTask(std::optional<std::int64_t> taskId) { m_hovered = taskId; }
    void setPressedTask(std::optional<std::int64_t> taskId) { m_pressed = taskId; }
    // Tick boxes draw greyed: nothing can be changed now.
    void setChangesOff(bool off) { m_changesOff = off; }
    // Whether focus came from the keyboard, for the ring on the current row.
    void setKeyboardFocus(bool on) { m_keyboardFocus = on; }
    // The search whose words are marked in the rows; empty marks nothing.
    void setSearchQuery(const QString& query);
    [[nodiscard]] const QString& searchQuery() const { return m_query; }
    // Where the search's words occur in a task, worked out when its row is first drawn.
    [[nodiscard]] const TaskMatch& marksFor(const Todo& todo) const;
    // The height the header row takes; 0 without one.
    void setHeaderHeight(int height) { m_headerHeight = height; }
    // The last row carries some empty space under its card.
    void setLastRow(int row) { m_lastRow = row; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    [[nodiscard]] const TileLayout& layoutFor(const Todo& todo, int cardWidth) const;
    [[nodiscard]] const TileMeasure& measureFor(const Todo& todo) const;
    [[nodiscard]] bool isMeasured(std::int64_t taskId) const { return m_measures.contains(taskId); }
    // The space above the first row.
    static constexpr int topPadding = 8;

private:
    std::function<QDateTime()> m_clock;
    mutable QHash<std::int64_t, TileMeasure> m_measures;
    mutable QHash<std::int64_t, TileLayout> m_layouts; // at m_cacheWidth
    mutable int m_cacheWidth = -1;
    QString m_query;
    mutable QHash<std::int64_t, TaskMatch> m_marks; // for m_query
    std::optional<std::int64_t> m_swipeId;
    qreal m_swipeOffset = 0;
    std::optional<std::int64_t> m_hovered;
    std::optional<std::int64_t> m_pressed;
    bool m_keyboardFocus = false;
    bool m_changesOff = false;
    int m_headerHeight = 0;
    int m_lastRow = -1;
};

} // namespace orvel
