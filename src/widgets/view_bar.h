// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "providers/todo_provider.h"
#include "services/settings_types.h"

#include <QWidget>

#include <optional>

namespace orvel {

class Pill;

// The strip of pills above a task list: four filters, a divider, four view choices. It holds no
// state of its own: the screen sets what is chosen and hears the clicks.
class ViewBar : public QWidget {
    Q_OBJECT
public:
    explicit ViewBar(QWidget* parent = nullptr);

    // autoHint ("list", "week" or "day") shows on the automatic pill only while it is current.
    void setState(TodoFilter filter, ViewChoice view, std::optional<QString> autoHint);

    [[nodiscard]] Pill* filterPill(TodoFilter filter) const;
    [[nodiscard]] Pill* viewPill(ViewChoice view) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

Q_SIGNALS:
    void filterChosen(orvel::TodoFilter filter);
    void viewChosen(orvel::ViewChoice view);

private:
    void refresh();

    TodoFilter m_filter = TodoFilter::all;
    ViewChoice m_view = ViewChoice::automatic;
    std::optional<QString> m_hint;
    QList<Pill*> m_filterPills;
    QList<Pill*> m_viewPills;
};

} // namespace orvel
