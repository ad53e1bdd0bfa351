// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/screen_galleries.h"

#include "app/fixture_session.h"
#include "app/gallery.h"
#include "models/schedule/week_plan.h"
#include "screens/immersive_screen.h"
#include "widgets/week_grid.h"
#include "widgets/week_view.h"
#include "widgets/wide_planner.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Wednesday 10:40 of the current week: a running block, late ones before it, plans after.
QDateTime plannerNow()
{
    // Only the week comes from the real date. The fixed 10:40 keeps the same blocks late, running
    // or ahead on whatever day the gallery is made.
    const QDateTime monday = weekStartFor(QDateTime::currentDateTime(), 1);
    return QDateTime(monday.date().addDays(2), QTime(10, 40));
}

// Other code here relies on these ids: carryChip() looks for 212, and the search page lists its
// matches by id. Renumbering a task means changing those places too.
QByteArray plannerTasks(const QDateTime& now)
{
    const QDate monday = weekStartFor(now, 1).date();
    // Offset 0 is Monday, so %1 to %6 stand for Monday to Saturday.
    const auto day = [&](int offset) { return monday.addDays(offset).toString(Qt::ISODate); };
    // Blocks end at their due time. On Wednesday 206, due 11:00 with 60 minutes, began at 10:00
    // and is running at 10:40. On Tuesday 203 (10:00 to 11:00), 204 (10:30 to 11:15) and 205
    // (10:15 to 10:45) all overlap between 10:30 and 10:45. Tasks 211 to 214 and 216 have a date
    // but no time and so go to the all-day row; 217 and 218 have neither. Task 207 has a due time
    // but no estimate.
    const QString text = QStringLiteral(R"([
{"id":201,"title":"Send the quarterly report","priority":3,"priority_label":"High","due_date":"%1","due_time":"10:30:00",
 "estimated_minutes":90,"category":1,"category_name":"Work","category_color":"#0ea5e9","access":"owner"},
{"id":202,"title":"Call the bank about the card","priority":2,"priority_label":"Medium","due_date":"%1","due_time":"14:30:00",
 "estimated_minutes":30,"category":2,"category_name":"Home","category_color":"#10b981","access":"owner","completed":true},
{"id":203,"title":"Design review","priority":2,"priority_label":"Medium","due_date":"%2","due_time":"11:00:00",
 "estimated_minutes":60,"category":3,"category_name":"Launch","category_color":"#a855f7","access":"owner"},
{"id":204,"title":"Interview: backend engineer","priority":2,"priority_label":"Medium","due_date":"%2","due_time":"11:15:00",
 "estimated_minutes":45,"category":1,"category_name":"Work","category_color":"#0ea5e9","access":"owner"},
{"id":205,"title":"Coffee with Sam","priority":1,"priority_label":"Low","due_date":"%2","due_time":"10:45:00",
 "estimated_minutes":30,"category":4,"category_name":"Family","category_color":"#f59e0b","access":"write","is_shared":true},
{"id":206,"title":"Write the launch post","priority":3,"priority_label":"High","due_date":"%3","due_time":"11:00:00",
 "estimated_minutes":60,"category":3,"category_name":"Launch","category_color":"#a855f7","access":"owner"},
{"id":207,"title":"Reply to Riley","priority":2,"priority_label":"Medium","due_date":"%3","due_time":"11:30:00",
 "category":5,"category_name":"Book club","category_color":"#f43f5e","access":"owner"},
{"id":208,"title":"Review the launch checklist","priority":2,"priority_label":"Medium","due_date":"%3","due_time":"15:30:00",
 "estimated_minutes":45,"category":3,"category_name":"Launch","category_color":"#a855f7","access":"owner"},
{"id":209,"title":"Plan the team offsite","priority":2,"priority_label":"Medium","due_date":"%4","due_time":"12:00:00",
 "estimated_minutes":120,"category":1,"category_name":"Work","category_color":"#0ea5e9","access":"owner"},
{"id":210,"title":"Pick up the birthday cake","priority":2,"priority_label":"Medium","due_date":"%4","due_time":"17:00:00",
 "category":4,"category_name":"Family","category_color":"#f59e0b","access":"write","is_shared":true,"owner_name":"Sam Lee"},
{"id":211,"title":"Read chapters 4 to 6","priority":1,"priority_label":"Low","due_date":"%5","category":5,
 "category_name":"Book club","category_color":"#f43f5e","access":"read","is_shared":true,"owner_name":"Riley Chen"},
{"id":212,"title":"Book the dentist","priority":1,"priority_label":"Low","due_date":"%5","category":2,
 "category_name":"Home","category_color":"#10b981","access":"owner"},
{"id":213,"title":"Water the plants","priority":1,"priority_label":"Low","due_date":"%5","category":2,
 "category_name":"Home","category_color":"#10b981","access":"owner"},
{"id":214,"title":"Pay the rent","priority":3,"priority_label":"High","due_date":"%3","category":2,
 "category_name":"Home","category_color":"#10b981","access":"owner"},
{"id":215,"title":"Long run by the river","priority":1,"priority_label":"Low","due_date":"%6","due_time":"10:30:00",
 "estimated_minutes":90,"category":2,"category_name":"Home","category_color":"#10b981","access":"owner"},
{"id":216,"title":"Renew the passport","priority":3,"priority_label":"High","due_date":"%2","category":2,
 "category_name":"Home","category_color":"#10b981","access":"owner"},
{"id":217,"title":"Sketch ideas for the garden","priority":1,"priority_label":"Low","access":"owner"},
{"id":218,"title":"Learn three ukulele chords","priority":1,"priority_label":"Low","category":4,
 "category_name":"Family","category_color":"#f59e0b","access":"owner"}
])")
                             .arg(day(0), day(1), day(2), day(3), day(4), day(5));
    return text.toUtf8();
}

