// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/todo_list_view.h"

#include "ui/menu.h"
#include "widgets/todo_list_model.h"
#include "window_fixture.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

namespace orvel {
namespace {

// Makes the smallest task a row needs, with a title taken from the id: task(7) is "Task 7". The
// default access makes it editable and "read" makes it read-only. Two calls with the same
// arguments give equal tasks, which the indexOf() search further down relies on.
Todo task(std::int64_t id, const QString& access = QStringLiteral("owner"))
{
    Todo todo;
    todo.id = id;
    todo.title = QStringLiteral("Task %1").arg(id);
    todo.access = access;
    return todo;
}

// Both ends are included: tasks(1, 3) gives 1, 2 and 3. A start above the end gives an empty list.
QList<Todo> tasks(std::int64_t from, std::int64_t to)
{
    QList<Todo> list;
    for (std::int64_t id = from; id <= to; ++id)
        list.append(task(id));
    return list;
}

// Keeps the order, so comparing two results checks where the rows are as well as which ones exist.
QList<std::int64_t> idsOf(const QList<Todo>& todos)
{
    QList<std::int64_t> ids;
    for (const Todo& todo : todos)
        ids.append(todo.id);
    return ids;
}

// Puts a bare list view into the test window, without a screen or a session behind it. Tests
// therefore watch the signals the view sends; nothing here carries out a toggle or a delete.
class TodoListViewTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        list = new TodoListView;
        // Checks the model's signals and indexes as rows change. In Fatal mode a broken model
        // stops the run at the faulty step instead of failing some later check.
        tester = std::make_unique<QAbstractItemModelTester>(
            list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        column->addWidget(list);
        // A fixed day, so that a due date of 5 March reads as late in the screen reader test.
        list->setClock([] { return QDateTime(QDate(2026, 3, 6), QTime(10, 0)); });
    }

    void show(const QList<Todo>& todos)
    {
        list->setTodos(todos);
        // Lets pending layout work run, so that row rectangles asked for next match the new tasks.
        QApplication::processEvents();
    }

    // A point right of the row's middle and 20 pixels below its top, away from the tick box. It is
    // in viewport coordinates, as the mouse helpers expect.
    QPoint bodyOf(std::int64_t id) const
    {
        const QRect row = list->rowRect(id);
        return {row.center().x() + 60, row.top() + 20};
    }

    // Presses 40 pixels in from the right edge and moves in ten steps, as a hand would: drag(1,
    // -30) goes 3 pixels at a time. A negative dx is a swipe to the left.
    void drag(std::int64_t id, int dx)
    {
        const QPoint start(list->rowRect(id).right() - 40, list->rowRect(id).top() + 20);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(list->viewport(), start + QPoint(dx * step / 10, 0));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start + QPoint(dx, 0));
    }

    TodoListView* list = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(TodoListViewTest, TickBoxTogglesAndTheBodyOpens)
{
    show({task(1), task(2, QStringLiteral("read"))});
    QSignalSpy toggled(list, &TodoListView::toggleRequested);
    QSignalSpy opened(list, &TodoListView::openRequested);
    QSignalSpy current(list, &TodoListView::currentTaskChanged);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->tickBoxRect(2).center());
    ASSERT_EQ(toggled.count(), 1) << "a read-only tick still reports; the screen shows the notice";
    EXPECT_EQ(toggled[0][0].value<Todo>().id, 2);
    EXPECT_EQ(opened.count(), 0);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, bodyOf(1));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].value<Todo>().id, 1);
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(list->currentTaskId(), 1);
    // One change after two clicks: ticking row 2 did not make it the current row, clicking the
    // body of row 1 did.
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current[0][0].value<std::optional<std::int64_t>>(), 1);
}

TEST_F(TodoListViewTest, KeyboardMovesOpensTicksAndDeletesEditableRowsOnly)
{
    show({task(1), task(2, QStringLiteral("read")), task(3)});
    // The reason matters: focus arriving by keyboard is expected to pick the first row when none
    // is current.
    list->setFocus(Qt::TabFocusReason);
    QSignalSpy toggled(list, &TodoListView::toggleRequested);
    QSignalSpy opened(list, &TodoListView::openRequested);
    QSignalSpy deleted(list, &TodoListView::deleteRequested);

    EXPECT_EQ(list->currentTaskId(), 1) << "focus lands on the first row";
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentTaskId(), 2);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(deleted.count(), 0) << "a read-only task is not deleted";
    // Unlike Delete, Space is reported on a read-only row, just as a click on its tick box is.
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled[0][0].value<Todo>().id, 2);
    QTest::keyClick(list, Qt::Key_Down);
    // The first Down goes from 2 to 3 and this one has nowhere to go, so it must not wrap round.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentTaskId(), 3) << "stops at the last row";
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].value<Todo>().id, 3);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted[0][0].value<Todo>().id, 3);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    // Two presses lead from 3 to 1; the third checks that the first row holds.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentTaskId(), 1);
}

