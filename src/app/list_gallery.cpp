// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "app/gallery.h"
#include "app/screen_galleries.h"
#include "platform/task_cache.h"
#include "screens/todo_list_screen.h"
#include "widgets/search_bar.h"
#include "ui/menu.h"
#include "widgets/todo_list_view.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>

#include <functional>

namespace orvel {

namespace {

// A fixed Thursday morning, so that lateness and "today" read the same on every run.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 15));

using Prepare = std::function<void(FixtureSession& session)>;
using Stage = std::function<void(TodoListScreen& screen, QMainWindow& window)>;

// The task list over a signed-in fixture session, prepared first and staged once shown.
GalleryBuilder listPage(Prepare prepare, Stage staged = {})
{
    return [prepare = std::move(prepare), staged = std::move(staged)](GalleryStage& stage) -> QWidget* {
        auto* session = new FixtureSession(nullptr, kNow);
        if (prepare)
            prepare(*session);
        session->signIn();
        auto* screen = new TodoListScreen(session->app());
        session->setParent(screen);
        screen->setPollClock(std::make_unique<ManualPollClock>());
        screen->setNow([] { return kNow; });
        if (staged) {
            QMainWindow* window = stage.window();
            stage.afterShown([screen, window, staged] {
                // The load the first frame starts has come back by now.
                for (int round = 0; round < 8; ++round)
                    QApplication::processEvents();
                staged(*screen, *window);
            });
        }
        return screen;
    };
}

// A pop-up menu is a window of its own, which the page's picture leaves out: its picture is
// laid over the page where it opened.
void pinMenu(QMenu* menu, QMainWindow& window)
{
    if (!menu)
        return;
    QApplication::processEvents();
    const QPixmap shot = menu->grab();
    const QPoint at = window.mapFromGlobal(menu->pos());
    menu->close();
    auto* picture = new QLabel(&window);
    picture->setPixmap(shot);
    picture->setGeometry(QRect(at, shot.size()));
    picture->show();
    picture->raise();
}

// The copy an earlier run kept, in a folder of its own that goes with the page.
class KeptCopy : public QObject {
public:
    using QObject::QObject;

