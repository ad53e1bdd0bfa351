// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include "core/time_text.h"
#include "ics/ics_import.h"

#include <algorithm>
#include <fstream>

namespace orvel::servertest {
namespace {

using server::CalendarOccurrence;
using server::IcsReport;

constexpr std::int64_t jan2025 = 1735689600; // 2025-01-01T00:00:00Z
// A year of 365 days on from the constant above: 1735689600 + 365 * 86400 = 1767225600.
constexpr std::int64_t jan2026 = 1767225600;
constexpr std::int64_t jan2027 = 1798761600;
constexpr std::int64_t day = 86400;

// The closing line is added directly after the events, so the text passed in has to end with its
// own line break.
std::string calendar(const std::string &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//orvel tests//EN\r\n" + events + "END:VCALENDAR\r\n";
}

// Gives each occurrence as "start/end", for one UID or, with an empty one, for the whole list.
// Sorting frees the tests from the order in which the reader hands occurrences out; ISO texts of
// the same form sort by time.
std::vector<std::string> spans(const std::vector<CalendarOccurrence> &events, const std::string &uid = "")
{
    std::vector<std::string> out;
    for (const auto &e : events) {
        if (uid.empty() || e.uid == uid) {
            out.push_back(e.startsAt + "/" + e.endsAt);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(IcsFiles, EveryCalendarOfAFileIsRead)
{
    // Three complete calendars stand one after another. A reader that stopped at the first
    // END:VCALENDAR would return only the event of 7 January.
    const std::string ics = calendar("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20250107T100000Z\r\nSUMMARY:A\r\nEND:VEVENT\r\n")
                            + calendar("BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20250108T100000Z\r\nSUMMARY:B\r\nEND:VEVENT\r\n")
                            + calendar("BEGIN:VEVENT\r\nUID:c\r\nDTSTART:20250109T100000Z\r\nSUMMARY:C\r\nEND:VEVENT\r\n");
    IcsReport report;
    auto events = server::parseIcs(ics, jan2025, jan2026, &report);
    EXPECT_EQ(report.calendars, 3);
    // A timed event with neither DTEND nor DURATION ends at the moment it starts.
    EXPECT_EQ(spans(events), (std::vector<std::string>{"2025-01-07T10:00:00Z/2025-01-07T10:00:00Z",
                                                       "2025-01-08T10:00:00Z/2025-01-08T10:00:00Z",
                                                       "2025-01-09T10:00:00Z/2025-01-09T10:00:00Z"}));
}

TEST(IcsFiles, RdateAddsDatesAndPeriodsAndExdateStillRemoves)
{
    // The first event covers both forms of RDATE. Plain times take the event's own length, so
    // 09:00 on 10 January ends at 10:00. Periods bring their own end, either written out (13:30)
    // or as a length (08:00 plus 30 minutes). EXDATE takes 12 January away again although RDATE
    // lists it, which leaves four.
    const std::string ics = calendar("BEGIN:VEVENT\r\nUID:extra\r\nDTSTART:20250106T090000Z\r\nDTEND:20250106T100000Z\r\n"
                                     "RDATE:20250110T090000Z,20250112T150000Z\r\n"
                                     "RDATE;VALUE=PERIOD:20250115T120000Z/20250115T133000Z,20250117T080000Z/PT30M\r\n"
                                     "EXDATE:20250112T150000Z\r\nSUMMARY:Extra dates\r\nEND:VEVENT\r\n"
                                     "BEGIN:VEVENT\r\nUID:both\r\nDTSTART:20250201T090000Z\r\nRRULE:FREQ=DAILY;COUNT=2\r\n"
                                     "RDATE:20250210T090000Z,20250202T090000Z\r\nEND:VEVENT\r\n");
    // For "both", the rule gives 1 and 2 February and RDATE gives 10 and 2 February: four entries,
    // three different times.
    auto events = server::parseIcs(ics, jan2025, jan2026);
    EXPECT_EQ(spans(events, "extra"), (std::vector<std::string>{"2025-01-06T09:00:00Z/2025-01-06T10:00:00Z",
                                                                "2025-01-10T09:00:00Z/2025-01-10T10:00:00Z",
                                                                "2025-01-15T12:00:00Z/2025-01-15T13:30:00Z",
                                                                "2025-01-17T08:00:00Z/2025-01-17T08:30:00Z"}));
    // An RDATE that the rule also gives is one occurrence.
    EXPECT_EQ(spans(events, "both").size(), 3U);
}

TEST(IcsFiles, TimeDurationsAreExactAndDayDurationsNominalAcrossAClockChange)
{
    // Summer time in Berlin ends on 2026-10-25 at 03:00 (back to 02:00).
    const std::string ics = calendar(
        "BEGIN:VEVENT\r\nUID:night\r\nDTSTART;TZID=Europe/Berlin:20261024T220000\r\nDURATION:PT6H\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:day\r\nDTSTART;TZID=Europe/Berlin:20261024T220000\r\nDURATION:P1D\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:shift\r\nDTSTART;TZID=Europe/Berlin:20261017T220000\r\nDURATION:PT6H\r\n"
        "RRULE:FREQ=WEEKLY;COUNT=2\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:windows\r\nDTSTART;TZID=W. Europe Standard Time:20261024T220000\r\n"
        "DTEND;TZID=W. Europe Standard Time:20261025T010000\r\nEND:VEVENT\r\n");
    auto events = server::parseIcs(ics, jan2026, jan2027);
    // 22:00 in Berlin is 20:00Z in summer time, and six real hours later is 02:00Z. Adding six
    // hours to the wall clock would give 04:00 local time, 03:00Z, one hour too long.
    EXPECT_EQ(spans(events, "night"), (std::vector<std::string>{"2026-10-24T20:00:00Z/2026-10-25T02:00:00Z"}));
    // One day means the same wall clock time on the next date: 22:00 in winter time is 21:00Z, so
    // this event lasts 25 hours.
    EXPECT_EQ(spans(events, "day"), (std::vector<std::string>{"2026-10-24T20:00:00Z/2026-10-25T21:00:00Z"}));
    // Each instance of a series gets its exact six hours, also the second one, whose night has the
    // clock change in it.
    EXPECT_EQ(spans(events, "shift"), (std::vector<std::string>{"2026-10-17T20:00:00Z/2026-10-18T02:00:00Z",
                                                                "2026-10-24T20:00:00Z/2026-10-25T02:00:00Z"}));
    // The Windows name of the zone is understood too. 01:00 comes before the change and is still
    // two hours ahead, hence 23:00Z.
    EXPECT_EQ(spans(events, "windows"), (std::vector<std::string>{"2026-10-24T20:00:00Z/2026-10-24T23:00:00Z"}));
}

TEST(IcsFiles, RulesRunToTheEndOfTheWindowAndTheWholeFileIsBounded)
{
    const std::string ics = calendar(
        "BEGIN:VEVENT\r\nUID:daily\r\nDTSTART;VALUE=DATE:20250101\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:hourly\r\nDTSTART:20250101T000000Z\r\nRRULE:FREQ=HOURLY\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:old\r\nDTSTART:19900101T083000Z\r\nDURATION:PT15M\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\n");
    // The hundred days run from 1 January up to 11 April, which is no longer included, so the last
    // daily start falls on 10 April.
    const std::int64_t windowEnd = jan2025 + 100 * day;
    IcsReport report;
    auto events = server::parseIcs(ics, jan2025, windowEnd, &report);
    EXPECT_FALSE(report.truncated);
    EXPECT_EQ(spans(events, "daily").size(), 100U);
    EXPECT_EQ(spans(events, "hourly").size(), 2400U);
    // This rule began 35 years before the window. Its earlier days must be passed over without
    // using up a limit, or the list would be empty or end too soon.
    auto old = spans(events, "old");
    ASSERT_EQ(old.size(), 100U);
    EXPECT_EQ(old.front(), "2025-01-01T08:30:00Z/2025-01-01T08:45:00Z");
    EXPECT_EQ(old.back(), "2025-04-10T08:30:00Z/2025-04-10T08:45:00Z");

    std::int64_t seen = 0;
    // The limit counts occurrences over the whole file and not per event. The window holds 100 +
    // 2400 + 100 = 2600, so a limit of 500 stops the reading, sets truncated and leaves a single
    // warning, while the default limit above lets all of them through.
    IcsReport bounded = server::readIcs(ics, jan2025, windowEnd, [&](const CalendarOccurrence &) { ++seen; }, 500);
    EXPECT_EQ(seen, 500);
    EXPECT_TRUE(bounded.truncated);
    ASSERT_EQ(bounded.warnings.size(), 1U);
    EXPECT_EQ(bounded.warnings.front(), "stopped at 500 occurrences; the rest of the file was left out");
}

TEST(IcsFiles, SkippedEventsAreCountedByReasonAndUnknownZonesNamed)
{
    const std::string ics = calendar(
        "BEGIN:VEVENT\r\nUID:nostart\r\nSUMMARY:No start\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:badstart\r\nDTSTART:next tuesday\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:mars\r\nDTSTART;TZID=Mars/Olympus_Mons:20250107T100000\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:off\r\nDTSTART:20250107T100000Z\r\nSTATUS:CANCELLED\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:good\r\nDTSTART:20250107T100000Z\r\nEND:VEVENT\r\n");
    IcsReport report;
    auto events = server::parseIcs(ics, jan2025, jan2026, &report);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events.front().uid, "good");
    EXPECT_EQ(report.events, 1);
    // A missing start and an unreadable one share a reason and add up to 2. The event in the
    // unknown zone is counted here and again under its zone name in unknownZones.
    EXPECT_EQ(report.skipped, (std::map<std::string, int>{{"cancelled", 1},
                                                          {"in an unknown time zone", 1},
                                                          {"without a readable start", 2}}));
    EXPECT_EQ(report.unknownZones, (std::map<std::string, int>{{"Mars/Olympus_Mons", 1}}));
    // The counts agree with each other: 1 + 1 + 2 = 4 skipped. The reasons come in alphabetical
    // order, as the map keeps them, and the wording changes between "event" and "events" with the
    // number.
    EXPECT_EQ(report.summaryLines(),
              (std::vector<std::string>{"imported 1 event (1 occurrence)",
                                        "skipped 4 events: 1 cancelled, 1 in an unknown time zone, 2 without a "
                                        "readable start",
                                        "unknown time zone \"Mars/Olympus_Mons\" (1 event skipped)"}));
}

TEST(IcsFiles, AFileCutOffKeepsItsCompleteEventsAndSaysWhereItEnds)
{
    const std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                            "BEGIN:VEVENT\r\nUID:whole\r\nDTSTART:20250107T100000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:half\r\nDTSTART:20250108T100000Z\r\nSUMM";
    IcsReport report;
    auto events = server::parseIcs(ics, jan2025, jan2026, &report);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events.front().uid, "whole");
    EXPECT_EQ(report.skipped, (std::map<std::string, int>{{"cut off by the end of the file", 1}}));
    ASSERT_EQ(report.warnings.size(), 1U);
    EXPECT_EQ(report.warnings.front(), "the file ends at line 10 without END:VCALENDAR; the complete events before it "
                                       "were read");
    // A file that breaks off before any complete event is an error and not an empty result.
    EXPECT_THROW((void)server::parseIcs("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", 0, 1), server::IcsError);
}

TEST(IcsFiles, StartsThatNameNoRealDayOrTimeAreSkippedNotWrittenOut)
{
    // libical reads these digits as written; the service must not hand out "2026-02-50".
    for (const char *start : {";VALUE=DATE:20260250", ";VALUE=DATE:20261301", ":20260230T100000Z", ":20260105T250000",
                              ":20260105T106000Z", ":20260105T100060"}) {
        // Each start brings its own ";" or ":" so that it can carry a parameter. The six cases are
        // day 50, month 13, 30 February, hour 25, minute 60 and second 60. The good event beside
        // the bad one shows that only the bad one is dropped.
        const std::string ics = calendar(std::string("BEGIN:VEVENT\r\nUID:bad\r\nDTSTART") + start
                                         + "\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:good\r\n"
                                           "DTSTART:20260105T100000Z\r\nEND:VEVENT\r\n");
        IcsReport report;
        const auto events = server::parseIcs(ics, jan2026, jan2027, &report);
        EXPECT_EQ(spans(events), std::vector<std::string>{"2026-01-05T10:00:00Z/2026-01-05T10:00:00Z"}) << start;
        EXPECT_EQ(report.skippedEvents(), 1) << start;
    }
}

TEST(IcsFiles, AZonedStartInAnEarlyYearIsWrittenOutAsAnInstantThatReadsBack)
{
    const std::string ics = calendar("BEGIN:VTIMEZONE\r\nTZID:Berlin\r\nBEGIN:STANDARD\r\n"
                                     "DTSTART:19701025T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                                     "END:STANDARD\r\nEND:VTIMEZONE\r\n"
                                     "BEGIN:VEVENT\r\nUID:early\r\nDTSTART;TZID=Berlin:02260105T023000\r\n"
                                     "DURATION:PT2H\r\nEND:VEVENT\r\n");
    // The event has no rule, and it is expected although its year lies far before the window,
    // which opens at 1970.
    const auto events = server::parseIcs(ics, 0, jan2027);
    ASSERT_EQ(events.size(), 1U);
    for (const std::string &at : {events.front().startsAt, events.front().endsAt}) {
        // The year needs its leading zero to be four digits long, or the text would not read back
        // as an instant. 02:30 and 04:30 at one hour ahead are 01:30Z and 03:30Z, so both stay on
        // 5 January.
        EXPECT_EQ(at.rfind("0226-01-05T", 0), 0U) << at;
        EXPECT_TRUE(server::parseIsoInstant(at).has_value()) << at;
    }
}

TEST(IcsFiles, ListedDatesThatNameNoRealDayAreLeftOut)
{
    const std::string ics = calendar("BEGIN:VEVENT\r\nUID:d\r\nDTSTART;VALUE=DATE:20260501\r\n"
                                     "RDATE;VALUE=DATE:20266820,20260701\r\nEND:VEVENT\r\n");
    // 20266820 would be month 68. Only that entry is dropped; the event and its other date stay.
    // An all-day event without an end lasts until the next midnight, written without a Z because
    // it belongs to no zone.
    EXPECT_EQ(spans(server::parseIcs(ics, jan2026, jan2027)),
              (std::vector<std::string>{"2026-05-01T00:00:00/2026-05-02T00:00:00", "2026-07-01T00:00:00/2026-07-02T00:00:00"}));
}

TEST(IcsImportCommand, ReportsWhatItSkippedQuietlyAndRefusesFoldersAndMissingDatabases)
{
    auto &server = sharedServer();
    auto person = newPerson(server, "icsreport");
    // The folder belongs to a server shared between tests, so the user name keeps the file names
    // apart.
    const auto file = server.dir() / (person.account.username + "-mixed.ics");
    std::ofstream(file) << calendar("BEGIN:VEVENT\r\nUID:good\r\nDTSTART:20250107T100000Z\r\nEND:VEVENT\r\n"
                                    "BEGIN:VEVENT\r\nUID:bad\r\nDTSTART:soon\r\nEND:VEVENT\r\n"
                                    "BEGIN:VEVENT\r\nUID:mars\r\nDTSTART;TZID=Mars/Olympus_Mons:20250107T100000\r\n"
                                    "END:VEVENT\r\n")
                           + "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:late\r\nDTSTART:20250109T100000Z\r\nEND:VEVENT\r\n";
    auto run = testkit::runServerCommand({"import-ics", "--db", server.dbPath().string(), "--user",
                                          person.account.email, "--feed", "Mixed", file.string()});
    // Skipped events do not make the import fail. The result goes to standard output, while
    // unknown zones and the cut-off warning go to standard error with the program's name in front.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "imported 2 events (2 occurrences) into \"Mixed\" for " + person.account.email
                           + "\nskipped 2 events: 1 in an unknown time zone, 1 without a readable start\n");
    EXPECT_EQ(run.err, "orvel-server: unknown time zone \"Mars/Olympus_Mons\" (1 event skipped)\n"
                       "orvel-server: warning: the file ends at line 21 without END:VCALENDAR; the complete events "
                       "before it were read\n");

    auto folder = testkit::runServerCommand({"import-ics", "--db", server.dbPath().string(), "--user",
                                             person.account.email, "--feed", "X", server.dir().string()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "orvel-server: " + server.dir().string() + " is a folder; give the path of an .ics file\n");

    // SQLite can create a missing file on opening, so a mistyped path could end up as a new, empty
    // database. The command has to report the path, and the last check makes sure that no file was
    // left there.
    const auto typo = server.dir() / "orvel.sqlitte";
    auto missing = testkit::runServerCommand({"import-ics", "--db", typo.string(), "--user", person.account.email,
                                              "--feed", "X", file.string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "orvel-server: there is no database at " + typo.string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(typo));
}

} // namespace
} // namespace orvel::servertest