QByteArray plannerEvents(const QDateTime& now)
{
    const QDate monday = weekStartFor(now, 1).date();
    // Built in local time and converted to UTC only when written out. Adding 15 * 60 seconds ends
    // the stand-up at 09:45, before the running block starts at 10:00.
    const QDateTime standUp(monday.addDays(2), QTime(9, 30));
    const QString text = QStringLiteral(R"({"events":[
{"id":1,"summary":"Stand-up","starts_at":"%1","ends_at":"%2","all_day":false,"colour":"#64748b"},
{"id":2,"summary":"Dentist","starts_at":"%3","ends_at":"%4","all_day":false,"colour":"#8b5cf6"}
]})")
                             .arg(standUp.toUTC().toString(Qt::ISODate), standUp.addSecs(15 * 60).toUTC().toString(Qt::ISODate),
                                  QDateTime(monday.addDays(3), QTime(15, 0)).toUTC().toString(Qt::ISODate),
                                  QDateTime(monday.addDays(3), QTime(16, 0)).toUTC().toString(Qt::ISODate));
    return text.toUtf8();
}

// The flag goes in as a bare true or false, without quotes, so that the JSON holds a boolean and
// not a string.
QByteArray plannerUser(bool showWeekend)
{
    return QStringLiteral(R"({"id":1,"email":"alex@example.com","username":"alex","name":"Alex Morgan",)"
                          R"("week_starts_on":0,"show_weekend":%1})")
        .arg(showWeekend ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

// A page over a signed-in fixture session with the planner's week of tasks.
template<typename Make>
QWidget* plannerPage(bool showWeekend, Make make)
{
    // The page is returned without a parent, so the caller has to take it over.
    auto* page = new QWidget;
    const QDateTime now = plannerNow();
    auto* session = new FixtureSession(page, now);
    // User, tasks and events are all in place before signIn(), so nothing loaded on signing in
    // finds an empty answer.
    session->serveUser(plannerUser(showWeekend));
    session->serveTasks(plannerTasks(now));
    session->serveEvents(plannerEvents(now));
    session->signIn();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 12);
    // make runs last, on a session already signed in, and the layout gives its widget to the page.
    // The clock holds a copy of now, so it stays valid after this function returns and reports the
    // same moment at every call.
    layout->addWidget(make(*session, [now] { return now; }));
    return page;
}

// Delivers one mouse event directly, without the event queue: it has been handled when this
// returns, so the steps of a gesture keep their order and the event can live on the stack. pos is
// in the target's own coordinates; buttons is what is held down during the event, which is none
// for a release.
void send(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Carries the chip of "Book the dentist" over Tuesday afternoon, and holds it there.
void carryChip(WeekGrid* grid)
{
    const WeekPlan& plan = grid->plan();
    // Searches every shown day by task id instead of assuming a column and position, as the order
    // of chips within a day is up to the plan.
    for (int d = 0; d < plan.days.size(); ++d) {
        for (int i = 0; i < plan.days[d].allDay.size(); ++i) {
            if (!plan.days[d].allDay[i].todo || plan.days[d].allDay[i].todo->id != 212)
                continue;
            // The chip's rectangle is used in the all-day row's coordinates, since the press is
            // sent to that row.
            const QPoint from = grid->chipRect(d, i).center().toPoint();
            send(grid->allDayRow(), QEvent::MouseButtonPress, from, Qt::LeftButton);
            // The height of 14:00 within the visible body. With an hour 50 pixels high and a
            // scroll position of 400, 400 / 50 * 60 gives 480 minutes scrolled away; 840 - 480
            // leaves 360 minutes, which is 300 pixels down.
            const double y = (14 * 60 - grid->scrollPosition() / grid->hourHeight() * 60) / 60 * grid->hourHeight();
            // Column 1 is Tuesday, counted from Monday at 0; half a column width further is its
            // middle.
            const QPoint overBody(static_cast<int>(grid->columnLeft(1) + grid->columnWidth() / 2), static_cast<int>(y));
            // The row took the press, and during a drag the moves keep going to the pressed
            // widget. The point over the body is therefore turned into the row's coordinates by
            // way of the screen, and may lie outside the row.
            const QPoint target = grid->allDayRow()->mapFromGlobal(grid->body()->mapToGlobal(overBody));
            // A short move comes first, as in a drag by hand. It covers 20 pixels counted along
            // both axes, more than Qt's default start distance of 10.
            send(grid->allDayRow(), QEvent::MouseMove, from + QPoint(10, 10), Qt::LeftButton);
            send(grid->allDayRow(), QEvent::MouseMove, target, Qt::LeftButton);
            // No release is sent, since that would end the drag before the picture is taken.
            // Leaving at once also means the plan reference and the indices are not used after the
            // events, which may have changed the plan.
            return;
        }
    }
}

} // namespace

void addPlannerPages(Gallery& gallery)
{
    gallery.addPage(QStringLiteral("planner-week"), [](GalleryStage&) {
        return plannerPage(true, [](FixtureSession& session, WidePlanner::Clock clock) -> QWidget* {
            auto* planner = new WidePlanner(session.app(), {});
            planner->setClock(std::move(clock));
            return planner;
        });
    });
    // The same data with the weekend switched off for the user, so Saturday's run, task 215, has
    // no column.
    gallery.addPage(QStringLiteral("planner-week-5"), [](GalleryStage&) {
        return plannerPage(false, [](FixtureSession& session, WidePlanner::Clock clock) -> QWidget* {
            auto* planner = new WidePlanner(session.app(), {});
            planner->setClock(std::move(clock));
            return planner;
        });
    });
    gallery.addPage(QStringLiteral("planner-day"), [](GalleryStage&) {
        return plannerPage(true, [](FixtureSession& session, WidePlanner::Clock clock) -> QWidget* {
            auto* planner = new WidePlanner(session.app(), {});
            planner->setClock(std::move(clock));
            // Day or week is a switch on the same planner, so this page differs from planner-week
            // in this call alone.
            planner->setDay(true);
            return planner;
        });
    });
    gallery.addPage(QStringLiteral("planner-drag"), [](GalleryStage& stage) {
        // Capturing stage by reference is fine here, because plannerPage() calls this lambda
        // before it returns.
        return plannerPage(false, [&stage](FixtureSession& session, WidePlanner::Clock clock) -> QWidget* {
            auto* planner = new WidePlanner(session.app(), {});
            planner->setClock(std::move(clock));
            // Waits until the page is shown, as carryChip() computes its points from the grid's
            // real geometry. It runs later, so the planner pointer is captured by value.
            stage.afterShown([planner] { carryChip(planner->grid()); });
            return planner;
        });
    });
    // A search for "the": the tasks whose titles hold it stand out, the rest and the events fade.
    gallery.addPage(QStringLiteral("planner-search"), [](GalleryStage&) {
        return plannerPage(true, [](FixtureSession& session, WidePlanner::Clock clock) -> QWidget* {
            auto* planner = new WidePlanner(session.app(), {});
            planner->setClock(std::move(clock));
            // The matches are handed over as ids and no search is run, so this set does not follow
            // by itself when titles in plannerTasks() change. Task 203, "Design review", is not in
            // it and fades.
            planner->setSearchMatches(QSet<std::int64_t>{201, 202, 206, 208, 209, 210, 212, 213, 214, 216, 217});
            return planner;
        });
    });
    gallery.addPage(QStringLiteral("planner-narrow"), [](GalleryStage&) {
        // WeekView names its own clock type; the lambda passed by plannerPage() converts to it
        // just as it does for the other widgets.
        return plannerPage(true, [](FixtureSession& session, WeekView::Clock clock) -> QWidget* {
            auto* view = new WeekView(session.app());
            view->setClock(std::move(clock));
            // The drawer is opened by hand so that the picture includes it.
            view->setDrawerOpen(true);
            return view;
        });
    });
    gallery.addPage(QStringLiteral("planner-immersive"), [](GalleryStage&) {
        // The immersive screen is placed in the page's layout like any other widget, so it is
        // pictured inside the page with its margins and not as a window of its own.
        return plannerPage(false, [](FixtureSession& session, ImmersiveScreen::Clock clock) -> QWidget* {
            auto* screen = new ImmersiveScreen(session.app(), false);
            screen->setClock(std::move(clock));
            return screen;
        });
    });
    gallery.addPage(QStringLiteral("planner-immersive-day"), [](GalleryStage& stage) {
        return plannerPage(true, [&stage](FixtureSession& session, ImmersiveScreen::Clock clock) -> QWidget* {
            auto* screen = new ImmersiveScreen(session.app(), true);
            screen->setClock(std::move(clock));
            // Left until after showing, so that it acts on the finished screen. planner-immersive
            // makes no such call and keeps the controls as the screen sets them.
            stage.afterShown([screen] { screen->setControlsVisible(false, false); });
            return screen;
        });
    });
    gallery.addPage(QStringLiteral("planner-narrow-day"), [](GalleryStage&) {
        return plannerPage(true, [](FixtureSession& session, WeekView::Clock clock) -> QWidget* {
            auto* view = new WeekView(session.app());
            view->setClock(std::move(clock));
            // The narrow counterpart of planner-day; unlike planner-narrow, it makes no call to
            // open the drawer.
            view->setDay(true);
            return view;
        });
    });
}

} // namespace orvel
