// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/flow_layout.h"

#include <QWidget>

namespace orvel {

// Places items in rows from left to right and starts a new row when the next item would not fit.
// Both heightForWidth and setGeometry run through arrange, the first as a dry run and the second
// moving the items, so the height reported for a width matches the rows later laid out.
FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items. takeAt returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const
{
    // One row holding everything.
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The spacing goes only between items: three of width 40 with spacing 8 add up to 40, 88,
        // 136.
        width += hint.width() + (width > 0 ? m_hSpacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Rows can shrink to one item each, so the largest single item sets the minimum.
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed {
        QLayoutItem* item;
        QSize size;
        int x;
    };
    QList<Placed> row;
    int y = area.y();
    int x = area.x();
    int rowHeight = 0;
    // Centring needs the final row height, so items wait in row until it ends; flush must run
    // before y and rowHeight move on.
    const auto flush = [&] {
        if (apply) {
            for (const Placed& placed : row) {
                const int top = y + (rowHeight - placed.size.height()) / 2;
                placed.item->setGeometry(QRect(QPoint(placed.x, top), placed.size));
            }
        }
        row.clear();
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint();
        size.setWidth(std::min(size.width(), std::max(1, area.width())));
        // QRect::right() is x + width - 1, hence the + 1: in an area 100 wide, a 46 px item at x
        // 54 ends at 100 and still fits. The first test keeps a row from wrapping while it is
        // empty.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            flush();
            y += rowHeight + m_vSpacing;
            x = area.x();
            rowHeight = 0;
        }
        row.append({item, size, x});
        x += size.width() + m_hSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    flush();
    // y already includes the top margin; taking off rect.y() leaves a height that does not depend
    // on the origin.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

} // namespace orvel
