// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/category.h"
#include "models/todo.h"
#include "ui/side_drawer.h"

#include <cstdint>
#include <optional>

namespace orvel {

class GroupTree;

// The narrow layout's drawer of groups: the title "Groups" with a "New group" button over the
// group tree, led by "All groups". Picking a row closes the drawer; so does "New group",
// before it asks for the dialog. Like every overlay it deletes itself once dismissed.
class GroupDrawer : public SideDrawer {
    Q_OBJECT
public:
    explicit GroupDrawer(QWidget* anywhere);

    void setState(const QList<Category>& groups, const QList<Todo>& todos, std::optional<std::int64_t> selected,
                  const QList<std::int64_t>& collapsed, bool withAllRow = true);
    [[nodiscard]] GroupTree* tree() const { return m_tree; }

Q_SIGNALS:
    void picked(std::optional<std::int64_t> id);
    void toggled(std::int64_t id);
    void manageRequested(const orvel::Category& group);
    void addRequested();

protected:
    [[nodiscard]] QWidget* initialFocus() const override;

private:
    GroupTree* m_tree;
};

} // namespace orvel
