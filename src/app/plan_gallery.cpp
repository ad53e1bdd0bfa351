// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "app/gallery.h"
#include "app/screen_galleries.h"
#include "models/schedule/week_plan.h"
#include "widgets/plan_proposal.h"
#include "widgets/week_grid.h"
#include "widgets/week_view.h"
#include "widgets/wide_planner.h"

#include <QVBoxLayout>

#include <optional>

namespace orvel {

namespace {

// Wednesday 08:30 of the current week.
QDateTime planNow()
{
    // The week follows the real calendar but the time of day is fixed: Monday plus two days is
    // Wednesday, at 08:30 whenever the page is built.
    const QDateTime monday = weekStartFor(QDateTime::currentDateTime(), 1);
    return QDateTime(monday.date().addDays(2), QTime(8, 30));
}

// A crowded Wednesday and Thursday: blocks on top of one another and of the meetings, one
// task due before the working day begins, and work without a date.
QByteArray planTasks(const QDateTime& now)
{
    const QDate monday = weekStartFor(now, 1).date();
    // Offsets count from Monday, so %1, %2 and %3 below become Wednesday, Thursday and Friday.
    const auto day = [&](int offset) { return monday.addDays(offset).toString(Qt::ISODate); };
    // A block ends at its due time and lasts its estimate. Task 301, due 11:00 with 90 minutes,
    // runs from 09:30 and meets the stand-up; 302, due 11:30 with 60 minutes, starts at 10:30 and
    // overlaps 301. On Thursday 305 (10:30 to 11:30) lies wholly inside 304 (10:00 to 12:00).
    // Tasks 309 and 310 have no date, and 311 has a date but no time.
    const QString text = QStringLiteral(R"([
{"id":301,"title":"Send the quarterly report","priority":3,"priority_label":"High","due_date":"%1","due_time":"11:00:00",
 "estimated_minutes":90,"category":1,"category_name":"Work","category_color":"#0ea5e9","access":"owner"},
{"id":302,"title":"Design review notes","priority":2,"priority_label":"Medium","due_date":"%1","due_time":"11:30:00",
 "estimated_minutes":60,"category":3,"category_name":"Launch","category_color":"#a855f7","access":"owner"},
{"id":303,"title":"Prepare the interview","priority":2,"priority_label":"Medium","due_date":"%1","due_time":"14:30:00",
 "estimated_minutes":45,"category":1,"category_name":"Work","category_color":"#0ea5e9","access":"owner"},
{"id":304,"title":"Write the launch post","priority":3,"priority_label":"High","due_date":"%2","due_time":"12:00:00",
 "estimated_minutes":120,"category":3,"category_name":"Launch","category_color":"#a855f7","access":"owner"},
{"id":305,"title":"Review the checklist","priority":2,"priority_label":"Medium","due_date":"%2","due_time":"11:30:00",
 "estimated_minutes":60,"category":3,"category_name":"Launch","category_color":"#a855f7","access":"owner"},
{"id":306,"title":"Tax return","priority":3,"priority_label":"High","due_date":"%1","due_time":"08:00:00",
 "estimated_minutes":120,"category":2,"category_name":"Home","category_color":"#10b981","access":"owner"},
{"id":307,"title":"Budget for the offsite","priority":2,"priority_label":"Medium","due_date":"%3","due_time":"18:30:00",
 "estimated_minutes":60,"category":1,"category_name":"Work","category_color":"#0ea5e9","access":"owner"},
{"id":308,"title":"Read chapters 4 to 6","priority":1,"priority_label":"Low","due_date":"%2","due_time":"10:00:00",
 "estimated_minutes":60,"category":5,"category_name":"Book club","category_color":"#f43f5e","access":"read",
 "is_shared":true,"owner_name":"Riley Chen"},
{"id":309,"title":"Sketch ideas for the garden","priority":1,"priority_label":"Low","estimated_minutes":45,
 "category":2,"category_name":"Home","category_color":"#10b981","access":"owner"},
{"id":310,"title":"Renew the passport","priority":3,"priority_label":"High","estimated_minutes":30,"category":2,
 "category_name":"Home","category_color":"#10b981","access":"owner"},
{"id":311,"title":"Pay the rent","priority":3,"priority_label":"High","due_date":"%2","category":2,
 "category_name":"Home","category_color":"#10b981","access":"owner"}
])")
                             .arg(day(2), day(3), day(4));
    return text.toUtf8();
}

QByteArray planEvents(const QDateTime& now)
{
    const QDate monday = weekStartFor(now, 1).date();
    // Times are chosen in local time and sent as UTC, so they come back to the same hour on screen
    // in any zone. At UTC+2, 09:30 is written as 07:30Z.
    const auto at = [&](int offset, int hour, int minute) {
        return QDateTime(monday.addDays(offset), QTime(hour, minute)).toUTC().toString(Qt::ISODate);
    };
    // The customer call, 13:30 to 14:30 on Wednesday, covers the whole block of task 303, which
    // runs from 13:45 to 14:30.
    const QString text = QStringLiteral(R"({"events":[
{"id":1,"summary":"Stand-up","starts_at":"%1","ends_at":"%2","all_day":false,"colour":"#64748b"},
{"id":2,"summary":"Customer call","starts_at":"%3","ends_at":"%4","all_day":false,"colour":"#8b5cf6"},
{"id":3,"summary":"Lunch with Sam","starts_at":"%5","ends_at":"%6","all_day":false,"colour":"#8b5cf6"}
]})")
                             .arg(at(2, 9, 30), at(2, 10, 0), at(2, 13, 30), at(2, 14, 30), at(3, 12, 30), at(3, 13, 30));
    return text.toUtf8();
}

