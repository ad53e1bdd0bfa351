// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The planner with calendar events where they happen: whole-day and multi-day events in the
// all-day row, an event through midnight on both its days, an event's details, and a block
// being dragged with its time beside the pointer.
#include "app/screen_galleries.h"

#include "app/fixture_session.h"
#include "app/gallery.h"
#include "models/schedule/week_plan.h"
#include "widgets/event_popover.h"
#include "widgets/week_grid.h"
#include "widgets/wide_planner.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orvel {

namespace {

QDateTime eventsNow()
{
    const QDateTime monday = weekStartFor(QDateTime::currentDateTime(), 1);
    return QDateTime(monday.date().addDays(2), QTime(10, 40));
}

QByteArray eventTasks(const QDateTime& now)
{
    const QDate monday = weekStartFor(now, 1).date();
    const auto day = [&](int offset) { return monday.addDays(offset).toString(Qt::ISODate); };
    return QStringLiteral(R"([
{"id":301,"title":"Send the quarterly report","priority":3,"priority_label":"High","due_date":"%1","due_time":"11:30:00",
 "estimated_minutes":90,"category":1,"category_name":"Work","category_color":"#0ea5e9","access":"owner"},
{"id":302,"title":"Design review","priority":2,"priority_label":"Medium","due_date":"%2","due_time":"11:00:00",
 "estimated_minutes":60,"category":3,"category_name":"Launch","category_color":"#a855f7","access":"owner"},
{"id":303,"title":"Pay the rent","priority":3,"priority_label":"High","due_date":"%2","category":2,
 "category_name":"Home","category_color":"#10b981","access":"owner"},
{"id":304,"title":"Back up the laptop","priority":1,"priority_label":"Low","due_date":"%3","due_time":"00:15:00",
 "estimated_minutes":45,"category":2,"category_name":"Home","category_color":"#10b981","access":"owner"},
{"id":305,"title":"Write the launch post","priority":3,"priority_label":"High","due_date":"%4","due_time":"15:00:00",
 "estimated_minutes":60,"category":3,"category_name":"Launch","category_color":"#a855f7","access":"owner"}
])")
        .arg(day(0), day(2), day(4), day(3))
        .toUtf8();
}

QByteArray eventList(const QDateTime& now)
{
    const QDate monday = weekStartFor(now, 1).date();
    const auto moment = [&](int offset, int hour, int minute) {
        return QDateTime(monday.addDays(offset), QTime(hour, minute)).toUTC().toString(Qt::ISODate);
    };
    const auto floating = [&](int offset) { return QDateTime(monday.addDays(offset), QTime(0, 0)).toString(Qt::ISODate); };
    return QStringLiteral(R"({"events":[
{"id":1,"summary":"Public holiday","starts_at":"%1","ends_at":"%2","all_day":true,"feed_name":"Holidays","colour":"#ef4444"},
{"id":2,"summary":"Product conference","starts_at":"%3","ends_at":"%4","all_day":true,"feed_name":"Work",
 "location":"Hall B, Messe","colour":"#0ea5e9"},
{"id":3,"summary":"Night train to Vienna","starts_at":"%5","ends_at":"%6","all_day":false,"feed_name":"Travel",
 "location":"Central station, platform 7","colour":"#8b5cf6"},
{"id":4,"summary":"Stand-up","starts_at":"%7","ends_at":"%8","all_day":false,"feed_name":"Work","colour":"#64748b"}
]})")
        .arg(floating(1), floating(2), floating(2), floating(5), moment(3, 22, 0), moment(4, 1, 30), moment(2, 9, 30),
             moment(2, 9, 45))
        .toUtf8();
}

template<typename Step>
QWidget* eventsPage(GalleryStage& stage, Step step)
{
    auto* page = new QWidget;
    const QDateTime now = eventsNow();
    auto* session = new FixtureSession(page, now);
    session->serveUser(R"({"id":1,"email":"alex@example.com","username":"alex","name":"Alex Morgan",)"
                       R"("week_starts_on":0,"show_weekend":true})");
    session->serveTasks(eventTasks(now));
    session->serveEvents(eventList(now));
    session->signIn();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* planner = new WidePlanner(session->app(), {});
    planner->setClock([now] { return now; });
    layout->addWidget(planner);
    stage.afterShown([planner, step] { step(planner->grid()); });
    return page;
}

void send(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// The first timed item of a shown day that is an event with summary, if any.
std::optional<int> eventIndex(const WeekGrid* grid, int day, const QString& summary)
{
    const QList<PlacedTask>& timed = grid->plan().days.value(day).timed;
    for (int i = 0; i < timed.size(); ++i)
        if (timed[i].event && timed[i].event->summary == summary)
            return i;
    return std::nullopt;
}

} // namespace

void addPlannerEventPages(Gallery& gallery)
{
    // The holiday on Tuesday, the conference Wednesday to Friday, the night train on Thursday
    // and Friday, and the back-up due at 00:15 on Friday begun on Thursday evening.
    gallery.addPage(QStringLiteral("planner-events"), [](GalleryStage& stage) {
        return eventsPage(stage, [](WeekGrid* grid) {
            grid->setScrollPosition(static_cast<int>(16 * grid->hourHeight()));
        });
    });
    gallery.addPage(QStringLiteral("planner-events-morning"), [](GalleryStage& stage) {
        return eventsPage(stage, [](WeekGrid* grid) { grid->setScrollPosition(0); });
    });
    // The details of the night train, opened by a click on its block.
    gallery.addPage(QStringLiteral("planner-event-popover"), [](GalleryStage& stage) {
        return eventsPage(stage, [](WeekGrid* grid) {
            grid->setScrollPosition(static_cast<int>(18 * grid->hourHeight()));
            if (const auto index = eventIndex(grid, 3, QStringLiteral("Night train to Vienna"))) {
                const QPoint at = grid->blockRect(3, *index).center().toPoint();
                send(grid->body(), QEvent::MouseButtonPress, at, Qt::LeftButton);
                send(grid->body(), QEvent::MouseButtonRelease, at, Qt::NoButton);
                // The pop-up is a window of its own; the picture takes in the window only, so
                // it is shown inside the window at the same place.
                if (EventPopover* popover = grid->eventPopover()) {
                    QWidget* window = grid->window();
                    const QPoint inside = window->mapFromGlobal(popover->pos());
                    popover->setParent(window, Qt::Widget);
                    popover->move(inside);
                    popover->show();
                    popover->raise();
                }
            }
        });
    });
    // "Design review" carried to Thursday, an hour later: its start and end beside the pointer.
    gallery.addPage(QStringLiteral("planner-drag-readout"), [](GalleryStage& stage) {
        return eventsPage(stage, [](WeekGrid* grid) {
            grid->setScrollPosition(static_cast<int>(8 * grid->hourHeight()));
            const QList<PlacedTask>& wednesday = grid->plan().days.value(2).timed;
            for (int i = 0; i < wednesday.size(); ++i) {
                if (!wednesday[i].todo || wednesday[i].todo->id != 302)
                    continue;
                const QPoint from = grid->blockRect(2, i).center().toPoint();
                const QPoint to = from + QPoint(static_cast<int>(grid->columnWidth()), static_cast<int>(grid->hourHeight()));
                send(grid->body(), QEvent::MouseButtonPress, from, Qt::LeftButton);
                send(grid->body(), QEvent::MouseMove, from + QPoint(0, 10), Qt::LeftButton);
                send(grid->body(), QEvent::MouseMove, to, Qt::LeftButton);
            }
        });
    });
}

} // namespace orvel
