// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/todo_tile.h"

#include "theme/tones.h"
#include "window_fixture.h"

#include <QSignalSpy>

namespace orvel {
namespace {

using Kind = TileMetaItem::Kind;

// Every tile text and lateness check is measured from this fixed moment, never from the system
// clock, so the results don't depend on when the tests run.
const QDateTime kNow(QDate(2026, 3, 6), QTime(10, 0));

// The smallest useful task: no due date, estimate, group, notes, owner or sharing, so it yields a
// single priority item. Each test sets just the fields it is about, and a field added here would
// shift the expected lists below.
Todo task(std::int64_t id = 1)
{
    Todo todo;
    todo.id = id;
    todo.title = QStringLiteral("Water the plants");
    todo.priority = 1;
    todo.priorityLabel = QStringLiteral("Low");
    return todo;
}

// Keeps order and duplicates, so comparing the result checks the sequence of the items and not
// only which ones are present.
QList<Kind> kindsOf(const QList<TileMetaItem>& items)
{
    QList<Kind> kinds;
    for (const TileMetaItem& item : items)
        kinds.append(item.kind);
    return kinds;
}

TEST(TileColours, PriorityPicksRoseAmberOrEmerald)
{
    // 0 and 7 lie outside the three named priorities and must still get a colour: whatever is
    // neither 3 nor 2 ends up emerald.
    const struct {
        int priority;
        QRgb colour;
    } cases[] = {{3, tone::rose}, {2, tone::amber}, {1, tone::emerald}, {0, tone::emerald}, {7, tone::emerald}};
    // QColor::fromRgba keeps the alpha byte, which the plain QColor(QRgb) constructor drops, so a
    // wrong alpha would fail here too.
    for (const auto& c : cases)
        EXPECT_EQ(priorityColour(c.priority), QColor::fromRgba(c.colour)) << c.priority;
}

TEST(TileColours, GroupColourReadsHexAndFallsBackToTeal)
{
    // The leading # is optional and an alpha pair is dropped: 80ff0000 comes out as opaque
    // FFFF0000. "red" is a name QColor itself understands, so its teal result shows that only hex
    // text counts.
    const struct {
        std::optional<QString> text;
        QRgb colour;
    } cases[] = {
        {QStringLiteral("#ff0000"), 0xFFFF0000},
        {QStringLiteral("3b82f6"), 0xFF3B82F6},
        {QStringLiteral("#80ff0000"), 0xFFFF0000}, // higher bits never make it translucent
        {std::nullopt, 0xFF14B8A6},
        {QStringLiteral("red"), 0xFF14B8A6},
        {QStringLiteral(""), 0xFF14B8A6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groupColour(c.text).rgba(), c.colour) << c.text.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(TileMeta, LateDueItemIsRoseStrongWithTheBusyIcon)
{
    // Due at 09:30 on the day before kNow, which is 10:00, so the task is 24 and a half hours
    // late. The stored time carries seconds, and the text must drop them.
    Todo todo = task();
    todo.dueDate = QDate(2026, 3, 5);
    todo.dueTime = QStringLiteral("09:30:00");
    const QList<TileMetaItem> items = tileMetaItems(todo, kNow);
    // Fatal on purpose: the checks below index items[1], which must exist and be the due item.
    ASSERT_EQ(kindsOf(items), (QList<Kind>{Kind::priority, Kind::due}));
    EXPECT_EQ(items[1].text, QStringLiteral("Mar 5 · 09:30 · late"));
    EXPECT_EQ(items[1].icon, QStringLiteral("event_busy"));
    EXPECT_EQ(items[1].colour, QColor::fromRgba(tone::rose));
    EXPECT_TRUE(items[1].strong);
    // The layout works out lateness for itself from the same task and moment, and it has to agree
    // with the meta item.
    EXPECT_TRUE(TileLayout(todo, 400, kNow).late());

    // Before the due moment, and once done, the same date is a plain muted item.
    for (const auto& [now, completed] : {std::pair{QDateTime(QDate(2026, 3, 5), QTime(9, 29)), false},
                                         std::pair{kNow, true}}) {
        // Each pass removes one of the two conditions for being late. The first is open but one
        // minute ahead of 09:30; the second is past the due time but completed.
        todo.completed = completed;
        const TileMetaItem due = tileMetaItems(todo, now)[1];
        EXPECT_EQ(due.text, QStringLiteral("Mar 5 · 09:30"));
        EXPECT_EQ(due.icon, QStringLiteral("event"));
        // An unset colour is what makes the item muted; it is not the same as an item that holds
        // some grey.
        EXPECT_FALSE(due.colour);
        EXPECT_FALSE(due.strong);
    }
}

TEST(TileMeta, ItemsFollowTheirConditionsInOrder)
{
    // Builds a fresh task() for each case and changes only that copy, so no field leaks from one
    // case into the next.
    const auto with = [](auto change) {
        Todo todo = task();
        change(todo);
        return todo;
    };
    // The kinds are listed in the exact order the tile shows them. Notes count by being non-empty,
    // so a single space is enough, while a group needs its name and a colour alone gives nothing.
    const struct Case {
        const char* name;
        Todo todo;
        QList<Kind> kinds;
    } cases[] = {
        {"bare", task(), {Kind::priority}},
        {"blank notes show the mark", with([](Todo& t) { t.notes = QStringLiteral(" "); }),
         {Kind::priority, Kind::notes}},
        {"empty notes show nothing", with([](Todo& t) { t.notes.clear(); }), {Kind::priority}},
        {"group colour without a name shows no group",
         with([](Todo& t) { t.categoryColor = QStringLiteral("#ff0000"); }), {Kind::priority}},
        {"owner beats shared",
         with([](Todo& t) {
             t.ownerName = QStringLiteral("Ana");
             t.isShared = true;
         }),
         {Kind::priority, Kind::owner}},
        {"shared without an owner", with([](Todo& t) { t.isShared = true; }), {Kind::priority, Kind::shared}},
        {"everything, the read-only eye last",
         with([](Todo& t) {
             t.dueDate = QDate(2026, 3, 9);
             t.estimatedMinutes = 90;
             t.categoryName = QStringLiteral("Home");
             t.notes = QStringLiteral("by the window");
             t.ownerName = QStringLiteral("Ana");
             t.access = QStringLiteral("read");
         }),
         {Kind::priority, Kind::due, Kind::estimate, Kind::group, Kind::notes, Kind::owner, Kind::readOnly}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kindsOf(tileMetaItems(c.todo, kNow)), c.kinds) << c.name;
}

TEST(TileMeta, ItemTextsAndColours)
{
    Todo todo = task();
    todo.priority = 3;
    todo.priorityLabel = QStringLiteral("High");
    todo.dueDate = QDate(2026, 3, 9);
    todo.estimatedMinutes = 90;
    todo.categoryName = QStringLiteral("Home");
    todo.categoryColor = QStringLiteral("not a colour");
    todo.isShared = true;
    const QList<TileMetaItem> items = tileMetaItems(todo, kNow);
    // Priority, due, estimate, group and shared. Stops here on a mismatch, because the indexes
    // below rely on these positions.
    ASSERT_EQ(items.size(), 5);
    // Compares the whole item: the priority has no icon and is not strong, even at the highest
    // level.
    EXPECT_EQ(items[0], (TileMetaItem{Kind::priority, {}, QStringLiteral("High"), QColor::fromRgba(tone::rose), false}));
    EXPECT_EQ(items[1].text, QStringLiteral("Mar 9")) << "no time, no lateness";
    // 90 minutes is split into one hour and the remaining 30 minutes.
    EXPECT_EQ(items[2].text, QStringLiteral("1h 30m"));
    EXPECT_EQ(items[2].icon, QStringLiteral("hourglass_empty"));
    EXPECT_EQ(items[3].text, QStringLiteral("Home"));
    // An unreadable group colour does not hide the group; the name stays and takes the teal
    // fallback.
    EXPECT_EQ(items[3].colour, QColor::fromRgba(0xFF14B8A6));
    EXPECT_EQ(items[4].text, QStringLiteral("Shared"));
    EXPECT_EQ(items[4].icon, QStringLiteral("link"));
}

TEST(TileTickBox, LookFollowsDoneAndReadOnly)
{
    // The two inputs act separately. Read-only replaces teal or emerald with the faint palette
    // role, and completion fills in the optional second colour and sets the flag.
    const struct {
        bool completed;
        bool readOnly;
        TickBoxLook look;
    } cases[] = {
        {false, false, {QColor::fromRgba(tone::teal), std::nullopt, false}},
        {false, true, {PaletteRole::faint, std::nullopt, false}},
        {true, false, {QColor::fromRgba(tone::emerald), QColor::fromRgba(tone::emerald), true}},
        {true, true, {PaletteRole::faint, PaletteRole::faint, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tickBoxLook(c.completed, c.readOnly), c.look) << c.completed << c.readOnly;
}

TEST(TileLayoutTest, MetaLineWrapsWhenNarrowAndTheMeasureAgrees)
{
    // Enough items, with long group and owner names, to fit on fewer lines at 900 than at 240.
    Todo todo = task();
    todo.dueDate = QDate(2026, 3, 9);
    todo.dueTime = QStringLiteral("18:00");
    todo.estimatedMinutes = 45;
    todo.categoryName = QStringLiteral("A group with a long name");
    todo.ownerName = QStringLiteral("Somebody Else");
    const TileLayout wide(todo, 900, kNow);
    const TileLayout narrow(todo, 240, kNow);
    EXPECT_GT(narrow.height(), wide.height());
    // The measure is built once and asked for any width, while a layout is tied to the width it
    // was built with. Both must give the same height, or room reserved from one would not fit what
    // the other lays out.
    const TileMeasure measure(todo, kNow);
    EXPECT_EQ(measure.heightAt(900), wide.height());
    EXPECT_EQ(measure.heightAt(240), narrow.height());
}

TEST(TileAccessibility, ReadsTitleDuePriorityAndState)
{
    Todo todo = task();
    todo.dueDate = QDate(2026, 3, 5);
    todo.dueTime = QStringLiteral("09:30");
    EXPECT_EQ(tileAccessibleText(todo, kNow),
              QStringLiteral("Water the plants, due Mar 5 · 09:30 · late, Low priority, not done"));
    // Completing the task changes two parts of the text: the state becomes "done", and "late"
    // disappears from the due part although the date is still past.
    todo.completed = true;
    todo.access = QStringLiteral("read");
    EXPECT_EQ(tileAccessibleText(todo, kNow),
              QStringLiteral("Water the plants, due Mar 5 · 09:30, Low priority, done, view only"));
}

using TodoTileTest = test::WindowTest;

TEST_F(TodoTileTest, TickBoxTogglesAndTheBodyOpens)
{
    Todo readOnly = task();
    readOnly.access = QStringLiteral("read");
    auto* tile = new TodoTile(readOnly);
    column->addWidget(tile);
    column->addStretch();
    // Lets the layout run, so that the tile has its real size before tickBoxRect() and the centre
    // point are used for clicks.
    QApplication::processEvents();
    QSignalSpy toggled(tile, &TodoTile::toggleRequested);
    QSignalSpy opened(tile, &TodoTile::openRequested);

    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->tickBoxRect().center());
    EXPECT_EQ(toggled.count(), 1) << "read-only tasks still report the tick; the screen decides";
    EXPECT_EQ(opened.count(), 0);

    // The centre of the tile lies outside the tick box, so only the open signal may fire.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, tile->height() / 2));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(toggled.count(), 1);

    // From the keyboard, Space stands for the tick box and Return for the body, and each raises
    // its own count from 1 to 2.
    tile->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tile, Qt::Key_Space);
    QTest::keyClick(tile, Qt::Key_Return);
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_EQ(opened.count(), 2);
    EXPECT_TRUE(tile->accessibleName().startsWith(QStringLiteral("Water the plants")));
}

TEST_F(TodoTileTest, LateTaskHasARoseBorder)
{
    // A due date without a time is late only once the day is over: late at kNow on the following
    // day, but not yet at noon on the due day itself.
    Todo todo = task();
    todo.dueDate = QDate(2026, 3, 5);
    auto* tile = new TodoTile(todo);
    tile->setNow(kNow);
    column->addWidget(tile);
    column->addStretch();
    QApplication::processEvents();
    const QImage shot = tile->grab().toImage();
    // Samples the middle of the top edge, away from the corners. The position comes from the
    // image's own width, so it also holds when the screen is scaled.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 0), QColor::fromRgba(tone::rose));
    // Moving the clock on a live tile has to update its lateness; the next grab() renders it again
    // without a new tile.
    tile->setNow(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    const QImage before = tile->grab().toImage();
    EXPECT_NE(before.pixelColor(before.width() / 2, 0), QColor::fromRgba(tone::rose));
}

} // namespace
} // namespace orvel
