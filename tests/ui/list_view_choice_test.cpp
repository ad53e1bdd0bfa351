// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/list_view_choice.h"

#include <QDate>

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;

namespace {

// Wednesday 4 March 2026, mid-morning.
const QDateTime kNow(QDate(2026, 3, 4), QTime(10, 30), Qt::LocalTime);

// Open tasks due on these March days, plus completed ones due on the days in done.
QList<Todo> dueOn(std::initializer_list<int> days, std::initializer_list<int> done = {})
{
    QList<Todo> todos;
    // The ids run on from the open tasks to the completed ones, so none repeats: dueOn({4}, {4,
    // 5}) gives 1 to the open task and 2 and 3 to the completed ones.
    std::int64_t id = 1;
    for (const int day : days) {
        Todo todo;
        todo.id = id++;
        todo.dueDate = QDate(2026, 3, day);
        todos.append(todo);
    }
    for (const int day : done) {
        Todo todo;
        todo.id = id++;
        todo.dueDate = QDate(2026, 3, day);
        todo.completed = true;
        todos.append(todo);
    }
    return todos;
}

// One row of the table below. The name is printed when the row fails, and weekStartsOn is a day
// number with 1 for Monday and 7 for Sunday.
struct Case {
    const char* name;
    QList<Todo> visible;
    int weekStartsOn;
    ListView expected;
};

} // namespace

// The rows hold each limit from both sides: four tasks due today give the day view, three do not;
// seven in the week give the week view, six do not. Today's tasks count towards the week too, so
// {4, 4, 4, 2, 3, 5, 8} makes 3 + 4 = 7. With four today and seven in the week, today wins.
TEST(ResolveView, AutomaticCountsTodayFirstThenTheWeek)
{
    // The week of 4 March runs Monday 2 to Sunday 8 when weeks start on Monday.
    const std::vector<Case> cases = {
        {"four today, nothing else", dueOn({4, 4, 4, 4}), 1, ListView::day},
        {"four today wins over seven this week", dueOn({4, 4, 4, 4, 2, 3, 5}), 1, ListView::day},
        {"three today and seven this week", dueOn({4, 4, 4, 2, 3, 5, 8}), 1, ListView::week},
        {"three today and six this week", dueOn({4, 4, 4, 2, 3, 5}), 1, ListView::list},
        {"the day after the week is outside it", dueOn({4, 4, 4, 2, 3, 5, 9}), 1, ListView::list},
        {"the day before the week is outside it", dueOn({4, 4, 4, 2, 3, 5, 1}), 1, ListView::list},
        {"a Sunday start takes 1 March in and 8 March out", dueOn({4, 4, 4, 1, 2, 3, 5}), 7, ListView::week},
        {"completed tasks are no deadlines", dueOn({4}, {4, 4, 4, 4, 5, 6}), 1, ListView::list},
        {"the completed filter leaves nothing to count", dueOn({}, {4, 4, 4, 4, 4, 4, 4}), 1, ListView::list},
        {"undated tasks are no deadlines", QList<Todo>(8, Todo{}), 1, ListView::list},
        {"no tasks", {}, 1, ListView::list},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveView(ViewChoice::automatic, c.visible, kNow, c.weekStartsOn), c.expected) << c.name;
}

TEST(ResolveView, AnExplicitChoiceIsTakenAsItIs)
{
    // Four of these are due on the 4th, so the automatic choice would be the day view. The empty
    // lists below would give the list view. Each explicit choice therefore differs from what
    // counting would choose.
    const QList<Todo> busyDay = dueOn({4, 4, 4, 4, 5, 6, 7});
    EXPECT_EQ(resolveView(ViewChoice::list, busyDay, kNow, 1), ListView::list);
    EXPECT_EQ(resolveView(ViewChoice::week, {}, kNow, 1), ListView::week);
    EXPECT_EQ(resolveView(ViewChoice::day, {}, kNow, 1), ListView::day);
}

TEST(ResolveView, KeysAreTheViewBarHints)
{
    EXPECT_EQ(keyOf(ListView::list), QStringLiteral("list"));
    EXPECT_EQ(keyOf(ListView::week), QStringLiteral("week"));
    EXPECT_EQ(keyOf(ListView::day), QStringLiteral("day"));
}
