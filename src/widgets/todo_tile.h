// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/task_search.h"
#include "models/todo.h"
#include "theme/app_palette.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace orvel {

// The colour of a priority chip: 3 rose, 2 amber, anything else emerald.
[[nodiscard]] QColor priorityColour(int priority);

// A group's colour from its "#rrggbb" text: teal without a text, and teal when it does not read.
[[nodiscard]] QColor groupColour(const std::optional<QString>& categoryColor);

// One fact on a tile's meta line. colour is the item's own colour when it has one: the chip's
// priority colour, the group's dot, the rose of a late due item; the rest take the muted text
// colour, and the notes and read-only marks (icon alone) the faint one.
struct TileMetaItem {
    enum class Kind { priority, due, estimate, group, notes, owner, shared, readOnly };
    Kind kind;
    QString icon;
    QString text;
    std::optional<QColor> colour;
    bool strong = false;

    bool operator==(const TileMetaItem&) const = default;
};

// The meta line of a task at now, in drawing order.
[[nodiscard]] QList<TileMetaItem> tileMetaItems(const Todo& todo, const QDateTime& now);

// How the tick box looks for a task that is done or not, and editable or not.
struct TickBoxLook {
    Tint border;
    std::optional<Tint> fill;
    bool check = false;

    bool operator==(const TickBoxLook&) const = default;
};
[[nodiscard]] TickBoxLook tickBoxLook(bool completed, bool readOnly);

// What a screen reader hears for a task: title, due text, priority and done state.
[[nodiscard]] QString tileAccessibleText(const Todo& todo, const QDateTime& now);

// The pointer and keyboard state a tile is drawn in.
struct TileState {
    bool hovered = false;
    bool pressed = false;
    bool focused = false;  // keyboard focus: draws the accent ring
    bool selected = false; // the current row of a list
    bool changesOff = false; // nothing can be changed now: the tick box draws greyed
    // Stretches of the title and of the group's name that a search found, marked in paint.
    QList<TextRange> titleMarks;
    QList<TextRange> groupMarks;
};

// What a tile needs to know of a task at any width: its meta items and their natural widths.
// Measured once per task; the height at a width is then a walk over a few numbers.
class TileMeasure {
public:
    TileMeasure() = default;
    TileMeasure(const Todo& todo, const QDateTime& now);

    [[nodiscard]] bool late() const { return m_late; }
    [[nodiscard]] bool isNull() const { return m_items.isEmpty(); }
    [[nodiscard]] int heightAt(int width) const;

private:
    friend class TileLayout;
    bool m_late = false;
    QList<TileMetaItem> m_items;
    QList<qreal> m_widths;
};

// A tile laid out for one width: elided title, placed meta items, height. Built once per task
// and width and kept by whoever draws the tile; painting it measures no text.
class TileLayout {
public:
    TileLayout() = default;
    TileLayout(const Todo& todo, int width, const QDateTime& now);
    TileLayout(const TileMeasure& measure, const Todo& todo, int width);

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] bool late() const { return m_late; }

    // In the tile's own coordinates (0, 0 at its top-left corner).
    [[nodiscard]] static QRectF tickBoxRect();
    // The area a click on the tick box is taken in: the card's leading strip, more generous
    // than the box itself.
    [[nodiscard]] QRect tickBoxHitRect() const;

    // Draws the card at rect's top-left; rect's width should be the layout's width.
    void paint(QPainter& painter, const QRect& rect, const Todo& todo, const TileState& state,
               const AppPalette& palette) const;

private:
    struct PlacedItem {
        TileMetaItem item;
        QRectF box; // the whole item, chip or icon plus text
    };

    int m_width = 0;
    int m_height = 0;
    bool m_late = false;
    QString m_title;
    QList<PlacedItem> m_items;
};

// One task as a card, for places that show a few tasks without a list. Draws with TileLayout,
// like the list's rows.
class TodoTile : public QWidget {
    Q_OBJECT
public:
    explicit TodoTile(Todo todo, QWidget* parent = nullptr);

    [[nodiscard]] const Todo& todo() const { return m_todo; }
    void setTodo(Todo todo);
    // The clock the tile reads when it lays out; the local time unless set.
    void setNow(std::optional<QDateTime> now);

    [[nodiscard]] QRect tickBoxRect() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    void toggleRequested();
    void openRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    [[nodiscard]] QDateTime now() const;
    const TileLayout& layoutFor(int width) const;

    Todo m_todo;
    std::optional<QDateTime> m_now;
    mutable TileLayout m_layout;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_pressOnTick = false;
    bool m_keyboardFocus = false;
};

} // namespace orvel
