// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/week_plan.h"
#include "services/todo_service.h"
#include "widgets/event_popover.h"
#include "widgets/timeline_math.h"
#include "widgets/timeline_menu.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QTimer;
class QTouchEvent;
class QVariantAnimation;

namespace orvel {

class Menu;

// The interactive planner grid: day heads with the zoom corner, the all-day row, a scrollable
// 24-hour body with one column per shown day and, optionally, the undated column at the right.
// Blocks, chips and lines are painted by one widget per area and hit-tested with the geometry
// that places them.
//
// A task the user may edit is moved by a long press or a plain drag of its block, resized by
// the 12 px strips at its edges, and an all-day chip is carried onto a time. Every change ends
// in the reschedule action; until it finishes the block shows at its new place, and a refusal
// puts it back and shows the failure in a toast. Esc during a drag puts the block back.
// The grid keeps its hour height and scroll position across new plans.
class WeekGrid : public QWidget {
    Q_OBJECT

public:
    using OpenTask = std::function<void(const Todo&)>;
    using Reschedule = std::function<QCoro::Task<>(Todo todo, QDateTime deadline, int minutes)>;
    // Changes fields of a task: taking a change back, or a drop that takes away its time or date.
    using Edit = std::function<QCoro::Task<>(std::int64_t id, TodoChanges changes)>;

    explicit WeekGrid(QWidget* parent = nullptr);
    ~WeekGrid() override;

    // What to show and the current time; call again whenever either changes.
    void setPlan(WeekPlan plan, QDateTime now);
    void setOnOpen(OpenTask onOpen) { m_onOpen = std::move(onOpen); }
    // A drag over empty time of a day (or a double click there) asks for a new task due at
    // deadline with an estimate of minutes.
    using CreateTask = std::function<void(const QDateTime& deadline, int minutes)>;
    void setOnCreate(CreateTask onCreate) { m_onCreate = std::move(onCreate); }
    void setReschedule(Reschedule reschedule) { m_reschedule = std::move(reschedule); }
    // With an edit action, every change from the grid offers Undo in its notice and by Ctrl+Z,
    // and a block can be dropped onto the all-day row (no time) or the undated column (no date).
    void setEdit(Edit edit) { m_edit = std::move(edit); }
    // Whether the last change from the grid can be taken back, and taking it back.
    [[nodiscard]] bool canUndo() const;
    void undo();
    void setShowUndated(bool show);
    // The ways the context menu of a block or chip offers besides opening (which is onOpen).
    void setMenuActions(TaskMenuActions actions);
    // While set, says why nothing can be changed: blocks and chips neither move nor stretch (a
    // drag shows why), and the menu's entries that change a task are greyed. Empty: changes on.
    void setChangesOff(const QString& why);
    [[nodiscard]] bool changesOff() const { return !m_changesOff.isEmpty(); }
    // The tasks a search matches; every other block and chip, and every event, paints faded in
    // its place. Nothing means no search.
    void setSearchMatches(std::optional<QSet<std::int64_t>> taskIds);
    [[nodiscard]] const std::optional<QSet<std::int64_t>>& searchMatches() const { return m_matches; }
    // Whether item paints faded under the current search.
    [[nodiscard]] bool isFaded(const PlacedTask& item) const { return fadedBySearch(m_matches, item); }

    [[nodiscard]] const WeekPlan& plan() const { return m_plan; }
    [[nodiscard]] double hourHeight() const { return m_hourHeight; }
    // Zooms about a point focusY px below the top of the visible body; the hour there stays.
    void zoomBy(double factor, double focusY);
    void zoomTo(double target, double focusY);
    [[nodiscard]] int scrollPosition() const;
    void setScrollPosition(int position);

