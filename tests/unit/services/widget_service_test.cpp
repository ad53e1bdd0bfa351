// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_shared_store.h"
#include "services/settings_service.h"
#include "services/widget_service.h"
#include "support/await_task.h"
#include "support/lists.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace orvel;

namespace {

// Follows a task list on its way to the home screen widget. The list is sorted by the chosen
// setting, split into pages of a few tasks and flattened into a fixed set of keys, which
// WidgetService writes to the shared store before it asks for a redraw. The first tests call the
// static steps of that path one at a time; the last ones run update and refresh against an
// in-memory store. A fixed day stands in for today throughout, so results such as "Tomorrow" do
// not depend on the clock.
const QDate kToday(2025, 3, 4);

// The tests fill this by position, so the field order matters: {5, 3, 9, kToday, "09:30"} is id 5,
// priority 3, group 9, due today at half past nine.
struct TaskSpec {
    std::int64_t id;
    int priority = 2;
    std::optional<std::int64_t> group = std::nullopt;
    std::optional<QDate> due = std::nullopt;
    std::optional<QString> time = std::nullopt;
};

// Title and group name are derived from the ids, T5 for task 5 and G9 for group 9, so an expected
// text shows which task or group it came from. Without a group the category name is left alone.
Todo task(const TaskSpec& spec)
{
    Todo todo;
    todo.id = spec.id;
    todo.title = QStringLiteral("T%1").arg(spec.id);
    todo.priority = spec.priority;
    todo.category = spec.group;
    if (spec.group) {
        todo.categoryName = QStringLiteral("G%1").arg(*spec.group);
    }
    todo.dueDate = spec.due;
    todo.dueTime = spec.time;
    return todo;
}

using test::ids;

QStringList names(const QList<WidgetService::_Page>& pages)
{
    QStringList out;
    for (const auto& page : pages) {
        out.append(page.name);
    }
    return out;
}

// Inserting a key twice would silently keep the later value, so repeated keys have to be looked
// for in the list itself and not in this map.
QHash<QString, StoreValue> asMap(const QList<std::pair<QString, StoreValue>>& entries)
{
    QHash<QString, StoreValue> map;
    for (const auto& [key, value] : entries) {
        map.insert(key, value);
    }
    return map;
}

} // namespace

TEST(WidgetEntries, NoOpenTasksWritesOneEmptyAllPageAndBlankSlots)
{
    Todo done = task({1});
    done.completed = true;
    const auto entries = WidgetService::entries({done}, WidgetSort::urgency, kToday);

    // The count is fixed: two totals, then 8 pages with a name, a count and 4 slots of 4 values
    // each, so 2 + 8 * (2 + 4 * 4) = 146.
    ASSERT_EQ(entries.size(), 146);
    QSet<QString> distinct;
    for (const auto& entry : entries) {
        distinct.insert(entry.first);
    }
    EXPECT_EQ(distinct.size(), 146);
    // Key order is part of what is checked. A page's name and count come before its slots, and a
    // slot takes four entries in a row, here 4 to 7, from title to priority.
    EXPECT_EQ(entries[0].first, QStringLiteral("open_count"));
    EXPECT_EQ(entries[1].first, QStringLiteral("group_count"));
    EXPECT_EQ(entries[2].first, QStringLiteral("group_0_name"));
    EXPECT_EQ(entries[3].first, QStringLiteral("group_0_count"));
    EXPECT_EQ(entries[4].first, QStringLiteral("group_0_item_0_title"));
    EXPECT_EQ(entries[7].first, QStringLiteral("group_0_item_0_priority"));
    EXPECT_EQ(entries[145].first, QStringLiteral("group_7_item_3_priority"));

    const auto map = asMap(entries);
    EXPECT_EQ(map[QStringLiteral("open_count")], StoreValue(qint64(0)));
    EXPECT_EQ(map[QStringLiteral("group_count")], StoreValue(qint64(1)));
    EXPECT_EQ(map[QStringLiteral("group_0_name")], StoreValue(QStringLiteral("All")));
    // Unused pages and slots are written too, with blank text, id -1 and priority 0. Because the
    // keys stay the same, this overwrites whatever a longer list left there earlier.
    for (int i = 0; i < 8; ++i) {
        if (i > 0) {
            EXPECT_EQ(map[QStringLiteral("group_%1_name").arg(i)], StoreValue(QString()));
        }
        EXPECT_EQ(map[QStringLiteral("group_%1_count").arg(i)], StoreValue(qint64(0)));
        for (int j = 0; j < 4; ++j) {
            const QString item = QStringLiteral("group_%1_item_%2_").arg(i).arg(j);
            EXPECT_EQ(map[item + QStringLiteral("title")], StoreValue(QString()));
            EXPECT_EQ(map[item + QStringLiteral("sub")], StoreValue(QString()));
            EXPECT_EQ(map[item + QStringLiteral("id")], StoreValue(qint64(-1)));
            EXPECT_EQ(map[item + QStringLiteral("priority")], StoreValue(qint64(0)));
        }
    }
}

