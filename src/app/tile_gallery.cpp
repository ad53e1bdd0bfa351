// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/screen_galleries.h"

#include "app/gallery.h"
#include "theme/text_label.h"
#include "ui/card.h"
#include "ui/menu.h"
#include "ui/scroll_column.h"
#include "ui/top_bar.h"
#include "widgets/todo_list_view.h"
#include "widgets/todo_tile.h"
#include "widgets/view_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace orvel {
namespace {

// Tasks dated around today, so that lateness reads the same whenever the gallery is drawn.
QList<Todo> demoTasks()
{
    // The day is read once, so every offset below counts from the same date even if midnight
    // passes while the list is being built.
    const QDate today = QDate::currentDate();
    const auto make = [](std::int64_t id, const char* title, int priority) {
        Todo todo;
        todo.id = id;
        todo.title = QString::fromUtf8(title);
        todo.priority = priority;
        todo.priorityLabel = priority == 3 ? QStringLiteral("High")
            : priority == 2                ? QStringLiteral("Medium")
                                           : QStringLiteral("Low");
        return todo;
    };
    QList<Todo> list;
    // The first seven tasks are matched by position with the captions in tilesPage, so adding or
    // moving one among them shifts the captions that follow. New samples belong after these seven.
    Todo late = make(1, "Renew the car insurance", 3);
    late.dueDate = today.addDays(-2);
    late.dueTime = QStringLiteral("09:30:00");
    late.categoryName = QStringLiteral("Admin");
    late.categoryColor = QStringLiteral("#f43f5e");
    list.append(late);

    // Due one day ahead. It combines a long title with notes, an estimate and a group, and
    // listWithMenuPage makes its id, 2, the current task.
    Todo today1 = make(2, "Draft the quarterly report for the board meeting on Thursday", 2);
    today1.dueDate = today.addDays(1);
    today1.dueTime = QStringLiteral("17:00:00");
    today1.estimatedMinutes = 150;
    today1.categoryName = QStringLiteral("Work");
    today1.categoryColor = QStringLiteral("#6366f1");
    today1.notes = QStringLiteral("Numbers from finance first");
    list.append(today1);

    Todo shared = make(3, "Book the holiday flat", 2);
    shared.dueDate = today.addDays(4);
    shared.access = QStringLiteral("write");
    shared.isShared = true;
    shared.ownerName = QStringLiteral("Maya Lindqvist");
    shared.categoryName = QStringLiteral("Family");
    shared.categoryColor = QStringLiteral("#f59e0b");
    list.append(shared);

    Todo readOnly = make(4, "Pick up the keys from the agent", 1);
    readOnly.dueDate = today.addDays(2);
    readOnly.access = QStringLiteral("read");
    readOnly.isShared = true;
    readOnly.ownerName = QStringLiteral("Jonas");
    list.append(readOnly);

    // Marked as shared but with no ownerName, which is the case that the caption "Shared, no
    // owner" shows.
    Todo linked = make(5, "Water the balcony plants", 1);
    linked.isShared = true;
    linked.estimatedMinutes = 15;
    list.append(linked);

    Todo done = make(6, "Send the signed lease back", 3);
    done.completed = true;
    done.dueDate = today.addDays(-1);
    done.categoryName = QStringLiteral("Admin");
    done.categoryColor = QStringLiteral("#f43f5e");
    list.append(done);

    Todo readDone = make(7, "Choose the paint colour", 2);
    readDone.completed = true;
    readDone.access = QStringLiteral("read");
    readDone.ownerName = QStringLiteral("Jonas");
    list.append(readDone);

    // Filler that makes the list long. The ids run from 100 to 111, clear of the samples above,
    // and the priorities repeat 1, 2, 3. Even steps get a due date, from 3 days ahead at i = 0 to
    // 13 days ahead at i = 10, and odd steps have none.
    for (int i = 0; i < 12; ++i) {
        Todo more = make(100 + i, "Weekly review", 1 + i % 3);
        more.title = QStringLiteral("Errand number %1").arg(i + 1);
        if (i % 2 == 0)
            more.dueDate = today.addDays(3 + i);
        list.append(more);
    }
    return list;
}

QWidget* heading(const QString& text)
{
    auto* label = new TextLabel(text, TextStyle::overline, PaletteRole::faint);
    label->setContentsMargins(0, 10, 0, 6);
    return label;
}

// Shows the first seven demo tasks, each as a tile under its caption. The page is returned without
// a parent, so the caller takes it over; the widgets inside become its children through the
// layouts.
QWidget* tilesPage(GalleryStage& stage)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(QStringLiteral("Task tiles"));
    bar->setSubtitle(QStringLiteral("late · done · shared · read-only"));
    column->addWidget(bar);
    auto* scroll = new ScrollColumn(stage.wide() ? 720 : 420);
    scroll->column()->setContentsMargins(16, 8, 16, 24);
    scroll->column()->setSpacing(8);
    const QList<Todo> tasks = demoTasks();
    const char* titles[] = {"Late", "Notes, estimate, group", "Shared with edit rights", "Read-only",
                            "Shared, no owner", "Done", "Done, read-only"};
    // The count must equal the number of captions and must not exceed the number of tasks. The
    // twelve filler tasks are left out here.
    for (int i = 0; i < 7; ++i) {
        scroll->column()->addWidget(heading(QString::fromUtf8(titles[i])));
        scroll->column()->addWidget(new TodoTile(tasks[i]));
    }
    // The stretch takes up the spare height, so the tiles stay together at the top of a tall page.
    scroll->column()->addStretch();
    column->addWidget(scroll, 1);
    return page;
}