    // Geometry, shared by painting and hit testing. Columns and blocks are in the coordinates
    // of body(), chips in those of allDayRow().
    [[nodiscard]] int rulerWidth() const;
    [[nodiscard]] double columnWidth() const;
    [[nodiscard]] double columnLeft(int day) const;
    [[nodiscard]] QRectF blockRect(int day, int index) const;
    [[nodiscard]] QRectF chipRect(int day, int index) const;
    // How far a day's all-day cell is scrolled; a cell scrolls when its chips overflow the row.
    [[nodiscard]] int chipScroll(int day) const;
    void setChipScroll(int day, int position);
    [[nodiscard]] QWidget* body() const;
    [[nodiscard]] QWidget* allDayRow() const;
    [[nodiscard]] bool isDragging() const;
    // The task whose block is being moved or resized, if any.
    [[nodiscard]] std::optional<std::int64_t> draggedTask() const;
    // The opacity the dragged block is drawn at; it eases from 1 to 0.85 as the drag begins.
    [[nodiscard]] double dragOpacity() const { return m_dragOpacity; }
    // What the readout beside the pointer says during a drag; empty when none is shown.
    [[nodiscard]] QString readout() const { return readoutText(); }
    // The details of the event last opened by a click or Enter, while they show.
    [[nodiscard]] EventPopover* eventPopover() const { return m_popover; }
    // The tooltip over a point of the body (or, with chip, of the all-day row): an event's details.
    [[nodiscard]] QString tooltipAt(const QPoint& viewportPos, bool chip) const;

Q_SIGNALS:
    // A drag or a drop was handed to the reschedule action and it has finished.
    void rescheduleFinished(bool accepted);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Heads;
    class AllDay;
    class Body;
    class UndatedColumn;
    class Carrier;

    struct Block {
        int day = 0;
        int index = 0;
        QRectF rect; // content coordinates: y from the top of the day
        bool showTimes = false;
        int titleLines = 1;
        // Both depend on now, which changes only with a new plan.
        bool runsNow = false;
        bool late = false;
    };
    struct ItemRef {
        bool chip = false;
        int day = 0;
        int index = 0;
        bool operator==(const ItemRef&) const = default;
    };
    struct Press {
        ItemRef item;
        std::int64_t id = 0; // the pressed task; 0 for an event
        QPoint pos;       // where the press began, in the pressed area's coordinates
        QPoint globalPos; // the same on the screen
        DragKind kind = DragKind::move;
        bool movable = false;
        bool active = false; // the drag has begun
        bool touch = false;  // by a finger: a plain drag scrolls, the long press moves
        bool refused = false; // dragged while changes are off: the release says why, opens nothing
        int scroll = 0;      // the body's scroll position when the press began
    };
    struct Hover {
        int minute = 0;
        int day = 0;
        int length = undatedEstimate;
        bool operator==(const Hover&) const = default;
    };
    // A change handed to the reschedule action and not yet finished.
    struct Pending {
        std::int64_t id = 0;
        DragSpan span;
        double laneLeft = 1; // within the column
        double laneWidth = 0;
    };

    [[nodiscard]] const PlacedTask* itemAt(const ItemRef& ref) const;
    [[nodiscard]] const QList<Block>& blocks() const;
    void invalidateBlocks();
    [[nodiscard]] std::optional<int> blockAt(const QPointF& viewportPos) const;
    [[nodiscard]] std::optional<int> chipAt(const QPointF& pos) const;
    [[nodiscard]] bool chipsCompact() const;
    [[nodiscard]] int chipScrollMax(int day) const;
    [[nodiscard]] int dayAtX(double x) const;
    [[nodiscard]] QRectF dragRect() const; // viewport coordinates
    [[nodiscard]] QRectF hintRect() const; // viewport coordinates
    [[nodiscard]] bool isToday(int day) const;
    void updateLayout();
    void updateScrollRange();
    // The menu's ways as the menus of this grid offer them now.
    [[nodiscard]] TaskMenuActions menuActions() const;
    void place();

    // Blocks and chips by pointer and keyboard.
    void pressBlock(const QPoint& pos, const QPoint& globalPos);
    void pressChip(const QPoint& pos, const QPoint& globalPos);
    void movePointer(const QPoint& globalPos);
    void releasePointer();
    void beginDrag();
    void cancelDrag();
    void finishBlockDrag();
    void finishChipDrag();
    void updateHover(const QPoint& globalPos);
    void followPointer(const QPoint& globalPos);
    // How deep the pointer is in the body's top (negative) or bottom edge zone, 0 outside them
    // or where the body cannot scroll further.
    [[nodiscard]] int edgeDepth() const;
    void autoScroll();
    // Whether a point on the screen lies over the day columns of the body.
    [[nodiscard]] bool overColumns(const QPoint& globalPos) const;
    // The readout of the dragged span beside the pointer, and where it is drawn (grid coordinates).
    [[nodiscard]] QString readoutText() const;
    [[nodiscard]] QRectF readoutRect(const QString& text) const;
    // Sends change for todo through the edit action; on success notice offers to take it back.
    QCoro::Task<> _edit(Todo todo, TodoChanges change, QString notice, bool undoing);
    // Where a dragged block would go that is not a time: the all-day row of a day (its time
    // goes) or the undated column (its date goes).
    struct Unscheduled {
        int day = -1; // the day of the all-day row; -1 for the undated column
    };
    [[nodiscard]] std::optional<Unscheduled> unscheduledAt(const QPoint& globalPos) const;
    void open(const ItemRef& ref);
    Menu* showMenu(const ItemRef& ref, const QPoint& globalPos);
    // Where the keyboard's context menu of ref opens, on the screen.
    [[nodiscard]] QPoint menuAnchor(const ItemRef& ref) const;
    // Two fingers on the body zoom about their midpoint; one finger works like the mouse.
    bool touch(QTouchEvent* event);
    bool handleKey(QKeyEvent* event);
    void moveFocus(int delta);
    [[nodiscard]] QList<ItemRef> focusOrder() const;
    void ensureVisible(const ItemRef& ref);
    void refreshDrag(const QRectF& before);
    void commit(const Todo& todo, const QDateTime& deadline, int minutes, const Pending& pending);
    QCoro::Task<> _reschedule(Todo todo, QDateTime deadline, int minutes);

