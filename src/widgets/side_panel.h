// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/category.h"
#include "models/todo.h"
#include "models/user.h"
#include "providers/todo_provider.h"
#include "widgets/stats_row.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace orvel {

class Avatar;
class GroupTree;
class NavRow;
class TextLabel;

// What the side panel shows; the screen fills it from the stores on every change.
struct SidePanelState {
    QList<Category> groups;
    QList<Todo> todos;
    std::optional<std::int64_t> selectedGroup;
    QList<std::int64_t> collapsed;
    TodoFilter filter = TodoFilter::all;
    TaskCounts counts;
    std::optional<User> user;
};

// The wide layout's left column: the brand, the four filters with their counts, the "GROUPS"
// heading with its "New group" button over the group tree, and the account row with
// "Settings" and "Log out". It holds no store: the screen feeds setState and acts on the
// signals. "All tasks" emits filterPicked(all) and then groupPicked(nothing); the other
// filters keep the group. Picking a group leaves everything open.
class SidePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 256;

    explicit SidePanel(QWidget* parent = nullptr);

    void setState(const SidePanelState& state);
    [[nodiscard]] GroupTree* tree() const { return m_tree; }
    // The navigation row of a filter.
    [[nodiscard]] QWidget* navRow(TodoFilter filter) const;

Q_SIGNALS:
    void filterPicked(orvel::TodoFilter filter);
    void groupPicked(std::optional<std::int64_t> id);
    void groupToggled(std::int64_t id);
    void manageRequested(const orvel::Category& group);
    void addGroupRequested();
    void settingsRequested();
    void logoutRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<NavRow*> m_nav;
    GroupTree* m_tree;
    Avatar* m_avatar;
    TextLabel* m_name;
    TextLabel* m_email;
};

} // namespace orvel
