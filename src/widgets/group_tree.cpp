// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/group_tree.h"

#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "theme/typography.h"
#include "ui/pressable.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

namespace {

// Turns the flat list of groups into two foldable trees and shows them as rows in one scrolling
// column. setState has buildGroupTree split, link, sort and flatten the groups; when the result,
// the selection or the "All groups" flag differs, rebuild refills the column, reusing row widgets
// by group id. Rows report input as signals; GroupTree moves the focus itself and passes picks,
// folds and manage requests on, so a pick or a fold shows only once setState brings the new state.
// The hold time below is shared by the rows of every tree.
int g_longPressMs = 500;

// Both kinds of pointer are borrowed: group points into the caller's list and children into the
// branches list of sectionRows, so a Branch must not outlive that call.
struct Branch {
    const Category* group;
    QList<Branch*> children;
};

// Lower-cased names compared code by code: no locale rules, so the order is the same anywhere.
bool nameBefore(const Branch* a, const Branch* b)
{
    return a->group->name.toLower() < b->group->name.toLower();
}

// Walks the whole subtree without asking what is folded, so folding a group never changes its
// number. With 2 tasks on a group, 3 on its child and 4 on the grandchild, the child totals 7 and
// the group 9. The recursion ends because addRows starts from roots, which keeps parent loops out.
int totalOf(const Branch& branch)
{
    int total = branch.group->todoCount;
    for (const Branch* child : branch.children)
        total += totalOf(*child);
    return total;
}

// Appends a parent right before its children, so an open group's first sub-group is the next row;
// the Right key relies on that. A folded branch still gets its own row, but the walk stops there.
void addRows(QList<GroupNode>& rows, const QList<Branch*>& branches, int depth, const QSet<std::int64_t>& collapsed)
{
    for (const Branch* branch : branches) {
        const bool folded = collapsed.contains(branch->group->id);
        rows.append(GroupNode{*branch->group, depth, totalOf(*branch), !branch->children.isEmpty(), !folded});
        if (!folded)
            addRows(rows, branch->children, depth + 1, collapsed);
    }
}

// One section: a tree over exactly these groups, flattened depth first. Only nodes reachable
// from a root are listed, which leaves out every parent loop and whatever hangs below one.
QList<GroupNode> sectionRows(const QList<const Category*>& groups, const QSet<std::int64_t>& collapsed)
{
    QList<Branch> branches;
    // The hash and the children lists hold addresses of elements in branches, so the list must be
    // full before the first address is taken; a later append could move the elements.
    branches.reserve(groups.size());
    QHash<std::int64_t, Branch*> byId;
    for (const Category* group : groups)
        branches.append(Branch{group, {}});
    for (Branch& branch : branches)
        byId.insert(branch.group->id, &branch);

    QList<Branch*> roots;
    for (Branch& branch : branches) {
        const std::optional<std::int64_t> parent = branch.group->parent;
        // A parent outside this section counts as missing and makes the group a root. Two groups
        // naming each other as parent both find one, so neither becomes a root.
        Branch* parentBranch = parent ? byId.value(*parent, nullptr) : nullptr;
        if (parentBranch)
            parentBranch->children.append(&branch);
        else
            roots.append(&branch);
    }
    // The sort is stable, so names that are equal once lower-cased, such as "Home" and "home",
    // keep their input order.
    std::stable_sort(roots.begin(), roots.end(), nameBefore);
    for (Branch& branch : branches)
        std::stable_sort(branch.children.begin(), branch.children.end(), nameBefore);

    QList<GroupNode> rows;
    addRows(rows, roots, 0, collapsed);
    return rows;
}

// Row geometry in pixels, used by painting and hit testing alike. At depth 2 the chevron slot
// starts at 8 + 2 * 16 = 40 and ends at 60, the dot starts at 64 and the name at 84.
constexpr int rowHeight = 38;
constexpr int indentStep = 16;
constexpr int leading = 8;
constexpr int chevronSlot = 20;
constexpr int dotSize = 10;
constexpr int trailing = 10;

} // namespace