TEST_F(TodoListViewTest, SwipePastTheThresholdDeletesAndReadOnlyRowsDoNotSwipe)
{
    show({task(1), task(2, QStringLiteral("read"))});
    QSignalSpy deleted(list, &TodoListView::deleteRequested);
    QSignalSpy opened(list, &TodoListView::openRequested);
    // 60 percent of the width to the left, taken from the viewport so that it passes the threshold
    // whatever the window size.
    const int far = -static_cast<int>(list->viewport()->width() * 0.6);

    // The same distance deletes row 1 below, so it is the access and not the length that stops
    // this one.
    drag(2, far);
    EXPECT_EQ(deleted.count(), 0);
    drag(1, -30);
    EXPECT_EQ(deleted.count(), 0) << "a short swipe springs back";
    drag(1, far);
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted[0][0].value<Todo>().id, 1);
    EXPECT_EQ(opened.count(), 0) << "a swipe is not a click";
}

TEST_F(TodoListViewTest, TouchpadSwipeDeletesWhenItEnds)
{
    show({task(1), task(2, QStringLiteral("read"))});
    QSignalSpy deleted(list, &TodoListView::deleteRequested);
    // Sends one touchpad step with the phase a real gesture carries. The view needs the phase to
    // tell a swipe in progress from its end.
    const auto swipe = [this](std::int64_t id, int dx, Qt::ScrollPhase phase) {
        const QPointF at = list->rowRect(id).center();
        QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(dx, 0), QPoint(dx, 0), Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QApplication::sendEvent(list->viewport(), &event);
    };
    // Four steps of an eighth add up to half the width: at 400 pixels, 4 times -50 is -200.
    const int step = -list->viewport()->width() / 8;
    for (int i = 0; i < 4; ++i)
        swipe(2, step, Qt::ScrollUpdate);
    // The closing event moves nothing; it is the moment the distance so far is judged.
    swipe(2, 0, Qt::ScrollEnd);
    EXPECT_EQ(deleted.count(), 0);
    for (int i = 0; i < 4; ++i)
        swipe(1, step, Qt::ScrollUpdate);
    swipe(1, 0, Qt::ScrollEnd);
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted[0][0].value<Todo>().id, 1);
}

TEST_F(TodoListViewTest, SetTodosMovesRowsAndKeepsTheCurrentTaskAndScroll)
{
    // Low enough that 40 rows do not fit, otherwise there would be no scroll position to keep.
    window->resize(420, 400);
    show(tasks(1, 40));
    // A reset would lose the current row and the scroll position, so the update has to arrive as
    // single row changes. The second spy shows which rows were told to repaint.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);
    list->setCurrentTaskId(20);
    list->scrollTo(list->todoModel()->indexOfTask(20), QAbstractItemView::PositionAtTop);
    const int scroll = list->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    // Task 30 is gone, 41 arrives at the top, 10 moves to the end, 25 gets a new title.
    QList<Todo> next{task(41)};
    // The result runs 41, 1 to 9, 11 to 29, 31 to 40, 10: still 40 rows, two out and two put in.
    for (const Todo& todo : tasks(1, 40))
        if (todo.id != 30 && todo.id != 10)
            next.append(todo);
    next.append(task(10));
    // Finds the task by equality, so this must happen while its title is still the one task(25)
    // gives.
    next[next.indexOf(task(25))].title = QStringLiteral("Renamed");
    show(next);

    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(idsOf(list->todos()), idsOf(next));
    EXPECT_EQ(list->currentTaskId(), 20);
    // Task 41 came in above row 20 and task 10 left from there, so 19 rows still precede it and
    // the same scroll value shows the same place.
    EXPECT_EQ(list->verticalScrollBar()->value(), scroll);
    ASSERT_EQ(changed.count(), 1) << "only the renamed row repaints";
    EXPECT_EQ(list->todoModel()->todoAt(changed[0][0].toModelIndex())->title, QStringLiteral("Renamed"));

    // The current task going away leaves no stale id behind.
    QList<Todo> without = next;
    without.removeIf([](const Todo& t) { return t.id == 20; });
    show(without);
    EXPECT_NE(list->currentTaskId(), 20);
}

