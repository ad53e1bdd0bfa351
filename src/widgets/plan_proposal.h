// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/week_scheduler.h"
#include "widgets/app_context.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace orvel {

class Button;
class TextLabel;
class WeekGrid;

// The proposal drawn over a week grid: each move as a ghost block (outlined in the task's
// colour) at its new place, with a faint line from where a moved block is now. A click on a
// ghost, or Space on the focused one, takes or leaves that move. The overlay lets every other
// pointer event through to the grid below and paints with the grid's own geometry.
class PlanGhosts : public QWidget {
    Q_OBJECT

public:
    explicit PlanGhosts(WeekGrid* grid);

    void setProposal(const ScheduleProposal* proposal, const QList<bool>* taken);
    // The ghost of move index in the coordinates of the grid's body, or an empty rect when its
    // day is not shown.
    [[nodiscard]] QRectF ghostRect(int index) const;
    [[nodiscard]] std::optional<int> ghostAt(const QPointF& bodyPos) const;
    [[nodiscard]] std::optional<int> focusedGhost() const { return m_focus; }
    // "Proposed: Write report, Thursday 14:00 to 15:00, moved from Friday 16:30".
    [[nodiscard]] QString ghostName(int index) const;

Q_SIGNALS:
    void toggled(int index);
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] int dayOf(const QDateTime& moment) const;
    [[nodiscard]] QRectF oldRect(int index) const;
    void setFocusedGhost(int index);

    WeekGrid* m_grid;
    const ScheduleProposal* m_proposal = nullptr;
    const QList<bool>* m_taken = nullptr;
    std::optional<int> m_focus;
    std::optional<int> m_pressed;
};

// "Plan week" for one planner view: the button of its grid bar, the summary line above its
// grid and the ghosts on it. Apply moves the taken tasks one by one through the task store's
// reschedule and loads once; one notice says how many were planned and offers Undo, which
// puts each back through the store's edit (due date, time, estimate and reminders).
class PlanProposalView : public QObject {
    Q_OBJECT

public:
    PlanProposalView(AppContext app, WeekGrid* grid, QWidget* host);

    [[nodiscard]] Button* planButton() const { return m_planButton; }
    [[nodiscard]] QWidget* summaryBar() const { return m_bar; }
    [[nodiscard]] PlanGhosts* ghosts() const { return m_ghosts; }

    // The shown range; a proposal for another range is dismissed.
    void setRange(const QDateTime& first, int dayCount, bool showWeekend, const QDateTime& now);

    // Plans the shown range with the settings' working hours and gap and shows the proposal.
    void propose();
    void dismiss();
    void toggle(int index);
    QCoro::Task<> apply();

    [[nodiscard]] bool showing() const { return m_shown; }
    [[nodiscard]] bool applying() const { return m_applying; }
    [[nodiscard]] const ScheduleProposal& proposal() const { return m_proposal; }
    [[nodiscard]] const QList<bool>& taken() const { return m_taken; }
    [[nodiscard]] QString summaryText() const;
    [[nodiscard]] QString unplacedText() const;

Q_SIGNALS:
    // Apply has finished: planned tasks moved, refused named the others.
    void applied(int planned, QStringList refused);
    // Undo has finished.
    void undone();

private:
    void refreshBar();
    QCoro::Task<> undo(QList<Todo> before);

    AppContext m_app;
    QPointer<WeekGrid> m_grid;
    QWidget* m_host;
    Button* m_planButton;
    QWidget* m_bar;
    TextLabel* m_summary;
    TextLabel* m_unplaced;
    Button* m_apply;
    Button* m_dismiss;
    PlanGhosts* m_ghosts;

    QDateTime m_first;
    int m_dayCount = 7;
    bool m_showWeekend = true;
    QDateTime m_now;
    ScheduleProposal m_proposal;
    QList<bool> m_taken;
    bool m_shown = false;
    bool m_applying = false;
};

} // namespace orvel