// The pointers refer to the caller's list only during the call; each GroupNode copies its
// category. Splitting first is what makes a shared group with an own parent a root of the shared
// section.
GroupTreeModel buildGroupTree(const QList<Category>& groups, const QList<std::int64_t>& collapsed)
{
    const QSet<std::int64_t> folded(collapsed.begin(), collapsed.end());
    QList<const Category*> own;
    QList<const Category*> shared;
    for (const Category& group : groups)
        (group.isMine() ? own : shared).append(&group);
    return {sectionRows(own, folded), sectionRows(shared, folded)};
}

GroupTreeModel buildGroupTree(const QList<Category>& groups, const QList<Todo>& /*todos*/,
                              const QList<std::int64_t>& collapsed)
{
    return buildGroupTree(groups, collapsed);
}

// The wash goes on top of the selection fill, so a selected row still reacts to the pointer. Only
// one wash is drawn, and pressed wins over hovered.
QRectF paintNavRowBackground(QPainter& painter, const QRect& rect, bool selected, bool hovered, bool pressed)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect).adjusted(0.5, 1, -0.5, -1);
    painter.setPen(Qt::NoPen);
    if (selected) {
        painter.setBrush(selectionTones().fill);
        painter.drawRoundedRect(box, 10, 10);
    }
    if (hovered || pressed) {
        painter.setBrush(withAlpha(PaletteContext::current().text, pressed ? 0.07 : 0.04));
        painter.drawRoundedRect(box, 10, 10);
    }
    return box;
}

SelectionTones selectionTones()
{
    const double dark = PaletteContext::darkness();
    const QColor teal = QColor::fromRgba(tone::teal);
    // The values follow the member order of SelectionTones: fill, ink, darkInk, pill. Reordering
    // the struct would swap colours without a compile error.
    return {
        lerpColour(QColor::fromRgba(tone::paleTeal), withAlpha(teal, 0.16), dark),
        lerpColour(QColor::fromRgba(tone::deepTeal), QColor::fromRgba(0xFF5EEAD4), dark),
        lerpColour(QColor::fromRgba(tone::darkTeal), QColor::fromRgba(0xFF99F6E4), dark),
        lerpColour(QColor::fromRgba(tone::mintTeal), withAlpha(teal, 0.3), dark),
    };
}

// One painted row: "All groups" when it has no group. The chevron is a zone of the row, not
// a button of its own, so that a row is one stop for Tab and one object for a screen reader.
class GroupRow : public Pressable {
    Q_OBJECT
public:
    explicit GroupRow(std::optional<Category> group, QWidget* parent = nullptr) : Pressable(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_longPress.setSingleShot(true);
        // The press may have ended, or the row may have no group, when the time runs out. The down
        // state is cleared before the signal, so whatever opens in response finds the row
        // released.
        connect(&m_longPress, &QTimer::timeout, this, [this] {
            if (!m_node || !isDown())
                return;
            setDown(false);
            Q_EMIT manageRequested(m_node->group);
        });
        if (group)
            m_node = GroupNode{*group};
        refreshText();
    }

    void setNode(const GroupNode& node, bool selected)
    {
        if (m_node == node && m_selected == selected)
            return;
        m_node = node;
        m_selected = selected;
        refreshText();
        update();
    }

    void setSelected(bool selected)
    {
        if (m_selected == selected)
            return;
        m_selected = selected;
        refreshText();
        update();
    }

    [[nodiscard]] const std::optional<GroupNode>& node() const { return m_node; }
    [[nodiscard]] std::optional<std::int64_t> id() const
    {
        return m_node ? std::optional(m_node->group.id) : std::nullopt;
    }

    [[nodiscard]] QSize sizeHint() const override { return {200, rowHeight}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {80, rowHeight}; }

Q_SIGNALS:
    void toggleRequested(std::int64_t id);
    void manageRequested(const orvel::Category& group);
    void stepRequested(int step);
    void parentRequested();

protected:
    [[nodiscard]] QRect chevronRect() const
    {
        const int depth = m_node ? m_node->depth : 0;
        return {leading + depth * indentStep, 0, chevronSlot, height()};
    }