TEST_F(TodoListViewTest, ContextMenuOffersOnlyWhatTheUserMayDo)
{
    show({task(1), task(2, QStringLiteral("read"))});
    QSignalSpy toggled(list, &TodoListView::toggleRequested);
    // Separators have no place in the comparison, so the lists below hold the choices alone.
    const auto texts = [](Menu* menu) {
        QStringList out;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                out.append(action->text());
        return out;
    };
    Menu* own = list->showContextMenu(1, list->viewport()->mapToGlobal(bodyOf(1)));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(texts(own), (QStringList{QStringLiteral("Open"), QStringLiteral("Edit"), QStringLiteral("Mark done"),
                                       QStringLiteral("Delete")}));
    own->close();

    Menu* shared = list->showContextMenu(2, list->viewport()->mapToGlobal(bodyOf(2)));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(texts(shared), (QStringList{QStringLiteral("Open"), QStringLiteral("Mark done")}));
    // The last entry of the read-only menu is "Mark done", and it must report through the same
    // signal as the tick box.
    shared->actions().last()->trigger();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled[0][0].value<Todo>().id, 2);
    shared->close();

    // The Menu key opens it for the current row.
    list->setCurrentTaskId(1);
    list->setFocus();
    // Closed menus wait for a deferred delete. It is carried out here, as the search by type below
    // could otherwise find an old menu instead of the one the key opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(list->findChild<Menu*>(), nullptr) << "closed menus are gone";
    QTest::keyClick(list, Qt::Key_Menu);
    auto* viaKey = list->findChild<Menu*>();
    ASSERT_NE(viaKey, nullptr);
    EXPECT_TRUE(viaKey->isVisible());
    viaKey->close();
}

TEST_F(TodoListViewTest, WheelPastTheTopAsksForARefreshOnce)
{
    show(tasks(1, 3));
    QSignalSpy refresh(list, &TodoListView::refreshRequested);
    // One notch of a plain mouse wheel: an angle of 120, no pixel distance and no scroll phase.
    // Three rows leave the list at its top, so the turn has nothing to scroll.
    const auto notchUp = [this] {
        const QPointF at(list->viewport()->width() / 2.0, 40);
        QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &event);
    };
    notchUp();
    EXPECT_EQ(refresh.count(), 0) << "one notch is not enough";
    // Five notches in all. The request comes somewhere after the first, and the notches left over
    // must not ask again.
    for (int i = 0; i < 4; ++i)
        notchUp();
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_TRUE(list->isRefreshing());
    notchUp();
    EXPECT_EQ(refresh.count(), 1) << "no second reload while one runs";
    // The view does not end a refresh by itself here; whoever loads the tasks has to say when it
    // is done.
    list->setRefreshing(false);
    EXPECT_FALSE(list->isRefreshing());
}

TEST_F(TodoListViewTest, DraggingDownAtTheTopRefreshesAndIsNoClick)
{
    show(tasks(1, 3));
    QSignalSpy refresh(list, &TodoListView::refreshRequested);
    QSignalSpy opened(list, &TodoListView::openRequested);
    // Starts on the body of row 1, where a plain click would open the task, so the last check can
    // tell whether the pull was taken for one.
    const auto pull = [this](int distance) {
        const QPoint start = bodyOf(1);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(list->viewport(), start + QPoint(0, distance * step / 10));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start + QPoint(0, distance));
    };
    pull(40);
    EXPECT_EQ(refresh.count(), 0) << "a short pull springs back";
    // Three times the view's own threshold, so the test still passes the limit if that constant
    // changes.
    pull(TodoListView::pullThreshold * 3);
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_TRUE(list->isRefreshing());
    EXPECT_EQ(opened.count(), 0);
}

TEST_F(TodoListViewTest, HeaderScrollsWithTheRowsAndCannotBeChosen)
{
    show(tasks(1, 3));
    auto* header = new QLabel(QStringLiteral("A banner"));
    header->setFixedHeight(50);
    list->setHeaderWidget(header);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(header->isVisible());
    EXPECT_GE(list->rowRect(1).top(), header->geometry().bottom());
    // The header takes up a model row of its own: 3 tasks and the header make 4. Code that turns
    // row numbers into tasks has to allow for it.
    EXPECT_EQ(list->model()->rowCount(), 4);

    list->setFocus(Qt::TabFocusReason);
    // Home would reach the header if it could be chosen; it has to stop at the first task.
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentTaskId(), 1);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentTaskId(), 1) << "the header row is not a task";

    show(tasks(2, 3));
    EXPECT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->headerWidget(), header);
    // A list taken whole (its ids repeat) keeps the header too.
    QPointer<QLabel> alive(header);
    // Repeated ids cannot be matched one to one with the old rows. The guarded pointer turns null
    // if the label is deleted on the way, and the count is 2 tasks and the header.
    show({task(7), task(7)});
    ASSERT_TRUE(alive);
    EXPECT_EQ(list->model()->rowCount(), 3);
    show(tasks(2, 3));
    // Passing null takes the header row out again and leaves the 2 tasks.
    list->setHeaderWidget(nullptr);
    EXPECT_EQ(list->model()->rowCount(), 2);
}

TEST_F(TodoListViewTest, RowsReadTheirTaskToScreenReaders)
{
    Todo todo = task(1);
    todo.dueDate = QDate(2026, 3, 5);
    todo.priorityLabel = QStringLiteral("High");
    show({todo});
    const QModelIndex index = list->todoModel()->indexOfTask(1);
    // The due date is one day before the fixture's clock, which gives "late". The whole sentence
    // is compared because a screen reader speaks it as it stands.
    EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Task 1, due Mar 5 · late, High priority, not done"));
}

} // namespace
} // namespace orvel