    WeekPlan m_plan;
    QDateTime m_now;
    OpenTask m_onOpen;
    CreateTask m_onCreate;
    // A drag over empty time that marks out a new task: its day, the minute where it began and
    // the one the pointer is at, both snapped.
    struct Create {
        int day = 0;
        int anchor = 0;
        int current = 0;
        QPoint globalPos; // where the press began, on the screen
        bool active = false;
        [[nodiscard]] int from() const { return std::min(anchor, current); }
        [[nodiscard]] int to() const { return std::max(anchor, current); }
    };
    std::optional<Create> m_create;
    // The day of an ItemRef for the undated card being carried, which is m_undatedItem.
    static constexpr int undatedDay = -1;
    std::optional<PlacedTask> m_undatedItem;
    // Starts carrying an undated card from the undated column; false when it may not move.
    bool pressUndated(const Todo& todo, const QPoint& globalPos);
    [[nodiscard]] QRectF createRect() const; // viewport coordinates
    bool pressEmpty(const QPoint& pos, const QPoint& globalPos);
    void moveCreate(const QPoint& globalPos);
    void releaseCreate();
    void createAt(const QPoint& pos);
    TaskMenuActions m_menuActions;
    QString m_changesOff;
    Reschedule m_reschedule;
    Edit m_edit;
    QPointer<EventPopover> m_popover;
    std::optional<Todo> m_undo; // the task as it was before the last change from the grid
    std::optional<QSet<std::int64_t>> m_matches;
    bool m_showUndated = false;
    double m_hourHeight = 56;
    bool m_placed = false;
    bool m_painted = false; // the body has been drawn since it was first placed

    QList<int> m_chipScroll; // per shown day
    QList<int> m_skippedHours; // per shown day: the hour its clocks skip, or -1
    mutable QList<Block> m_blocks;
    mutable bool m_blocksDirty = true;

    std::optional<Press> m_press;
    DragSpan m_dragStart;
    DragSpan m_drag;
    QPoint m_pointer; // the carried card's anchor, in grid coordinates
    int m_dragLength = undatedEstimate;
    std::optional<Hover> m_hover;
    std::optional<Pending> m_pending;
    std::optional<ItemRef> m_focus;
    QTimer* m_longPress;
    QVariantAnimation* m_dragFade;
    QTimer* m_autoScroll;
    QPoint m_lastGlobal; // the pointer's latest position during a drag, on the screen
    int m_zoneTicks = 0;     // ticks since the pointer came to an edge zone
    double m_scrollCarry = 0; // the part of a pixel the edge scrolling still owes
    bool m_enteredBody = false; // the drag has been over the body away from its edges
    double m_dragOpacity = 1.0;
    // The two fingers of a pinch: their distance and the hour height when it began.
    struct Pinch {
        double distance = 0;
        double hourHeight = 0;
    };
    std::optional<Pinch> m_pinch;
    // A one-finger drag over the body that scrolls it: the scroll position and the finger's
    // y when it began.
    std::optional<std::pair<int, double>> m_touchScroll;
    // Two fingers have been down in this touch: the rest of it neither scrolls nor presses.
    bool m_pinching = false;

    Heads* m_heads;
    AllDay* m_allDay;
    Body* m_body;
    UndatedColumn* m_undated;
    Carrier* m_carrier;
};

} // namespace orvel
