// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include "ics/ics_import.h"

#include <fstream>

namespace orvel::servertest {
namespace {

using boost::json::object;

// Winter dates, so Europe/Berlin is UTC+1.
const char *fixedCalendar = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//orvel tests//EN
BEGIN:VTIMEZONE
TZID:Europe/Berlin
BEGIN:STANDARD
DTSTART:19701025T030000
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
TZNAME:CET
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:19700329T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
TZNAME:CEST
END:DAYLIGHT
END:VTIMEZONE
BEGIN:VEVENT
UID:zoned@test
DTSTART;TZID=Europe/Berlin:20250107T100000
DTEND;TZID=Europe/Berlin:20250107T110000
SUMMARY:Zoned meeting
LOCATION:Room <1>
END:VEVENT
BEGIN:VEVENT
UID:utc@test
DTSTART:20250108T153000Z
DURATION:PT45M
SUMMARY:UTC call
END:VEVENT
BEGIN:VEVENT
UID:floating@test
DTSTART:20250109T080000
DTEND:20250109T083000
SUMMARY:Floating breakfast
END:VEVENT
BEGIN:VEVENT
UID:allday@test
DTSTART;VALUE=DATE:20250110
DTEND;VALUE=DATE:20250112
SUMMARY:Two-day retreat
END:VEVENT
BEGIN:VEVENT
UID:cancelled@test
DTSTART:20250108T120000Z
STATUS:CANCELLED
SUMMARY:Called off
END:VEVENT
BEGIN:VEVENT
UID:outside@test
DTSTART:20250301T120000Z
SUMMARY:Outside the range
END:VEVENT
END:VCALENDAR
)";

// Returns a copy of the first event with this summary, so the summaries in the test calendar must
// differ. If there is none the object is empty, and reading a field of it with at() throws.
object eventNamed(const boost::json::array &events, const std::string &summary)
{
    for (const auto &e : events) {
        if (text(e.as_object(), "summary") == summary) {
            return e.as_object();
        }
    }
    return {};
}

TEST(CalendarEvents, AnImportedFeedAnswersInTheEventForm)
{
    auto &server = sharedServer();
    auto person = newPerson(server, "calendar");
    // The directory belongs to the shared server, so the unique user name keeps the file apart
    // from those of other tests.
    const auto file = server.dir() / (person.account.username + ".ics");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import command opens it.
    std::ofstream(file) << fixedCalendar;

    // The command writes to the database of the running server. The GET below therefore also shows
    // that the server picks up events imported by another process without a restart.
    auto run = testkit::runServerCommand({"import-ics", "--db", server.dbPath().string(), "--user",
                                          person.account.email, "--feed", "Work", "--colour", "#123ABC",
                                          file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The calendar holds six events. The cancelled one is dropped, while the one in March is
    // imported although it lies outside the range asked for below.
    EXPECT_NE(run.out.find("imported 5 events"), std::string::npos) << run.out;

    auto reply = person.api().get("/api/calendar-events/?from=2025-01-05&to=2025-01-11");
    ASSERT_EQ(reply.status, 200) << describe(reply);
    auto events = reply.object().at("events").as_array();
    // Of the five imported events the one in March falls outside the range, which leaves four.
    ASSERT_EQ(events.size(), 4U) << boost::json::serialize(events);

    auto zoned = eventNamed(events, "Zoned meeting");
    // The event starts at 10:00 in Berlin, one hour ahead of UTC in January, so it is answered as
    // 09:00 with a Z.
    EXPECT_EQ(text(zoned, "starts_at"), "2025-01-07T09:00:00Z");
    EXPECT_EQ(text(zoned, "ends_at"), "2025-01-07T10:00:00Z");
    EXPECT_EQ(text(zoned, "location"), "Room <1>");
    EXPECT_EQ(zoned.at("all_day"), false);
    EXPECT_EQ(text(zoned, "feed_name"), "Work");
    // The colour was given as #123ABC and comes back in lower case, so clients can compare colours
    // as plain text.
    EXPECT_EQ(text(zoned, "colour"), "#123abc");
    EXPECT_TRUE(zoned.at("id").is_int64());

    auto utc = eventNamed(events, "UTC call");
    EXPECT_EQ(text(utc, "starts_at"), "2025-01-08T15:30:00Z");
    // The event has a duration instead of an end: 15:30 plus 45 minutes is 16:15.
    EXPECT_EQ(text(utc, "ends_at"), "2025-01-08T16:15:00Z");

    auto floating = eventNamed(events, "Floating breakfast");
    // A floating time belongs to no zone, so it keeps its clock time and has no Z. Adding one
    // would move the breakfast for readers outside UTC.
    EXPECT_EQ(text(floating, "starts_at"), "2025-01-09T08:00:00");
    EXPECT_EQ(text(floating, "ends_at"), "2025-01-09T08:30:00");

    auto allDay = eventNamed(events, "Two-day retreat");
    // All-day events use midnight without a zone. The end is exclusive: a retreat on the 10th and
    // 11th ends at the start of the 12th.
    EXPECT_EQ(text(allDay, "starts_at"), "2025-01-10T00:00:00");
    EXPECT_EQ(text(allDay, "ends_at"), "2025-01-12T00:00:00");
    EXPECT_EQ(allDay.at("all_day"), true);

    // Importing again replaces the feed instead of doubling it; other accounts see nothing.
    ASSERT_EQ(testkit::runServerCommand({"import-ics", "--db", server.dbPath().string(), "--user",
                                         person.account.email, "--feed", "Work", file.string()})
                  .status,
              0);
    // The second import used the same feed name, so four events are expected and not eight.
    EXPECT_EQ(person.api().get("/api/calendar-events/?from=2025-01-05&to=2025-01-11").object().at("events").as_array().size(),
              4U);
    auto other = newPerson(server, "nocalendar");
    EXPECT_TRUE(other.api().get("/api/calendar-events/?from=2025-01-05&to=2025-01-11").object().at("events").as_array().empty());
}

TEST(CalendarEvents, ImportRefusesAnUnknownAccountOrAFileWithoutACalendar)
{
    auto &server = sharedServer();
    const auto file = server.dir() / "nothing.ics";
    std::ofstream(file) << "this is not a calendar";
    // The exit status tells the failures apart: 1 for an unknown account here, and 2 below when
    // required arguments are missing.
    auto unknown = testkit::runServerCommand({"import-ics", "--db", server.dbPath().string(), "--user",
                                              "nobody@example.com", "--feed", "X", file.string()});
    EXPECT_EQ(unknown.status, 1);
    auto person = newPerson(server, "badfile");
    auto bad = testkit::runServerCommand({"import-ics", "--db", server.dbPath().string(), "--user",
                                          person.account.email, "--feed", "X", file.string()});
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(testkit::runServerCommand({"import-ics", "--db", server.dbPath().string()}).status, 2);
}

TEST(CalendarEvents, TheRangeMustBeTwoDatesInOrder)
{
    auto person = newPerson(sharedServer(), "ranges");
    // Each case names the parameter that has to be blamed. Month 13 is no date, so "from" is at
    // fault, while an end before the start is blamed on "to".
    const std::pair<const char *, const char *> cases[] = {
        {"/api/calendar-events/", "from"},
        {"/api/calendar-events/?from=2025-01-05", "to"},
        {"/api/calendar-events/?from=2025-13-01&to=2025-01-05", "from"},
        {"/api/calendar-events/?from=2025-01-05&to=2025-01-04", "to"},
    };
    for (const auto &[path, field] : cases) {
        auto reply = person.api().get(path);
        ASSERT_EQ(reply.status, 400) << path;
        EXPECT_TRUE(reply.object().contains(field)) << describe(reply);
    }
    // A range whose two dates are equal is valid, so the order check must not demand that "to" is
    // later.
    auto empty = person.api().get("/api/calendar-events/?from=2025-01-05&to=2025-01-05");
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.object().at("events").as_array().empty());
}

TEST(IcsImport, RecurringEventsExpandWithoutExceptionsAndWithMovedOccurrences)
{
    const std::string ics = R"(BEGIN:VCALENDAR
VERSION:2.0
BEGIN:VEVENT
UID:weekly@test
DTSTART:20250106T090000Z
DTEND:20250106T091500Z
RRULE:FREQ=WEEKLY;COUNT=5
EXDATE:20250113T090000Z
SUMMARY:Stand-up
END:VEVENT
BEGIN:VEVENT
UID:weekly@test
RECURRENCE-ID:20250120T090000Z
DTSTART:20250121T100000Z
DTEND:20250121T101500Z
SUMMARY:Stand-up (moved)
END:VEVENT
BEGIN:VEVENT
UID:forever@test
DTSTART;VALUE=DATE:20250101
RRULE:FREQ=DAILY
SUMMARY:Every day
END:VEVENT
END:VCALENDAR
)";
    const std::int64_t windowStart = 1735689600; // 2025-01-01T00:00:00Z
    const std::int64_t windowEnd = windowStart + 10 * 86400;
    // The parser gets 40 days, up to 10 February, so that all five weekly dates fit in. The count
    // of daily events uses only the first ten.
    auto events = server::parseIcs(ics, windowStart, windowEnd + 30 * 86400);
    std::vector<std::string> standUps;
    int daily = 0;
    for (const auto &e : events) {
        if (e.uid == "weekly@test") {
            standUps.push_back(e.startsAt);
        } else if (e.startEpoch < windowEnd) {
            ++daily;
            EXPECT_TRUE(e.allDay);
        }
    }
    // The rule yields 6, 13, 20 and 27 January and 3 February. The 13th is excluded but still uses
    // up one of the five, and the 20th is replaced by the moved event on the 21st. The moved one
    // comes last because the comparison follows the parser's order, not the time.
    EXPECT_EQ(standUps, (std::vector<std::string>{"2025-01-06T09:00:00Z", "2025-01-27T09:00:00Z",
                                                  "2025-02-03T09:00:00Z", "2025-01-21T10:00:00Z"}));
    EXPECT_EQ(daily, 10);
    EXPECT_THROW((void)server::parseIcs("garbage", 0, 1), server::IcsError);
}

} // namespace
} // namespace orvel::servertest