// The planner of the window's width with the proposal shown; then step runs on it.
QWidget* planPage(GalleryStage& stage, std::function<void(PlanProposalView&)> step = {},
                  std::optional<WorkingHours> hours = std::nullopt)
{
    auto* page = new QWidget;
    // Taken once and handed to the session, the fixtures and the clock, so that all of them agree
    // on the current moment.
    const QDateTime now = planNow();
    auto* session = new FixtureSession(page, now);
    session->serveUser(R"({"id":1,"email":"alex@example.com","username":"alex","name":"Alex Morgan",)"
                       R"("week_starts_on":0,"show_weekend":false})");
    // The answers are laid out before signIn(), so that whatever signing in loads finds them
    // there.
    session->serveTasks(planTasks(now));
    session->serveEvents(planEvents(now));
    session->signIn();
    // Set before the planner is built; without a value the session's own hours stay in force.
    if (hours)
        session->settings.setWorkingHours(*hours);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 12);
    PlanProposalView* planning = nullptr;
    // Either layout yields a PlanProposalView in planning, so the steps further down need not know
    // which one was built.
    if (stage.wide()) {
        auto* planner = new WidePlanner(session->app(), {});
        planner->setClock([now] { return now; });
        planning = planner->planning();
        layout->addWidget(planner);
        // Scroll positions count from midnight, so 7.5 hours puts 07:30 at the top, an hour above
        // the fixed now. With an hour 40 pixels high that is 300.
        stage.afterShown([planner] { planner->grid()->setScrollPosition(int(7.5 * planner->grid()->hourHeight())); });
    } else {
        auto* view = new WeekView(session->app());
        view->setClock([now] { return now; });
        // The narrow view is switched to a single day, since the crowding sits within Wednesday
        // and Thursday.
        view->setDay(true);
        view->showThisWeek();
        planning = view->planning();
        layout->addWidget(view);
        stage.afterShown([view] { view->grid()->setScrollPosition(int(7.5 * view->grid()->hourHeight())); });
    }
    // Runs after planPage() has returned, so planning and step are captured by value. propose()
    // goes first because a step works on the moves it produces.
    stage.afterShown([planning, step] {
        planning->propose();
        if (step)
            step(*planning);
    });
    return page;
}

} // namespace

void addPlanPages(Gallery& gallery)
{
    // No step is given, so the proposal is pictured just as propose() left it.
    gallery.addPage(QStringLiteral("planner-plan-proposal"), [](GalleryStage& stage) { return planPage(stage); });
    gallery.addPage(QStringLiteral("planner-plan-left-out"), [](GalleryStage& stage) {
        return planPage(stage, [](PlanProposalView& planning) {
            // Index 0 exists only if something was proposed; with no moves the page shows the
            // proposal untouched. Otherwise the first move is toggled.
            if (!planning.proposal().moves.isEmpty())
                planning.toggle(0);
        });
    });
    // The same crowded week with two hours of work a day: more of it cannot be placed.
    gallery.addPage(QStringLiteral("planner-plan-unplaced"), [](GalleryStage& stage) {
        // Working hours are minutes from midnight: 540 to 660, or 09:00 to 11:00. On Wednesday the
        // stand-up already takes 30 of those 120 minutes, so the 120-minute tax return cannot fit
        // there.
        return planPage(stage, {}, WorkingHours{9 * 60, 11 * 60});
    });
}

} // namespace orvel