    // The zone is a little wider than the painted slot: at depth 0 it spans x 4 to 29, short of
    // the dot at 32. Without children there is no zone. A true result also means m_node is set,
    // which callers rely on when they dereference it.
    [[nodiscard]] bool onChevron(const QPoint& pos) const
    {
        return m_node && m_node->hasChildren && chevronRect().adjusted(-4, 0, 2, 0).contains(pos);
    }

    // A left press on the chevron never reaches Pressable, so it neither presses the row nor
    // starts the long-press timer. Otherwise the base class goes first, because isDown then tells
    // whether it took the press.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && onChevron(event->position().toPoint())) {
            m_pressOnChevron = true;
            event->accept();
            return;
        }
        m_pressOnChevron = false;
        Pressable::mousePressEvent(event);
        if (event->button() == Qt::LeftButton && isDown())
            m_longPress.start(g_longPressMs);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A press that wanders off is a scroll or a slip, never a long press.
        if (m_longPress.isActive() && !rect().contains(event->position().toPoint()))
            m_longPress.stop();
        Pressable::mouseMoveEvent(event);
    }

    // A chevron press folds only when the release is on the chevron too; sliding off cancels it.
    // The release is swallowed either way, as Pressable never saw the press.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_longPress.stop();
        if (m_pressOnChevron) {
            m_pressOnChevron = false;
            if (event->button() == Qt::LeftButton && onChevron(event->position().toPoint()))
                Q_EMIT toggleRequested(m_node->group.id);
            event->accept();
            return;
        }
        Pressable::mouseReleaseEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!m_node) {
            event->ignore();
            return;
        }
        // Stopped first, so that a hold which also brings up a context menu does not ask to manage
        // the group twice.
        m_longPress.stop();
        setDown(false);
        event->accept();
        Q_EMIT manageRequested(m_node->group);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Arrow keys can carry the keypad modifier, so it is masked out before the test.
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!plain) {
            Pressable::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
        case Qt::Key_Up:
            Q_EMIT stepRequested(-1);
            return;
        case Qt::Key_Down:
            Q_EMIT stepRequested(1);
            return;
        // Left folds an open group and asks for the parent only from a leaf or a folded row. Right
        // opens a folded group, steps into the first sub-group of an open one, and does nothing on
        // a leaf.
        case Qt::Key_Left:
            if (m_node && m_node->hasChildren && m_node->expanded)
                Q_EMIT toggleRequested(m_node->group.id);
            else
                Q_EMIT parentRequested();
            return;
        case Qt::Key_Right:
            if (m_node && m_node->hasChildren && !m_node->expanded)
                Q_EMIT toggleRequested(m_node->group.id);
            else if (m_node && m_node->hasChildren)
                Q_EMIT stepRequested(1);
            return;
        default:
            Pressable::keyPressEvent(event);
        }
    }

    bool event(QEvent* event) override
    {
        // One widget gives different tips depending on the pointer's place. The full path is
        // offered only when the last paint had to shorten the name; with nothing to say, an
        // earlier tip is hidden.
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            QString tip;
            if (onChevron(help->pos()))
                tip = m_node->expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand");
            else if (m_elided && m_node)
                tip = m_node->group.pathLabel();
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), plainToolTip(tip), this);
            return true;
        }
        return Pressable::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        const AppPalette p = PaletteContext::current();
        const SelectionTones tones = selectionTones();
        QPainter painter(this);
        const QRectF box = paintNavRowBackground(painter, rect(), m_selected, hovered(), pressed());
        paintFocusRing(painter, box, 10);

        const QColor ink = m_selected ? tones.ink : p.text;
        const QColor countInk = m_selected ? tones.ink : p.muted;
        int x = chevronRect().right() + 1 + 4;
        if (!m_node) {
            // Centred over the chevron and the dot of a top-level group.
            const qreal centre = (leading + x + dotSize) / 2.0;
            // At depth 0 the centre is (8 + 32 + 10) / 2 = 25, so the icon covers x 16 to 34.
            paintIcon(painter, QRectF(centre - 9, (height() - 18) / 2.0, 18, 18), QStringLiteral("inbox"),
                      m_selected ? tones.ink : p.muted);
        } else {
            if (m_node->hasChildren)
                paintIcon(painter, QRectF(chevronRect()).adjusted(1, (height() - 18) / 2.0, -1, -(height() - 18) / 2.0),
                          m_node->expanded ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"),
                          p.muted);
            // The alpha byte is forced to full, so a colour stored without one still gives a
            // visible dot.
            painter.setBrush(QColor::fromRgba(m_node->group.colorValue() | 0xFF000000U));
            painter.drawEllipse(QRectF(x, (height() - dotSize) / 2.0, dotSize, dotSize));
        }
        x += dotSize + 10;

        // The right side is laid out inwards from the edge and the name gets what is left. In a
        // row 200 wide, a count 14 wide takes 176 to 190, a mark 154 to 168, and a top-level name
        // may run from 52 to 146.
        int right = width() - trailing;
        const int middle = height() / 2;
        if (m_node && m_node->total > 0) {
            const QFont countFont = fontFor(TextStyle::small);
            const QString count = QString::number(m_node->total);
            const int w = QFontMetrics(countFont).horizontalAdvance(count);
            painter.setFont(countFont);
            painter.setPen(countInk);
            painter.drawText(QRect(right - w, 0, w, height()), Qt::AlignRight | Qt::AlignVCenter, count);
            right -= w + 8;
        }
        if (const QString mark = markIcon(); !mark.isEmpty()) {
            paintIcon(painter, QRectF(right - 14, middle - 7, 14, 14), mark, p.faint);
            right -= 14 + 8;
        }
        const QFont nameFont = appFont(14, m_selected ? 800 : 600);
        const QFontMetrics metrics(nameFont);
        const QString name = m_node ? withoutBidiControls(m_node->group.name) : QStringLiteral("All groups");
        const int room = std::max(0, right - x);
        const QString shown = metrics.elidedText(name, Qt::ElideRight, room);
        m_elided = shown != name;
        painter.setFont(nameFont);
        painter.setPen(ink);
        painter.drawText(QRect(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    [[nodiscard]] QString markIcon() const
    {
        if (!m_node)
            return {};
        const Category& group = m_node->group;
        if (group.sharedWithMe())
            return group.canEdit() ? QStringLiteral("group") : QStringLiteral("visibility");
        return group.isShared ? QStringLiteral("link") : QString();
    }

    // Puts into words what the row otherwise only paints, so it must run after each change to
    // m_node or m_selected. An own, shared, folded and selected group with 3 tasks reads "3 tasks,
    // shared, collapsed, selected".
    void refreshText()
    {
        if (!m_node) {
            setText(QStringLiteral("All groups"));
            setAccessibleName(text());
            setAccessibleDescription(m_selected ? QStringLiteral("selected") : QString());
            return;
        }
        const Category& group = m_node->group;
        setText(group.name);
        setAccessibleName(group.name);
        QStringList about;
        about.append(m_node->total == 1 ? QStringLiteral("1 task")
                                         : QStringLiteral("%1 tasks").arg(m_node->total));
        if (group.sharedWithMe())
            about.append(group.canEdit() ? QStringLiteral("shared with you, you can edit")
                                         : QStringLiteral("shared with you, view only"));
        else if (group.isShared)
            about.append(QStringLiteral("shared"));
        if (m_node->hasChildren)
            about.append(m_node->expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
        if (m_selected)
            about.append(QStringLiteral("selected"));
        setAccessibleDescription(about.join(QStringLiteral(", ")));
    }

    std::optional<GroupNode> m_node;
    bool m_selected = false;
    bool m_pressOnChevron = false;
    mutable bool m_elided = false;
    QTimer m_longPress;
};

GroupTree::GroupTree(QWidget* parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea)
    , m_column(new QVBoxLayout)
    , m_empty(new TextLabel(QStringLiteral("No groups yet. Use + to make one."), TextStyle::caption,
                            PaletteRole::muted))
    , m_sharedHeading(new TextLabel(QStringLiteral("SHARED WITH ME"), TextStyle::overline, PaletteRole::faint))
    , m_allRow(new GroupRow(std::nullopt))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    page->setLayout(m_column);
    m_column->setContentsMargins(0, 0, 0, 8);
    m_column->setSpacing(2);
    // setWidget switches the page's background fill on, so it has to come before the call that
    // switches it off.
    m_scroll->setWidget(page);
    // The list sits on whatever carries it: the drawer's or the panel's surface.
    page->setAutoFillBackground(false);

    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(leading + 4, 6, 8, 6);
    m_sharedHeading->setContentsMargins(leading + 4, 14, 8, 6);
    m_sharedHeading->setAccessibleName(QStringLiteral("Shared with me"));

    connect(m_allRow, &GroupRow::clicked, this, [this] { Q_EMIT picked(std::nullopt); });
    connect(m_allRow, &GroupRow::stepRequested, this, [this](int step) { moveFocus(m_allRow, step); });
    for (QWidget* widget : {static_cast<QWidget*>(m_allRow), static_cast<QWidget*>(m_empty),
                            static_cast<QWidget*>(m_sharedHeading)}) {
        // Parented by hand, because rebuild puts these three into the layout only when they are
        // wanted; outside it they still belong to the page.
        widget->setParent(page);
        widget->hide();
    }
    setFocusPolicy(Qt::NoFocus);
    // Needed here because a setState that matches the initial empty state returns early, and the
    // empty hint would never appear.
    rebuild();
}

// Applies to every tree at once. The value is read when a press begins, so a hold already under
// way keeps its length.
void GroupTree::setLongPressMs(int ms)
{
    g_longPressMs = ms;
}

int GroupTree::longPressMs()
{
    return g_longPressMs;
}

void GroupTree::setState(const QList<Category>& groups, const QList<Todo>& todos,
                         std::optional<std::int64_t> selected, const QList<std::int64_t>& collapsed, bool withAllRow)
{
    GroupTreeModel model = buildGroupTree(groups, todos, collapsed);
    if (model == m_model && selected == m_selected && withAllRow == m_withAllRow)
        return;
    m_model = std::move(model);
    m_selected = selected;
    m_withAllRow = withAllRow;
    rebuild();
}

QWidget* GroupTree::rowFor(std::optional<std::int64_t> id) const
{
    if (!id)
        return m_withAllRow ? m_allRow : nullptr;
    return m_rows.value(*id, nullptr);
}

// The selected group may have no row, for instance below a folded parent; the first row then
// stands in.
QWidget* GroupTree::currentRow() const
{
    if (QWidget* selected = rowFor(m_selected))
        return selected;
    const QList<GroupRow*> rows = orderedRows();
    return rows.isEmpty() ? nullptr : rows.first();
}

bool GroupTree::focusCurrentRow()
{
    QWidget* row = currentRow();
    if (!row)
        return false;
    row->setFocus(Qt::TabFocusReason);
    m_scroll->ensureWidgetVisible(row, 0, 4);
    return true;
}

// The layout gives the order on screen, which the m_rows hash cannot. Labels and the closing
// stretch drop out at the cast. isHidden reads the row's own flag, so this also works while the
// tree itself is not on screen.
QList<GroupRow*> GroupTree::orderedRows() const
{
    QList<GroupRow*> rows;
    for (int i = 0; i < m_column->count(); ++i)
        if (auto* row = qobject_cast<GroupRow*>(m_column->itemAt(i)->widget()); row && !row->isHidden())
            rows.append(row);
    return rows;
}

void GroupTree::rebuild()
{
    QWidget* page = m_scroll->widget();
    // Rows are kept by group id, so a row that keeps its group keeps the keyboard focus too.
    QHash<std::int64_t, GroupRow*> kept;
    QList<QWidget*> order;
    auto rowOf = [&](const GroupNode& node) {
        // take moves a reused row out of m_rows, so what remains there after both sections is the
        // set of rows to drop.
        GroupRow* row = m_rows.take(node.group.id);
        if (!row) {
            row = new GroupRow(node.group, page);
            // Connected once, when the row is made; connecting a reused row again would report
            // each click twice.
            connect(row, &GroupRow::clicked, this, [this, row] { Q_EMIT picked(row->id()); });
            connect(row, &GroupRow::toggleRequested, this, &GroupTree::toggled);
            connect(row, &GroupRow::manageRequested, this, &GroupTree::manageRequested);
            connect(row, &GroupRow::stepRequested, this, [this, row](int step) { moveFocus(row, step); });
            connect(row, &GroupRow::parentRequested, this, [this, row] { focusParent(row); });
        }
        row->setNode(node, m_selected == node.group.id);
        kept.insert(node.group.id, row);
        order.append(row);
    };

    if (m_withAllRow) {
        m_allRow->setSelected(!m_selected.has_value());
        order.append(m_allRow);
    }
    for (const GroupNode& node : m_model.own)
        rowOf(node);
    if (m_model.own.isEmpty())
        order.append(m_empty);
    if (!m_model.shared.isEmpty()) {
        order.append(m_sharedHeading);
        for (const GroupNode& node : m_model.shared)
            rowOf(node);
    }

    // What is left belonged to groups that are gone.
    for (GroupRow* gone : std::as_const(m_rows)) {
        // A rebuild may run inside a signal this row is still emitting, so deletion waits for the
        // event loop and hide takes the row off the screen until then.
        gone->hide();
        gone->deleteLater();
    }
    m_rows = std::move(kept);

    // Deleting a layout item leaves its widget alive, so the column can be refilled in a new order
    // without losing rows or their focus.
    while (QLayoutItem* item = m_column->takeAt(0))
        delete item;
    for (QWidget* widget : {static_cast<QWidget*>(m_allRow), static_cast<QWidget*>(m_empty),
                            static_cast<QWidget*>(m_sharedHeading)})
        widget->setVisible(order.contains(widget));
    for (QWidget* widget : std::as_const(order)) {
        m_column->addWidget(widget);
        widget->show();
    }
    m_column->addStretch(1);
}

// Down on the last of five rows is clamped to index 4 and stays put. Up on the first row does not
// move the focus but emits leftAtTop.
void GroupTree::moveFocus(GroupRow* from, int step)
{
    const QList<GroupRow*> rows = orderedRows();
    const auto at = rows.indexOf(from);
    if (at < 0)
        return;
    if (at == 0 && step < 0) {
        Q_EMIT leftAtTop();
        return;
    }
    const auto to = std::clamp<qsizetype>(at + step, 0, rows.size() - 1);
    rows[to]->setFocus(Qt::TabFocusReason);
    m_scroll->ensureWidgetVisible(rows[to], 0, 4);
}

void GroupTree::focusParent(GroupRow* from)
{
    const std::optional<GroupNode>& node = from->node();
    if (!node || !node->group.parent)
        return;
    // m_rows holds both sections, so this may find an own group for a shared root. That root has
    // depth 0 and would need a parent at depth -1, so the depth check refuses it.
    if (GroupRow* parent = m_rows.value(*node->group.parent, nullptr)) {
        // Only when it is the parent in this tree (an own group never sits under a shared one).
        if (parent->node() && parent->node()->depth == node->depth - 1) {
            parent->setFocus(Qt::TabFocusReason);
            m_scroll->ensureWidgetVisible(parent, 0, 4);
        }
    }
}

} // namespace orvel

#include "group_tree.moc"
