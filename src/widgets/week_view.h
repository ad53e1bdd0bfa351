// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/week_plan.h"
#include "widgets/app_context.h"
#include "widgets/timeline_menu.h"

#include <QDateTime>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;
class QVBoxLayout;

namespace orvel {

class Button;
class IconButton;
class PlanProposalView;
class TextLabel;
class WeekGrid;

// The narrow layout's planner: a week bar, the list screen's header items, what runs now, and
// the week grid of the shown days; tasks without a date wait in a drawer at the bottom. It
// redraws from the task store on every change and every 30 seconds so that the now banner and
// the now line follow the clock.
class WeekView : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit WeekView(AppContext app, QWidget* parent = nullptr);
    ~WeekView() override;

    // One day instead of a week. Switching keeps the place: a week becomes its first day, a
    // day becomes the week that holds it.
    void setDay(bool day);
    [[nodiscard]] bool day() const { return m_day; }
    // What opening a task does; by default the task's detail sheet (AppContext::showTask).
    void setOnOpen(std::function<void(const Todo&)> onOpen) { m_onOpen = std::move(onOpen); }
    // The list screen's header items (invitation cards, the shared banner), shown between the
    // week bar and the now banner. The view takes the widget; nullptr removes the previous one.
    void setHeaderWidget(QWidget* header);
    [[nodiscard]] QWidget* headerWidget() const { return m_header; }
    // The time the view takes as now; the system clock unless set (tests, the gallery).
    void setClock(Clock clock);

    // The tasks a search matches; the others, and events, paint faded. Nothing: no search.
    void setSearchMatches(std::optional<QSet<std::int64_t>> taskIds);
    // Redraws from the stores with a fresh now (the 30-second timer calls it too).
    void refresh();
    void _step(int delta);
    // Back to the week (or day) holding now.
    void showThisWeek();
    void setDrawerOpen(bool open);

    [[nodiscard]] bool drawerOpen() const { return m_drawerOpen; }
    [[nodiscard]] const WeekPlan& plan() const { return m_plan; }
    [[nodiscard]] WeekGrid* grid() const { return m_grid; }
    // "Plan week" / "Plan day": its button, summary line and ghosts.
    [[nodiscard]] PlanProposalView* planning() const { return m_planning; }
    [[nodiscard]] QString rangeTitle() const;
    // "3 deadlines" while the current week is shown, else empty.
    [[nodiscard]] QString deadlineLabel() const;
    [[nodiscard]] bool offersThisWeek() const;
    // The now banner's second line, empty when nothing runs.
    [[nodiscard]] QString nowBannerDetail() const;

private:
    class NowBanner;
    class UndatedDrawer;

    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] QDateTime _startFor(const QDateTime& moment) const;
    [[nodiscard]] bool _isThisWeek() const;
    [[nodiscard]] int weekStartsOn() const;
    void open(const Todo& todo);

    AppContext m_app;
    std::function<void(const Todo&)> m_onOpen;
    bool m_day = false;
    QDateTime m_anchor;
    bool m_drawerOpen = false;
    Clock m_clock;
    WeekPlan m_plan;
    QDateTime m_now;
    TaskMenuActions m_menuActions;

    IconButton* m_previous;
    IconButton* m_next;
    TextLabel* m_title;
    TextLabel* m_count;
    Button* m_thisWeek;
    IconButton* m_immersive;
    QVBoxLayout* m_headerSlot;
    QWidget* m_header = nullptr;
    NowBanner* m_banner;
    WeekGrid* m_grid;
    UndatedDrawer* m_drawer;
    QTimer* m_redraw;
    PlanProposalView* m_planning;
};

} // namespace orvel