TEST(WidgetEntries, FillsSlotsWithTitleSubtitleIdAndPriorityAndHidesReadOnlyIds)
{
    Todo mine = task({5, 3, 9, kToday, QStringLiteral("09:30")});
    Todo viewOnly = task({6, 1, 9});
    viewOnly.access = QStringLiteral("read");
    Todo writable = task({7, 1});
    writable.access = QStringLiteral("write");

    // With no sorting the slots follow the given order, so slot numbers below match positions in
    // this list.
    const auto map = asMap(WidgetService::entries({mine, viewOnly, writable}, WidgetSort::none, kToday));

    EXPECT_EQ(map[QStringLiteral("open_count")], StoreValue(qint64(3)));
    EXPECT_EQ(map[QStringLiteral("group_count")], StoreValue(qint64(3)));
    EXPECT_EQ(map[QStringLiteral("group_0_count")], StoreValue(qint64(3)));
    EXPECT_EQ(map[QStringLiteral("group_0_item_0_title")], StoreValue(QStringLiteral("T5")));
    EXPECT_EQ(map[QStringLiteral("group_0_item_0_sub")], StoreValue(QStringLiteral("Today · 09:30")));
    EXPECT_EQ(map[QStringLiteral("group_0_item_0_id")], StoreValue(qint64(5)));
    EXPECT_EQ(map[QStringLiteral("group_0_item_0_priority")], StoreValue(qint64(3)));
    // Task 6 may only be read, so its slot carries -1, the same id as an empty slot. It still
    // counts as open and still takes its place between 5 and 7. Task 5, with no access set, and
    // task 7, with "write", keep their ids.
    EXPECT_EQ(map[QStringLiteral("group_0_item_1_id")], StoreValue(qint64(-1)));
    EXPECT_EQ(map[QStringLiteral("group_0_item_2_id")], StoreValue(qint64(7)));
    EXPECT_EQ(map[QStringLiteral("group_1_name")], StoreValue(QStringLiteral("G9")));
    EXPECT_EQ(map[QStringLiteral("group_2_name")], StoreValue(QStringLiteral("Ungrouped")));
    EXPECT_EQ(map[QStringLiteral("group_2_item_0_title")], StoreValue(QStringLiteral("T7")));
}

