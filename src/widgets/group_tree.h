// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/category.h"
#include "models/todo.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QWidget>

#include <cstdint>
#include <optional>

class QScrollArea;
class QVBoxLayout;

class QPainter;

namespace orvel {

class GroupRow;
class TextLabel;

// One visible row of the group tree.
struct GroupNode {
    Category group;
    int depth = 0;
    // The group's own task count plus the totals of all its sub-groups, folded or not.
    int total = 0;
    bool hasChildren = false;
    // False when the group is folded (its sub-groups are then not listed).
    bool expanded = true;

    bool operator==(const GroupNode&) const = default;
};

// The rows of the tree, depth first: the user's own groups, then the groups shared with the
// user. Each section is a tree of its own, so a shared sub-group whose shared parent is present
// is listed under it and folds like an own group.
struct GroupTreeModel {
    QList<GroupNode> own;
    QList<GroupNode> shared;

    bool operator==(const GroupTreeModel&) const = default;
};

// Roots and siblings in name order (lower-cased, code by code). A group whose parent is not
// among groups is a root; groups on a parent loop (and their sub-groups) are left out. Counts
// are the service's per-group counts, because the store holds only the selected group's tasks.
[[nodiscard]] GroupTreeModel buildGroupTree(const QList<Category>& groups, const QList<std::int64_t>& collapsed);
// The same; todos are not read (see above).
[[nodiscard]] GroupTreeModel buildGroupTree(const QList<Category>& groups, const QList<Todo>& todos,
                                            const QList<std::int64_t>& collapsed);

// A group as a place to put something: its depth in the tree and its full path of names
// ("Work / Clients / Acme").
struct GroupPlace {
    Category group;
    int depth = 0;
    QString path;

    bool operator==(const GroupPlace&) const = default;
};
// Every group in the tree's order (own groups, then shared ones; parents before children, by
// name), nothing folded.
[[nodiscard]] QList<GroupPlace> groupPlaces(const QList<Category>& groups);

// Colours of a selected row: pale teal with teal ink in the light theme, a teal wash with
// light teal ink in the dark one.
struct SelectionTones {
    QColor fill;
    QColor ink;      // the label and count of a selected group row, the "All groups" icon
    QColor darkInk;  // the label of a selected navigation row
    QColor pill;     // the count pill of a selected navigation row
};
[[nodiscard]] SelectionTones selectionTones();
// The rounded background of a navigation row (group or filter): selection fill and hover and
// press wash. Returns the box, for the row's focus ring.
QRectF paintNavRowBackground(QPainter& painter, const QRect& rect, bool selected, bool hovered, bool pressed);

// The scrolling list of groups: optionally an "All groups" row, the own tree, and the
// "SHARED WITH ME" section. Rows are buttons: a click picks, the chevron (or Left/Right) folds,
// a long press or a right click (or the Menu key) asks to manage the group. Up/Down move
// between rows; the focused row keeps its focus across setState.
class GroupTree : public QWidget {
    Q_OBJECT
public:
    explicit GroupTree(QWidget* parent = nullptr);

    // todos are not read (counts come from the groups); they are taken so that every view
    // of the store is fed alike.
    void setState(const QList<Category>& groups, const QList<Todo>& todos, std::optional<std::int64_t> selected,
                  const QList<std::int64_t>& collapsed, bool withAllRow);

    [[nodiscard]] const GroupTreeModel& model() const { return m_model; }
    // The row of a group, or of "All groups" for nothing; null when it is not listed.
    [[nodiscard]] QWidget* rowFor(std::optional<std::int64_t> id) const;

    // The group whose row is under globalPos when a task may be carried into it (a group the
    // user may add to); nothing elsewhere.
    [[nodiscard]] std::optional<Category> dropTargetAt(const QPoint& globalPos) const;
    // Marks the row a carried task would land in; nothing clears the mark.
    void setDropTarget(std::optional<std::int64_t> id);
    [[nodiscard]] std::optional<std::int64_t> dropTarget() const;

    // The row of the selected group (or "All groups"), else the first row; null without rows.
    [[nodiscard]] QWidget* currentRow() const;
    // Gives the keyboard focus to currentRow(); false when there is no row.
    bool focusCurrentRow();

    // How long a press must last to count as a long press.
    static void setLongPressMs(int ms);
    [[nodiscard]] static int longPressMs();

Q_SIGNALS:
    void picked(std::optional<std::int64_t> id);
    void toggled(std::int64_t id);
    void manageRequested(const orvel::Category& group);
    // Up was pressed on the first row: whatever stands above the tree may take the focus.
    void leftAtTop();

private:
    void rebuild();
    void moveFocus(GroupRow* from, int step);
    void focusParent(GroupRow* from);
    [[nodiscard]] QList<GroupRow*> orderedRows() const;

    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    TextLabel* m_empty;
    TextLabel* m_sharedHeading;
    GroupRow* m_allRow;
    QHash<std::int64_t, GroupRow*> m_rows;
    GroupTreeModel m_model;
    std::optional<std::int64_t> m_selected;
    bool m_withAllRow = false;
};

} // namespace orvel
