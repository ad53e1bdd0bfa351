// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/week_plan.h"
#include "widgets/app_context.h"
#include "widgets/timeline_math.h"

#include <QDateTime>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;
class QVariantAnimation;

namespace orvel {

// The full-screen timeline that follows the clock: a banner with what runs now, the day or
// the week as a time grid between the hours that hold its items, and the now line kept 42 %
// down the grid while following. Read only: a click on a task opens its editor. The control
// bar at the bottom fades away 3 seconds after the last interaction. A right click on a block or
// chip offers the task's menu.
//
// Keys: Esc leaves, F11 makes the window full screen (and back), Left/Right step, +/- zoom,
// Ctrl+Z undoes the last deletion or tick-off while its notice shows.
class ImmersiveScreen : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    ImmersiveScreen(AppContext app, bool dayMode, QWidget* parent = nullptr);
    ~ImmersiveScreen() override;

    // The time the screen takes as now; the system clock unless set (tests, the gallery).
    void setClock(Clock clock);

    void _step(int delta);
    void _setSpan(bool dayMode);
    // Zooms to target about a point focusY px below the top of the grid's area.
    void _zoom(double target, double focusY);
    // Shows the controls and starts the 3-second timer that hides them.
    void _wake();
    void followNow();
    void openUndated();
    void leave();
    // Shows or hides the control bar, fading unless animate is false.
    void setControlsVisible(bool visible, bool animate = true);
    // The tasks a search matches; the others, and events, paint faded. Nothing: no search.
    void setSearchMatches(std::optional<QSet<std::int64_t>> taskIds);
    [[nodiscard]] const std::optional<QSet<std::int64_t>>& searchMatches() const { return m_matches; }

    [[nodiscard]] bool dayMode() const { return m_dayMode; }
    [[nodiscard]] bool following() const { return m_following; }
    [[nodiscard]] bool controlsVisible() const { return m_controlsVisible; }
    [[nodiscard]] double hourHeight() const { return m_hourHeight; }
    [[nodiscard]] double offset() const { return m_offset; }
    [[nodiscard]] const WeekPlan& plan() const { return m_plan; }
    [[nodiscard]] HourBounds bounds() const { return m_bounds; }
    [[nodiscard]] QDateTime anchor() const { return m_anchor; }
    [[nodiscard]] QWidget* gridArea() const;
    [[nodiscard]] QWidget* controlBar() const;
    // Where the block of a task is drawn, in the grid area's coordinates; empty when not shown.
    [[nodiscard]] QRectF blockRectOf(std::int64_t taskId) const;
    // The texts of the control bar's pills, in order.
    [[nodiscard]] QStringList pillLabels() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Banner;
    class Heads;
    class AllDay;
    class Grid;
    class Controls;

    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] QDateTime _startFor(const QDateTime& date) const;
    [[nodiscard]] int weekStartsOn() const;
    [[nodiscard]] int rulerWidth() const;
    [[nodiscard]] double gridHeight() const;
    [[nodiscard]] std::optional<double> _nowY() const;
    void rebuild();
    void place();
    void open(const Todo& todo);
    // The context menu of todo at globalPos: open (the editor), mark done, delete.
    void showMenu(const Todo& todo, const QPoint& globalPos);
    // Why the menus' changing entries are off; empty while changes are on.
    [[nodiscard]] QString changesOff() const;

    AppContext m_app;
    std::optional<QSet<std::int64_t>> m_matches;
    Clock m_clock;
    double m_hourHeight = 64;
    double m_offset = 0;
    bool m_following = true;
    bool m_controlsVisible = true;
    bool m_dayMode;
    bool m_madeFullScreen = false;
    QDateTime m_anchor;
    QDateTime m_now;
    WeekPlan m_plan;
    HourBounds m_bounds;
    // Per timed item of the plan, in the order of its days and their items.
    struct BlockState {
        bool runsNow = false;
        bool late = false;
    };
    QList<BlockState> m_blockStates;

    QTimer* m_clockTimer;
    QTimer* m_hideTimer;
    Banner* m_banner;
    Heads* m_heads;
    AllDay* m_allDay;
    Grid* m_grid;
    Controls* m_controls;
};

} // namespace orvel
