// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widget_app/widget_gallery.h"

#include "app/gallery.h"
#include "platform/memory_shared_store.h"
#include "services/widget_service.h"
#include "widget_app/desktop_widget.h"

#include <QDate>
#include <QGridLayout>
#include <QWidget>

namespace orvel {

namespace {

// Builds sample pages that show the task widget in a gallery, fed from memory instead of the
// user's store. Each page gets its own store, filled with the entries WidgetService makes from a
// fixed task list, and a view that reads it back through the normal path. addWidgetPages()
// registers lambdas, so a page is built when its lambda is called, not at registration.
Todo todo(std::int64_t id, const QString& title, int priority, std::optional<QString> group, int dueInDays)
{
    Todo t;
    t.id = id;
    t.title = title;
    t.priority = priority;
    // Grouped tasks share the id 7, which fits the fixtures because Work is their one group name.
    if (group)
        t.category = 7;
    t.categoryName = std::move(group);
    t.dueDate = QDate::currentDate().addDays(dueInDays);
    return t;
}

// A page: the widget at its usual size on a plain desktop-like backdrop.
QWidget* widgetPage(const QList<Todo>& todos, int opacity, const QString& theme, int page = 0)
{
    auto* backdrop = new QWidget;
    backdrop->setAutoFillBackground(true);
    QPalette palette = backdrop->palette();
    palette.setColor(QPalette::Window, QColor(0x4b, 0x5d, 0x7a));
    backdrop->setPalette(palette);
    auto* store = new MemorySharedStore(backdrop);
    // Filled before the view exists, because the view reads the store in its constructor.
    // showPage() has to follow that, as it wraps the index by the number of pages loaded.
    writeWidgetFeed(*store, todos);
    store->write(QStringLiteral("widget_opacity"), qint64(opacity));
    store->write(QStringLiteral("widget_theme"), theme);
    auto* view = new DesktopWidgetView(*store, backdrop);
    view->setFixedSize(view->sizeHint());
    view->showPage(page);
    auto* layout = new QGridLayout(backdrop);
    layout->addWidget(view, 0, 0, Qt::AlignCenter);
    return backdrop;
}

} // namespace

QList<Todo> widgetFixtureTodos()
{
    // Due days run from -1, overdue, to 6 and count from the current date, so the sample does not
    // age.
    QList<Todo> todos{
        todo(1, QStringLiteral("Write the quarterly report"), 3, QStringLiteral("Work"), -1),
        todo(2, QStringLiteral("Book the dentist"), 2, std::nullopt, 0),
        todo(3, QStringLiteral("Review the pull request"), 2, QStringLiteral("Work"), 1),
        todo(4, QStringLiteral("Water the plants"), 1, std::nullopt, 3),
        todo(5, QStringLiteral("Plan the team offsite"), 1, QStringLiteral("Work"), 6),
    };
    // Shared for viewing only: drawn, but its circle does nothing.
    todos[2].access = QStringLiteral("read");
    return todos;
}

void writeWidgetFeed(SharedStore& store, const QList<Todo>& todos)
{
    // Only writes: keys already in the store that entries() does not list stay as they are.
    for (const auto& [key, value] : WidgetService::entries(todos, WidgetSort::deadline, QDate::currentDate()))
        store.write(key, value);
}

void addWidgetPages(Gallery& gallery)
{
    gallery.addPage(QStringLiteral("widget-feed"), [](GalleryStage&) {
        return widgetPage(widgetFixtureTodos(), 100, QStringLiteral("light"));
    });
    gallery.addPage(QStringLiteral("widget-feed-dark"), [](GalleryStage&) {
        return widgetPage(widgetFixtureTodos(), 100, QStringLiteral("dark"), 1);
    });
    gallery.addPage(QStringLiteral("widget-ticked"), [](GalleryStage&) {
        // The tick starts the real wait of 5000 ms, after which the ticked look goes away. No
        // onToggle is set here, so nothing is sent.
        QWidget* page = widgetPage(widgetFixtureTodos(), 100, QStringLiteral("light"));
        // Book the dentist, just ticked: done, with its Undo on the card.
        page->findChild<DesktopWidgetView*>()->tick(2);
        return page;
    });
    gallery.addPage(QStringLiteral("widget-empty"), [](GalleryStage&) {
        return widgetPage({}, 100, QStringLiteral("light"));
    });
    gallery.addPage(QStringLiteral("widget-see-through"), [](GalleryStage&) {
        return widgetPage(widgetFixtureTodos(), 0, QStringLiteral("dark"));
    });
}

} // namespace orvel
