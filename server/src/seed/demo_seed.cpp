// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "seed/demo_seed.h"

#include "core/secrets.h"
#include "core/time_text.h"
#include "db/database.h"
#include "ics/ics_import.h"
#include "store/groups.h"
#include "store/sharing.h"
#include "store/tasks.h"
#include "store/users.h"

#include <cstdio>
#include <map>

namespace orvel::server {
namespace {

// Fills a database with two demo accounts and their groups, tasks, shares and calendar feeds, laid
// out around the current week. The tables hold day offsets and clock texts instead of dates, and
// seedDemo turns them into dates and instants when it runs. The demo account doubles as the marker
// that seeding has happened, so a later call returns early. Accounts, groups, tasks and shares are
// written in one transaction, and the two feeds follow after its commit. Passwords are stored as
// hashes and handed back in plain form in the returned list.
struct DemoTask {
    const char *title;
    const char *group;
    int day;           // from Monday of this week
    const char *time;  // nullptr: no time
    int estimate;      // minutes, 0: none
    int priority;
    int remindBefore;  // minutes before the due moment, -1: none
    bool autoComplete;
    const char *notes;
};

// Thirty dated tasks over two weeks, Monday = day 0.
constexpr DemoTask datedTasks[] = {
    {"Sprint kick-off notes", "Project Atlas", 0, "09:30", 30, 2, 15, false, "Capture goals and owners."},
    {"Review pull requests", "Project Atlas", 0, "14:00", 60, 2, -1, false, ""},
    {"Morning run", "Health", 0, "07:00", 40, 1, -1, true, ""},
    {"Expense report", "Admin", 1, "11:00", 45, 3, 30, false, "Receipts are in the shared folder."},
    {"Dentist appointment", "Health", 1, "16:30", 60, 3, 60, false, "Dr. Lee, 2nd floor."},
    {"Pick up dry cleaning", "Errands", 1, "18:00", 20, 1, -1, false, ""},
    {"Draft API migration plan", "Project Atlas", 2, "10:00", 120, 3, 30, false, "Cover rollback and metrics."},
    {"Read chapter 4", "Learning", 2, "20:30", 45, 1, -1, false, ""},
    {"Team retro prep", "Work", 2, "15:00", 30, 2, 10, false, ""},
    {"Grocery run", "Errands", 3, "17:30", 40, 2, -1, false, "Milk, eggs, coffee, basil."},
    {"Write release notes", "Project Atlas", 3, "13:00", 60, 2, 15, false, ""},
    {"Yoga class", "Health", 3, "19:00", 60, 1, 30, true, ""},
    {"Quarterly goals check-in", "Work", 4, "10:30", 45, 3, 15, false, ""},
    {"Renew library books", "Errands", 4, "12:00", 10, 1, -1, false, ""},
    {"Online course: module 2", "Learning", 4, "18:30", 90, 2, -1, false, ""},
    {"Weekend hike planning", "Personal", 5, "10:00", 30, 1, -1, false, "Check the weather first."},
    {"Call grandma", "Personal", 6, "17:00", 30, 2, 10, false, ""},
    {"Weekly review", "Personal", 6, "20:00", 30, 2, -1, false, ""},
    {"Atlas design review", "Project Atlas", 7, "11:00", 60, 3, 30, false, ""},
    {"Submit timesheet", "Admin", 7, "16:00", 15, 2, 60, true, ""},
    {"Physio exercises", "Health", 8, "07:30", 20, 1, -1, false, ""},
    {"Customer demo", "Work", 8, "14:30", 60, 3, 60, false, "Demo build on the staging server."},
    {"Buy birthday present", "Errands", 9, "12:30", 30, 2, 120, false, "Ideas: a book, a plant."},
    {"Load testing session", "Project Atlas", 9, "15:00", 120, 2, -1, false, ""},
    {"Practice Spanish", "Learning", 10, "08:00", 25, 1, -1, true, ""},
    {"Insurance paperwork", "Admin", 10, "10:00", 40, 2, 30, false, ""},
    {"Sprint demo", "Project Atlas", 11, "15:00", 45, 3, 15, false, ""},
    {"Farmers market", "Errands", 12, "09:00", 60, 1, -1, false, ""},
    {"Meal prep", "Personal", 13, "16:00", 90, 1, -1, false, ""},
    {"Plan next sprint", "Work", 13, "19:00", 30, 2, 30, false, ""},
};

// Having no day or time, these rows never get a due date, a reminder or a completed mark.
struct UndatedTask {
    const char *title;
    const char *group;
    int priority;
    int estimate;
};

// The group names must match ones created in seedDemo, and an estimate of 0 leaves the task
// without one.
constexpr UndatedTask undatedTasks[] = {
    {"Clean up the garage", "Personal", 1, 120},
    {"Learn keyboard shortcuts", "Learning", 1, 0},
    {"Refactor the settings module", "Project Atlas", 2, 180},
    {"Find a new running route", "Health", 1, 0},
};

struct Clock {
    int hour = 0;
    int minute = 0;
};

// Reads "09:30" as hour 9, minute 30; %d is decimal, so a leading zero does no harm. Text that
// does not match leaves the zeros in place, which means midnight. The pointer must not be null, so
// callers with an optional time test it first.
Clock readClock(const char *text)
{
    Clock c;
    std::sscanf(text, "%d:%d", &c.hour, &c.minute);
    return c;
}

// Joins a YYYY-MM-DD date and a clock time into an instant, with the seconds at 0. The time is
// read as local, so "09:00" in the tables means nine o'clock on the server's clock, not in UTC.
std::int64_t momentOn(const std::string &date, Clock clock)
{
    int y = 0;
    int m = 0;
    int d = 0;
    std::sscanf(date.c_str(), "%d-%d-%d", &y, &m, &d);
    return localEpoch(y, m, d, clock.hour, clock.minute, 0);
}

// Sets only what every seeded task has. Due date, time, estimate and reminders stay untouched for
// the caller to fill in where its row has them.
TaskChanges taskValues(std::string title, std::optional<std::int64_t> group, int priority, std::string notes)
{
    TaskChanges c;
    c.title = std::move(title);
    c.notes = std::move(notes);
    c.categoryId = group;
    c.priority = priority;
    return c;
}

// Creates an ordinary share and then marks it accepted directly in the table, so no reply from the
// recipient is needed. The last visit is set 3 * 3600 = 10800 seconds before `now`, as if the list
// had been opened three hours ago.
void shareAccepted(Connection &conn, std::int64_t owner, const ShareTarget &target, const std::string &email,
                   const std::string &access, std::int64_t now)
{
    std::int64_t id = createShare(conn, owner, target, email, access, now);
    conn.query("UPDATE shares SET status = 'accepted', last_seen_at = ?2 WHERE id = ?1", id, now - 3 * 3600).run();
}

} // namespace

std::vector<DemoAccount> seedDemo(Database &db, const std::optional<std::string> &password, std::int64_t now)
{
    auto conn = db.acquire();
    // The empty password and the false flag tell the caller that nothing was created. Only the
    // demo address is looked up, so the second account is not reported on later runs.
    if (findUserByEmail(*conn, "demo@example.com")) {
        return {DemoAccount{"demo@example.com", "", false}};
    }
    // An empty password counts as not given and is replaced by a random one. The second account
    // always gets a random one.
    const std::string demoPassword = password && !password->empty() ? *password : randomToken(9);
    const std::string samPassword = randomToken(9);
    // Hashing is slow; do it before taking the write lock.
    const std::string demoHash = hashPassword(demoPassword);
    const std::string samHash = hashPassword(samPassword);

    const std::string today = localMoment(now).date;
    // Steps back to Monday: on a Wednesday the weekday number is 2, so two days are taken off.
    // Offsets 0 to 6 then fall in this week and 7 to 13 in the next.
    const std::string monday = addDays(today, -weekdayMondayZero(today));

    // One transaction covers everything up to the commit, because a half-written demo account
    // would pass the check above on the next start and never be completed.
    Transaction tx(*conn);
    const std::int64_t demo = createUser(*conn, {"demo@example.com", "demo", "Alex Morgan", demoHash}, now);
    const std::int64_t sam = createUser(*conn, {"sam@example.com", "sam", "Sam Rivera", samHash}, now);

    std::map<std::string, std::int64_t> groups;
    // Creates a group for the demo account and remembers its id by name. at() throws for an
    // unknown parent, so parents have to be created before their children. The task tables look
    // groups up by the same names, so renaming one here means renaming it there.
    auto group = [&](const char *name, const char *color, const char *parent) {
        std::optional<std::int64_t> parentId;
        if (parent) {
            parentId = groups.at(parent);
        }
        groups[name] = createGroup(*conn, demo, NewGroup{name, color, parentId}, now);
    };
    group("Work", "#0ea5e9", nullptr);
    group("Project Atlas", "#6366f1", "Work");
    group("Admin", "#64748b", "Work");
    group("Personal", "#14b8a6", nullptr);
    group("Health", "#10b981", "Personal");
    group("Errands", "#f59e0b", "Personal");
    group("Learning", "#8b5cf6", nullptr);

    for (const auto &t : datedTasks) {
        TaskChanges c = taskValues(t.title, groups.at(t.group), t.priority, t.notes);
        const std::string date = addDays(monday, t.day);
        c.dueDate = std::optional(date);
        std::optional<std::int64_t> due;
        // `due` stays empty without a time, and such a task is neither marked completed nor given
        // a reminder.
        if (t.time) {
            c.dueTime = normalizeTime(t.time);
            due = momentOn(date, readClock(t.time));
        }
        if (t.estimate > 0) {
            c.estimatedMinutes = std::optional<std::int64_t>(t.estimate);
        }
        c.autoComplete = t.autoComplete;
        // Most of what lies behind is done; one overdue task stays open to show lateness.
        c.completed = due && *due < now && std::string_view(t.title) != "Expense report";
        // Minutes become seconds before the due instant: a task due at 09:30 with 15 minutes'
        // notice is reminded 900 seconds earlier, at 09:15. Zero would mean the due moment itself,
        // which is why "none" is -1.
        if (t.remindBefore >= 0 && due) {
            c.reminders = std::vector<std::int64_t>{*due - t.remindBefore * 60};
        }
        createTask(*conn, demo, demo, c, now);
    }
    for (const auto &t : undatedTasks) {
        TaskChanges c = taskValues(t.title, groups.at(t.group), t.priority, "");
        if (t.estimate > 0) {
            c.estimatedMinutes = std::optional<std::int64_t>(t.estimate);
        }
        createTask(*conn, demo, demo, c, now);
    }

    // Sam's household list, shared with the demo account for editing.
    const std::int64_t household = createGroup(*conn, sam, NewGroup{"Household", "#f43f5e", std::nullopt}, now);
    // Here a day of -1 means no due date rather than the Sunday before, and a null time leaves the
    // date on its own. The soap therefore has a date without a time, and the chimney sweep has
    // neither.
    const struct {
        const char *title;
        int day;
        const char *time;
    } houseTasks[] = {
        {"Pay electricity bill", 2, "12:00"},
        {"Water the plants", 4, "08:00"},
        {"Buy dish soap", 8, nullptr},
        {"Book the chimney sweep", -1, nullptr},
    };
    for (const auto &h : houseTasks) {
        TaskChanges c = taskValues(h.title, household, 2, "");
        if (h.day >= 0) {
            c.dueDate = std::optional(addDays(monday, h.day));
        }
        if (h.time) {
            c.dueTime = normalizeTime(h.time);
        }
        createTask(*conn, sam, sam, c, now);
    }
    shareAccepted(*conn, sam, {ShareTarget::Kind::Group, household}, "demo@example.com", "write", now);

    // Sam's book club: an invitation the demo account has not answered yet.
    const std::int64_t bookClub = createGroup(*conn, sam, NewGroup{"Book club", "#a855f7", std::nullopt}, now);
    createTask(*conn, sam, sam, taskValues("Finish \"The Left Hand of Darkness\"", bookClub, 2, ""), now);
    createTask(*conn, sam, sam, taskValues("Pick the next book", bookClub, 1, ""), now);
    createShare(*conn, sam, {ShareTarget::Kind::Group, bookClub}, "demo@example.com", "read", now);

    // The demo account shares too: Project Atlas with Sam, and an invitation waiting for someone
    // without an account yet.
    shareAccepted(*conn, demo, {ShareTarget::Kind::Group, groups.at("Project Atlas")}, "sam@example.com", "write",
                  now);
    createShare(*conn, demo, {ShareTarget::Kind::Group, groups.at("Project Atlas")}, "jordan@example.com", "read", now);
    createLink(*conn, demo, {ShareTarget::Kind::Group, groups.at("Learning")}, now);
    // The accounts, groups, tasks and shares become permanent here; the feeds below are stored
    // outside this transaction.
    tx.commit();

    // Calendar events over the same two weeks.
    std::vector<CalendarOccurrence> work;
    // Appends an event that starts and ends on the same day, so one running past midnight cannot
    // be described this way.
    auto timed = [&](std::vector<CalendarOccurrence> &into, const char *summary, const char *location, int day,
                     const char *from, const char *to) {
        CalendarOccurrence o;
        const std::string date = addDays(monday, day);
        // The list size before the append serves as a running number, which keeps UIDs distinct
        // within a list even for two events on one date. The first stand-up gets number 0, the
        // next 1, so each counts as an event of its own rather than a repeat.
        o.uid = "demo-" + std::to_string(into.size()) + "-" + date + "@orvel";
        o.summary = summary;
        o.location = location;
        o.startEpoch = momentOn(date, readClock(from));
        o.endEpoch = momentOn(date, readClock(to));
        // The texts are derived from the epochs, so both forms name the same instant although the
        // input was local time.
        o.startsAt = isoUtc(o.startEpoch);
        o.endsAt = isoUtc(o.endEpoch);
        into.push_back(std::move(o));
    };
    for (int day = 0; day < 14; ++day) {
        // Leaves out days 5, 6, 12 and 13, the two weekends, which gives ten stand-ups.
        if (day % 7 < 5) {
            timed(work, "Stand-up", "Video call", day, "09:00", "09:15");
        }
    }
    timed(work, "Sprint planning", "Room 4", 1, "14:00", "15:00");
    timed(work, "1:1 with Sam", "", 3, "11:00", "11:30");
    timed(work, "Sprint planning", "Room 4", 8, "14:00", "15:00");
    timed(work, "Architecture forum", "Auditorium", 10, "16:00", "17:30");
    {
        // All-day events are built by hand because their texts are local midnights without a zone,
        // not UTC instants.
        CalendarOccurrence o;
        const std::string date = addDays(monday, 9);
        o.uid = "demo-conference@orvel";
        o.summary = "Conference day";
        o.location = "Convention centre";
        o.allDay = true;
        o.startEpoch = localMidnight(date);
        // The end is the midnight after the day, so day 9 ends where day 10 begins. Asking for the
        // next date's midnight rather than adding 86400 seconds stays right on days when the
        // clocks change and last 23 or 25 hours.
        o.endEpoch = localMidnight(addDays(date, 1));
        o.startsAt = date + "T00:00:00";
        o.endsAt = addDays(date, 1) + "T00:00:00";
        work.push_back(std::move(o));
    }
    std::vector<CalendarOccurrence> family;
    timed(family, "Dinner at Mum's", "", 6, "18:00", "20:00");
    timed(family, "Swimming lesson", "Leisure centre", 5, "10:00", "11:00");
    timed(family, "Swimming lesson", "Leisure centre", 12, "10:00", "11:00");
    // Feeds are replaced by name, so the two lists need different names to stand side by side.
    storeFeed(*conn, demo, "Work calendar", "#8b5cf6", work);
    storeFeed(*conn, demo, "Family", "#f97316", family);

    // The caller has to show these passwords now: later calls return early and cannot give them
    // again.
    return {DemoAccount{"demo@example.com", demoPassword, true}, DemoAccount{"sam@example.com", samPassword, true}};
}

} // namespace orvel::server