// Stacks three view bars with fixed states, so that the automatic choice, an explicit choice and
// the wrapped form can be compared on one page.
QWidget* viewBarPage(GalleryStage& stage)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TopBar(QStringLiteral("View bar")));
    auto* scroll = new ScrollColumn(stage.wide() ? 900 : 420);
    scroll->column()->setContentsMargins(16, 8, 16, 24);
    scroll->column()->setSpacing(6);

    scroll->column()->addWidget(heading(QStringLiteral("Automatic, resolved to week")));
    auto* automatic = new ViewBar;
    automatic->setState(TodoFilter::all, ViewChoice::automatic, QStringLiteral("week"));
    scroll->column()->addWidget(automatic);

    scroll->column()->addWidget(heading(QStringLiteral("Today, week chosen: no hint")));
    auto* chosen = new ViewBar;
    chosen->setState(TodoFilter::today, ViewChoice::week, QStringLiteral("week"));
    scroll->column()->addWidget(chosen);

    scroll->column()->addWidget(heading(QStringLiteral("A narrow window wraps")));
    auto* narrow = new ViewBar;
    narrow->setState(TodoFilter::completed, ViewChoice::automatic, QStringLiteral("list"));
    // A scroll area does not pass heights for widths down, so the wrapped bar is sized here.
    narrow->setFixedSize(300, narrow->heightForWidth(300));
    // Without the alignment the layout would centre the 300 pixel wide bar in a wider column.
    scroll->column()->addWidget(narrow, 0, Qt::AlignLeft);
    scroll->column()->addStretch();
    column->addWidget(scroll, 1);
    return page;
}

// Puts the message in a tinted card and the card in a plain holder. The holder's side margins of
// 16 keep the card off the edges of whatever it is placed in. The result has no parent until the
// caller hands it on.
QWidget* banner(const QString& text)
{
    auto* card = new Card;
    card->setPadding(12);
    card->setBorderTint(PaletteRole::accent);
    auto* label = new TextLabel(text, TextStyle::label, PaletteRole::muted);
    label->setWordWrap(true);
    card->column()->addWidget(label);
    auto* holder = new QWidget;
    auto* row = new QVBoxLayout(holder);
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(card);
    return holder;
}

// Gives the caller the finished page together with its list, which it still needs to adjust. The
// list is a child of the page, so its pointer is good only as long as the page lives.
struct ListPage {
    QWidget* page;
    TodoListView* list;
};