    QTemporaryDir folder;
    TaskCache cache{folder.filePath(QStringLiteral("tasks.json"))};
};

// A start without the service: the demo account as it was loaded at 08:40, and a service that
// answers nothing but a proxy's error page.
void offlineStart(FixtureSession& session)
{
    FixtureSession earlier(nullptr, kNow);
    earlier.signIn();
    auto* kept = new KeptCopy(&session);
    kept->cache.setAccount(earlier.auth.user());
    kept->cache.save(earlier.todos.todos(), earlier.todos.categories(), earlier.todos.events(),
                     QDateTime(kNow.date(), QTime(8, 40)));
    session.auth.setCache(&kept->cache);
    session.todos.setCache(&kept->cache);
    for (const QString& path : {QStringLiteral("/todos/"), QStringLiteral("/categories/"),
                                QStringLiteral("/calendar-events/"), QStringLiteral("/invitations/")})
        session.http.answer("GET", path, QByteArrayLiteral("<html>502 Bad Gateway</html>"), 502);
}

std::optional<Todo> listedTask(const TodoListScreen& screen, std::int64_t id)
{
    for (const Todo& todo : screen.list()->todos()) {
        if (todo.id == id)
            return todo;
    }
    return std::nullopt;
}

} // namespace

void addListPages(Gallery& gallery)
{
    gallery.addPage(QStringLiteral("list-offline"), listPage(offlineStart));
    // Offline, a row's menu keeps its entries; those that would change the task are greyed.
    gallery.addPage(QStringLiteral("list-offline-menu"),
                    listPage(offlineStart, [](TodoListScreen& screen, QMainWindow& window) {
                        TodoListView* list = screen.list();
                        const QRect row = list->rowRect(102);
                        pinMenu(list->showContextMenu(102, list->viewport()->mapToGlobal(row.center())), window);
                    }));
    gallery.addPage(QStringLiteral("list-demo"), listPage({}));
    gallery.addPage(QStringLiteral("list-clear"),
                    listPage([](FixtureSession& session) { session.serveTasks(QByteArrayLiteral("[]")); }));
    gallery.addPage(QStringLiteral("list-failed"), listPage([](FixtureSession& session) {
                        session.http.answer("GET", QStringLiteral("/todos/"),
                                            QByteArrayLiteral(R"({"detail":"The service is down for maintenance."})"),
                                            503);
                    }));
    gallery.addPage(QStringLiteral("list-invitations"), listPage([](FixtureSession& session) {
                        session.serveTasks(QByteArrayLiteral("[]"));
                        session.serveInvitations(FixtureSession::demoInvitations());
                    }));
    gallery.addPage(QStringLiteral("list-invited-with-tasks"), listPage([](FixtureSession& session) {
                        session.serveInvitations(FixtureSession::demoInvitations());
                    }));
    // Riley's book club, shared with the user to view only.
    gallery.addPage(QStringLiteral("list-read-only"), listPage([](FixtureSession& session) {
                        session.signIn();
                        const QByteArray readOnly = R"([{"id":106,"title":"Read chapters 4 to 6","priority":1,)"
                                                    R"("priority_label":"Low","due_date":"2026-03-09","category":5,)"
                                                    R"("category_name":"Book club","category_color":"#f43f5e",)"
                                                    R"("access":"read","is_shared":true,"owner_name":"Riley Chen"}])";
                        session.serveTasks(readOnly);
                        QCoro::waitFor(session.todos.setCategoryFilter(5));
                    }));
    gallery.addPage(QStringLiteral("list-read-only-empty"), listPage([](FixtureSession& session) {
                        session.signIn();
                        session.serveTasks(QByteArrayLiteral("[]"));
                        QCoro::waitFor(session.todos.setCategoryFilter(5));
                    }));
    gallery.addPage(QStringLiteral("list-drawer"),
                    listPage({}, [](TodoListScreen& screen, QMainWindow&) { screen.openDrawer(); }));
    gallery.addPage(QStringLiteral("list-account-menu"), listPage({}, [](TodoListScreen& screen, QMainWindow& window) {
                        screen.openAccountMenu();
                        pinMenu(qobject_cast<QMenu*>(QApplication::activePopupWidget()), window);
                    }));
    gallery.addPage(QStringLiteral("list-context-menu"), listPage({}, [](TodoListScreen& screen, QMainWindow& window) {
                        TodoListView* list = screen.list();
                        const QRect row = list->rowRect(102);
                        pinMenu(list->showContextMenu(102, list->viewport()->mapToGlobal(row.center())), window);
                    }));
    gallery.addPage(QStringLiteral("list-detail"), listPage({}, [](TodoListScreen& screen, QMainWindow&) {
                        if (screen.isWide())
                            screen.selectTask(101);
                    }));
    // A row just deleted and a task just ticked off: the notices that offer to undo them.
    gallery.addPage(QStringLiteral("list-undo-delete"), listPage({}, [](TodoListScreen& screen, QMainWindow&) {
                        if (const std::optional<Todo> todo = listedTask(screen, 103))
                            Q_EMIT screen.list()->deleteRequested(*todo);
                    }));
    gallery.addPage(QStringLiteral("list-undo-done"), listPage({}, [](TodoListScreen& screen, QMainWindow&) {
                        if (const std::optional<Todo> todo = listedTask(screen, 101))
                            Q_EMIT screen.list()->toggleRequested(*todo);
                    }));
    gallery.addPage(QStringLiteral("list-search"), listPage({}, [](TodoListScreen& screen, QMainWindow&) {
                        screen.openSearch();
                        screen.searchBar()->setQuery(QStringLiteral("the"));
                    }));
    gallery.addPage(QStringLiteral("list-week"), listPage({}, [](TodoListScreen& screen, QMainWindow&) {
                        screen.setViewOverride(ViewChoice::week);
                    }));
}

} // namespace orvel
