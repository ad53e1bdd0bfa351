// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"
#include "widgets/app_context.h"

#include <QDateTime>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace orvel {

class Button;
class IconButton;
class PlanProposalView;
class TextLabel;
class WeekGrid;

// The wide layout's planner body: the grid bar over the week grid, showing a week or a day.
// Opening a task hands it to onOpen (the wide layout selects it in its detail column).
// It redraws from the task store whenever the store or the session changes.
class WidePlanner : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    WidePlanner(AppContext app, std::function<void(const Todo&)> onOpen, QWidget* parent = nullptr);

    // A single day instead of the week; the planner's anchor day survives the switch.
    void setDay(bool day);
    [[nodiscard]] bool day() const { return m_day; }

    // The time the planner takes as now; the system clock unless set (tests, the gallery).
    void setClock(Clock clock);
    // Steps a week (or a day) back (-1) or forward (+1).
    void _step(int delta);
    // Back to the current week or day.
    void showToday();
    // The tasks a search matches; the others, and events, paint faded. Nothing: no search.
    void setSearchMatches(std::optional<QSet<std::int64_t>> taskIds);
    // Redraws from the stores with a fresh now.
    void refresh();

    [[nodiscard]] WeekGrid* grid() const { return m_grid; }
    // "Plan week" / "Plan day": its button, summary line and ghosts.
    [[nodiscard]] PlanProposalView* planning() const { return m_planning; }
    [[nodiscard]] QString rangeTitle() const;
    [[nodiscard]] QString deadlineLabel() const;
    // Whether the "Today" / "This week" button is offered (the shown range is not the current).
    [[nodiscard]] bool offersToday() const;

private:
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] QDateTime _startFor(const QDateTime& moment) const;
    [[nodiscard]] int weekStartsOn() const;

    AppContext m_app;
    std::function<void(const Todo&)> m_onOpen;
    bool m_day = false;
    std::optional<QDateTime> m_anchor;
    Clock m_clock;

    IconButton* m_previous;
    IconButton* m_next;
    TextLabel* m_title;
    Button* m_today;
    TextLabel* m_count;
    Button* m_immersive;
    QStackedLayout* m_stack;
    WeekGrid* m_grid;
    PlanProposalView* m_planning;
};

} // namespace orvel
