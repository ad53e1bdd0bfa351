// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/group_drawer.h"

#include "theme/text_label.h"
#include "ui/icon_button.h"
#include "widgets/group_tree.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel {

// Lays out the title row above the group tree and turns the signals of both into the drawer's own.
// The tree holds the state: setState hands everything on to it, and the first focus is read back
// from its current row. Toggling or managing a group leaves the drawer open, while picking or
// adding one dismisses it.
GroupDrawer::GroupDrawer(QWidget* anywhere) : SideDrawer(anywhere), m_tree(new GroupTree)
{
    setPreferredWidth(304);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 18, 12, 8);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(8, 0, 0, 0);
    auto* title = new TextLabel(QStringLiteral("Groups"), TextStyle::headline);
    head->addWidget(title, 1);
    auto* add = new IconButton(QStringLiteral("add"), QStringLiteral("New group"));
    add->setTint(PaletteRole::accent);
    head->addWidget(add);
    column->addLayout(head);
    column->addSpacing(10);
    // The stretch gives the tree all the height the title row leaves.
    column->addWidget(m_tree, 1);
    setContent(content);

    connect(add, &IconButton::clicked, this, [this] {
        dismiss();
        Q_EMIT addRequested();
    });
    // The pick is announced before the drawer is dismissed, the reverse of the order for a new
    // group.
    connect(m_tree, &GroupTree::picked, this, [this](std::optional<std::int64_t> id) {
        Q_EMIT picked(id);
        dismiss();
    });
    connect(m_tree, &GroupTree::toggled, this, &GroupDrawer::toggled);
    connect(m_tree, &GroupTree::manageRequested, this, &GroupDrawer::manageRequested);
}

// Without a current row in the tree, the base drawer's choice stands.
QWidget* GroupDrawer::initialFocus() const
{
    // The keyboard starts on the group being shown, as the list's own cursor would.
    return m_tree->currentRow() ? m_tree->currentRow() : SideDrawer::initialFocus();
}

void GroupDrawer::setState(const QList<Category>& groups, const QList<Todo>& todos,
                           std::optional<std::int64_t> selected, const QList<std::int64_t>& collapsed,
                           bool withAllRow)
{
    m_tree->setState(groups, todos, selected, collapsed, withAllRow);
}

} // namespace orvel