// Builds what the two list pages share: a title bar, a view bar and a list filled with all the
// demo tasks. Each caller then puts the list into the state it wants to show.
ListPage listPage(GalleryStage& stage, const QString& title)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(title);
    // This is fixed text and is not counted from the tasks set below.
    bar->setSubtitle(QStringLiteral("14 open · 2 done"));
    column->addWidget(bar);
    auto* views = new ViewBar;
    views->setState(TodoFilter::all, ViewChoice::automatic, QStringLiteral("list"));
    auto* viewsHolder = new QWidget;
    auto* viewsRow = new QVBoxLayout(viewsHolder);
    viewsRow->setContentsMargins(16, 4, 16, 10);
    viewsRow->addWidget(views);
    column->addWidget(viewsHolder);
    auto* list = new TodoListView;
    list->setTodos(demoTasks());
    column->addWidget(list, 1);
    static_cast<void>(stage);
    return {page, list};
}

QWidget* listWithMenuPage(GalleryStage& stage)
{
    ListPage built = listPage(stage, QStringLiteral("My Todos"));
    built.list->setHeaderWidget(banner(QStringLiteral("Maya Lindqvist shared this group with you. "
                                                      "You can add and tick off tasks.")));
    built.list->setCurrentTaskId(2);
    // A plain copy of the pointer for the lambda, since built is gone by the time a delayed call
    // runs.
    TodoListView* list = built.list;
    // The rest waits until the page is shown, because it measures the row and the viewport, and
    // these have their real sizes only after layout.
    stage.afterShown([list] {
        // A menu is a window of its own: draw it into the page where it would open.
        const QRect row = list->rowRect(3);
        // A point one third along the row and halfway down it: for a row 300 wide and 60 high that
        // is 100 to the right and 30 below its corner. It is in viewport coordinates, hence the
        // mapping to global ones for the menu.
        const QPoint at = row.topLeft() + QPoint(row.width() / 3, row.height() / 2);
        Menu* menu = list->showContextMenu(3, list->viewport()->mapToGlobal(at));
        if (!menu)
            return;
        // Pending events are handled first, so that the menu can be laid out before it is drawn
        // into the pixmap.
        QApplication::processEvents();
        const QPixmap shot = menu->grab();
        menu->close();
        // The viewport is the parent, so it deletes the label along with itself.
        auto* picture = new QLabel(list->viewport());
        picture->setPixmap(shot);
        picture->resize(shot.size());
        // Keeps the right edge at least 8 pixels inside the viewport. With a viewport 400 wide and
        // a picture 220 wide, x is at most 172. Only x is limited this way.
        picture->move(std::min(at.x(), list->viewport()->width() - shot.width() - 8), at.y());
        // A child created after its parent is already visible stays hidden until it is shown
        // explicitly.
        picture->show();
    });
    return built.page;
}

QWidget* listMidSwipePage(GalleryStage& stage)
{
    ListPage built = listPage(stage, QStringLiteral("Family"));
    TodoListView* list = built.list;
    stage.afterShown([list] {
        // The offset is 30 percent of the viewport width, but no more than 150: a width of 400
        // gives -120 and a width of 1000 gives -150. The limit is written as 150.0 because
        // std::min needs both arguments to be of one type.
        list->setSwipeOffset(2, -std::min(list->viewport()->width() * 0.3, 150.0));
        list->setRefreshing(true);
    });
    return built.page;
}

} // namespace

// Registers the builder functions without calling them here, so no page is built until the gallery
// runs its builder.
void addTilePages(Gallery& gallery)
{
    gallery.addPage(QStringLiteral("tile-kinds"), tilesPage);
    gallery.addPage(QStringLiteral("tile-view-bar"), viewBarPage);
    gallery.addPage(QStringLiteral("tile-list-menu"), listWithMenuPage);
    gallery.addPage(QStringLiteral("tile-list-swipe"), listMidSwipePage);
}

} // namespace orvel
