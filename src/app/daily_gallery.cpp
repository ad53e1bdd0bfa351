// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The list screen in the moments between two loads: a row carried onto a group, the notice of a
// quick add, a session that has ended and a start without the service or a kept copy.
#include "app/fixture_session.h"
#include "app/gallery.h"
#include "app/screen_galleries.h"
#include "platform/task_cache.h"
#include "screens/todo_list_screen.h"
#include "widgets/group_tree.h"
#include "widgets/quick_add_field.h"
#include "widgets/side_panel.h"
#include "widgets/todo_list_view.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <functional>

namespace orvel {

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 15));

using Prepare = std::function<void(FixtureSession& session)>;
using Stage = std::function<void(FixtureSession& session, TodoListScreen& screen)>;

GalleryBuilder dailyPage(Prepare prepare, Stage staged)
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
            stage.afterShown([session, screen, staged] {
                for (int round = 0; round < 8; ++round)
                    QApplication::processEvents();
                staged(*session, *screen);
                for (int round = 0; round < 8; ++round)
                    QApplication::processEvents();
            });
        }
        return screen;
    };
}

// An empty local copy, so that the store can tell a start without the service.
class EmptyCopy : public QObject {
public:
    using QObject::QObject;

    QTemporaryDir folder;
    TaskCache cache{folder.filePath(QStringLiteral("tasks.json"))};
};

// Presses on the row and carries it most of the way onto the group's row; the press stays held.
void carryOnto(TodoListScreen& screen, std::int64_t taskId, std::int64_t groupId)
{
    QWidget* target = screen.isWide() ? screen.sidePanel()->tree()->rowFor(groupId) : nullptr;
    QWidget* viewport = screen.list()->viewport();
    const QRect row = screen.list()->rowRect(taskId);
    if (!target || row.isEmpty())
        return;
    const QPoint from = row.center();
    const QPoint to = viewport->mapFromGlobal(target->mapToGlobal(target->rect().center()));
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = from + (to - from) * step / 10;
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
}

} // namespace

void addDailyPages(Gallery& gallery)
{
    // "Plan the team offsite" (Work) carried over "Home" in the side panel.
    gallery.addPage(QStringLiteral("list-drop-on-group"),
                    dailyPage({}, [](FixtureSession&, TodoListScreen& screen) { carryOnto(screen, 104, 2); }));
    gallery.addPage(QStringLiteral("list-added"), dailyPage({}, [](FixtureSession& session, TodoListScreen& screen) {
                        for (const Todo& todo : session.todos.todos()) {
                            if (todo.id == 102)
                                Q_EMIT screen.quickAdd()->created(todo);
                        }
                    }));
    // The service refused to renew the session during a reload: the list stays, read-only.
    gallery.addPage(QStringLiteral("list-session-expired"),
                    dailyPage({}, [](FixtureSession& session, TodoListScreen& screen) {
                        const QByteArray refused = R"({"detail":"Token is invalid or expired"})";
                        for (const QString& path : {QStringLiteral("/todos/"), QStringLiteral("/categories/"),
                                                    QStringLiteral("/invitations/")})
                            session.http.answer("GET", path, refused, 401);
                        session.http.answer("POST", QStringLiteral("/auth/token/refresh/"), refused, 401);
                        static_cast<ManualPollClock*>(screen.pollClock())->tick();
                        for (int round = 0; round < 40 && session.todos.loading(); ++round)
                            QApplication::processEvents(QEventLoop::AllEvents, 20);
                    }));
    // A start with the service out of reach and nothing kept from before.
    gallery.addPage(QStringLiteral("list-offline-no-copy"), dailyPage(
                                                                [](FixtureSession& session) {
                                                                    auto* copy = new EmptyCopy(&session);
                                                                    session.auth.setCache(&copy->cache);
                                                                    session.todos.setCache(&copy->cache);
                                                                    for (const QString& path :
                                                                         {QStringLiteral("/todos/"),
                                                                          QStringLiteral("/categories/"),
                                                                          QStringLiteral("/calendar-events/"),
                                                                          QStringLiteral("/invitations/")})
                                                                        session.http.answer(
                                                                            "GET", path,
                                                                            QByteArrayLiteral("<html>502 Bad Gateway</html>"),
                                                                            502);
                                                                },
                                                                {}));
}

} // namespace orvel
