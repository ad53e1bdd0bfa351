// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/view_bar.h"

#include "ui/divider.h"
#include "ui/flow_layout.h"
#include "ui/pill.h"

#include <array>
#include <utility>

namespace orvel {
namespace {

// Offers the filters and the view choices as pills in a wrapping row and reports clicks as
// filterChosen and viewChosen. A click changes nothing by itself: the owner answers with setState,
// which stores the choice, and refresh writes it to the pills. Pills are created in the order of
// kFilters and kViewChoices, and refresh pairs them with those arrays by index, so arrays and pill
// lists have to stay in step.
constexpr std::array kFilters{TodoFilter::all, TodoFilter::today, TodoFilter::active, TodoFilter::completed};

QString filterLabel(TodoFilter filter)
{
    switch (filter) {
    case TodoFilter::all:
        return QStringLiteral("All");
    case TodoFilter::today:
        return QStringLiteral("Today");
    case TodoFilter::active:
        return QStringLiteral("Active");
    case TodoFilter::completed:
        return QStringLiteral("Completed");
    }
    return {};
}

} // namespace

ViewBar::ViewBar(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Filter and view"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Wrapping makes the height depend on the width, so the policy has to say so for a parent
    // layout to ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* flow = new FlowLayout(this, 6, 8);
    flow->setContentsMargins(0, 0, 0, 0);

    // Pills are plain checkable buttons here: the screen decides what is chosen, so a click
    // only reports and the state comes back through setState.
    const auto makePill = [this, flow](const QString& label, const QString& accessible) {
        auto* pill = new Pill(label, this);
        pill->setPillStyle(PillStyle::inverse);
        pill->setAccessibleName(accessible);
        flow->addWidget(pill);
        return pill;
    };
    for (const TodoFilter filter : kFilters) {
        Pill* pill = makePill(filterLabel(filter), QStringLiteral("Show ") + filterLabel(filter));
        // The pill checks itself when clicked, so refresh first puts back the stored state; a
        // choice the owner turns down then leaves no wrong pill lit.
        connect(pill, &Pill::clicked, this, [this, filter] {
            refresh();
            Q_EMIT filterChosen(filter);
        });
        m_filterPills.append(pill);
    }

    auto* gap = new Divider(Qt::Vertical, this);
    gap->setFixedSize(1, 18);
    flow->addWidget(gap);

    for (const ViewChoice view : kViewChoices) {
        Pill* pill = makePill(labelOf(view), labelOf(view) + QStringLiteral(" view"));
        connect(pill, &Pill::clicked, this, [this, view] {
            refresh();
            Q_EMIT viewChosen(view);
        });
        m_viewPills.append(pill);
    }
    refresh();
}

void ViewBar::setState(TodoFilter filter, ViewChoice view, std::optional<QString> autoHint)
{
    m_filter = filter;
    m_view = view;
    m_hint = std::move(autoHint);
    refresh();
}

Pill* ViewBar::filterPill(TodoFilter filter) const
{
    // The enum's value serves as the list index, so the enum has to count from 0 in the order of
    // kFilters. An index outside the list gives a null pointer.
    return m_filterPills.value(static_cast<int>(filter));
}

Pill* ViewBar::viewPill(ViewChoice view) const
{
    // Relies in the same way on ViewChoice counting in the order of kViewChoices, and also gives
    // null outside the list.
    return m_viewPills.value(static_cast<int>(view));
}

int ViewBar::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

void ViewBar::refresh()
{
    for (int i = 0; i < m_filterPills.size(); ++i)
        m_filterPills[i]->setChecked(kFilters[static_cast<std::size_t>(i)] == m_filter);
    for (int i = 0; i < m_viewPills.size(); ++i) {
        const ViewChoice view = kViewChoices[static_cast<std::size_t>(i)];
        m_viewPills[i]->setChecked(view == m_view);
        // Other pills get an empty hint and description, which also clears what an earlier state
        // left there.
        const bool hinted = view == ViewChoice::automatic && m_view == ViewChoice::automatic && m_hint;
        m_viewPills[i]->setHint(hinted ? *m_hint : QString());
        m_viewPills[i]->setAccessibleDescription(hinted ? QStringLiteral("showing ") + *m_hint : QString());
    }
}

} // namespace orvel