TEST(WidgetPages, AllThenGroupsInOrderOfFirstTaskThenUngroupedWhenRoomIsLeft)
{
    struct Case {
        const char* name;
        QList<Todo> sorted;
        QStringList pages;
    };
    // Task g belongs to group 10 - g, so the groups first appear as 9, 8, 7 and so on down to 1.
    QList<Todo> nineGroups{task({100})};
    for (int g = 1; g <= 9; ++g) {
        nineGroups.append(task({g, 2, 10 - g}));
    }
    // Six groups with All and Ungrouped make exactly eight pages, the largest case in which
    // Ungrouped still fits.
    QList<Todo> sixGroups{task({100}), task({101})};
    for (int g = 1; g <= 6; ++g) {
        sixGroups.append(task({g, 2, g}));
    }
    const Case cases[] = {
        {"empty", {}, {QStringLiteral("All")}},
        {"only ungrouped", {task({1}), task({2})}, {QStringLiteral("All"), QStringLiteral("Ungrouped")}},
        {"groups by first task", {task({1, 2, 4}), task({2}), task({3, 2, 2}), task({4, 2, 4})},
         {QStringLiteral("All"), QStringLiteral("G4"), QStringLiteral("G2"), QStringLiteral("Ungrouped")}},
        {"nine groups leave no room",
         nineGroups,
         {QStringLiteral("All"), QStringLiteral("G9"), QStringLiteral("G8"), QStringLiteral("G7"),
          QStringLiteral("G6"), QStringLiteral("G5"), QStringLiteral("G4"), QStringLiteral("G3")}},
        {"six groups and ungrouped",
         sixGroups,
         {QStringLiteral("All"), QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"),
          QStringLiteral("G4"), QStringLiteral("G5"), QStringLiteral("G6"), QStringLiteral("Ungrouped")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(WidgetService::_pages(c.sorted)), c.pages);
    }
}

TEST(WidgetPages, EachPageKeepsTheFirstFourOfItsTasks)
{
    QList<Todo> sorted;
    for (int id = 1; id <= 6; ++id) {
        sorted.append(task({id, 2, 3}));
    }
    Todo nameless = task({7, 2, 8});
    // A group id without a name still gets its own page, under the plain name "Group".
    nameless.categoryName.reset();
    sorted.append(nameless);

    const auto pages = WidgetService::_pages(sorted);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(ids(pages[0].todos), (QList<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(ids(pages[1].todos), (QList<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(pages[2].name, QStringLiteral("Group"));
    // Task 7 is beyond the four that fit on All but still shows up here, so groups are gathered
    // from the whole list and not from the shortened first page.
    EXPECT_EQ(ids(pages[2].todos), (QList<std::int64_t>{7}));
}

TEST(WidgetSortOrder, OrdersByTheSetting)
{
    const Todo highUndated = task({1, 3});
    const Todo mediumToday = task({2, 2, std::nullopt, kToday});
    const Todo mediumTodayAtNine = task({3, 2, std::nullopt, kToday, QStringLiteral("09:00")});
    const Todo lowTomorrow = task({4, 1, std::nullopt, kToday.addDays(1)});
    const Todo lowUndated = task({5, 1});
    // The listed order differs from both sorted orders, so a sort that did nothing would be
    // noticed.
    const QList<Todo> listed{lowUndated, highUndated, lowTomorrow, mediumToday, mediumTodayAtNine};

    struct Case {
        WidgetSort sort;
        QList<std::int64_t> order;
    };
    const Case cases[] = {
        // Midnight of a dated day comes before nine o'clock of it.
        {WidgetSort::urgency, {1, 2, 3, 4, 5}},
        {WidgetSort::deadline, {2, 3, 4, 1, 5}},
        {WidgetSort::none, {5, 1, 4, 2, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids(WidgetService::_sort(listed, c.sort)), c.order) << keyOf(c.sort).toStdString();
    }
}

TEST(WidgetSubtitle, DayPartThenTimeOrGroupOrNoDueDate)
{
    struct Case {
        TaskSpec spec;
        const char* subtitle;
    };
    // A due date decides the text before the group does: task 4 has group 7 but reads "Tomorrow",
    // while task 6 has no date and shows "G7". Seconds are cut from the time, and five days after
    // March 4 gives "Mar 9".
    const Case cases[] = {
        {{1, 2, std::nullopt, kToday.addDays(-1)}, "Overdue"},
        {{2, 2, std::nullopt, kToday.addDays(-30), QStringLiteral("08:00:00")}, "Overdue · 08:00"},
        {{3, 2, std::nullopt, kToday, QStringLiteral("09:30")}, "Today · 09:30"},
        {{4, 2, 7, kToday.addDays(1)}, "Tomorrow"},
        {{5, 2, std::nullopt, kToday.addDays(5)}, "Mar 9"},
        {{6, 2, 7}, "G7"},
        {{7}, "No due date"},
    };
    for (const auto& c : cases) {
        // The expected texts hold a middle dot outside ASCII, so they are decoded as UTF-8.
        EXPECT_EQ(WidgetService::_subtitle(task(c.spec), kToday), QString::fromUtf8(c.subtitle)) << c.spec.id;
    }
}

TEST(WidgetService, UpdateWritesEveryKeyInOrderWithTheStoredSortAndRequestsARedraw)
{
    MemorySharedStore store;
    store.write(QStringLiteral("widget_sort"), QStringLiteral("deadline"));
    // Forgets the write of the setting above, so that writtenKeys lists just what update writes.
    store.clearLog();
    SettingsService settings(store);
    WidgetService widget(store, settings, [] { return kToday; });
    // The two sorts disagree on this pair: by deadline task 2, due today, comes first; by urgency
    // task 1 with its higher priority does. The id in the first slot therefore tells which sort
    // was used.
    const QList<Todo> todos{task({1, 3}), task({2, 1, std::nullopt, kToday})};

    test::awaitTask(widget.update(todos));

    QStringList expectedKeys;
    for (const auto& entry : WidgetService::entries(todos, WidgetSort::deadline, kToday)) {
        expectedKeys.append(entry.first);
    }
    EXPECT_EQ(store.writtenKeys(), expectedKeys);
    EXPECT_EQ(store.readInteger(QStringLiteral("group_0_item_0_id")), qint64(2));
    EXPECT_EQ(store.redrawCount(), 1);
    EXPECT_EQ(widget.lastList(), todos);

    // A refresh sorts the last list again by the setting as it is now.
    store.write(QStringLiteral("widget_sort"), QStringLiteral("urgency"));
    // No list is passed in: refresh works from the one update kept, and reads the sort setting
    // afresh.
    test::awaitTask(widget.refresh());
    EXPECT_EQ(store.readInteger(QStringLiteral("group_0_item_0_id")), qint64(1));
    EXPECT_EQ(store.redrawCount(), 2);
}

TEST(WidgetService, RefreshBeforeAnyUpdateWritesAnEmptyWidget)
{
    MemorySharedStore store;
    SettingsService settings(store);
    WidgetService widget(store, settings, [] { return kToday; });
    test::awaitTask(widget.refresh());
    EXPECT_EQ(store.readInteger(QStringLiteral("open_count")), qint64(0));
    EXPECT_EQ(store.readText(QStringLiteral("group_0_name")), QStringLiteral("All"));
    // With no list kept yet, the full set of keys is still written, and nothing else is in the
    // store.
    EXPECT_EQ(store.values().size(), 146);
}

TEST(WidgetService, FailedWriteLogsAndKeepsEarlierKeys)
{
    MemorySharedStore store;
    SettingsService settings(store);
    WidgetService widget(store, settings, [] { return kToday; });
    // Ten writes go through and the eleventh fails, partway through the 146 keys.
    store.failWritesAfter(10, QStringLiteral("disk full"));
    test::LogCapture log;

    test::awaitTask(widget.update({task({1})}));

    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Widget update skipped: disk full")});
    // Nothing is rolled back. The total is the first key, so it already has its new value of 1,
    // while the redraw that would follow the last write is not requested.
    EXPECT_EQ(store.writtenKeys().size(), 10);
    EXPECT_EQ(store.readInteger(QStringLiteral("open_count")), qint64(1));
    EXPECT_EQ(store.redrawCount(), 0);
}
