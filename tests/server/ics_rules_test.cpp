// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// How calendar files are read where programs and files disagree: clock changes, revisions,
// odd zone names, text that is not UTF-8 and rules that match rarely or never.
#include "server_test_support.h"

#include "core/time_text.h"
#include "ics/ics_import.h"

#include <algorithm>
#include <fstream>

namespace orvel::servertest {
namespace {

using server::CalendarOccurrence;
using server::IcsReport;

constexpr std::int64_t jan2026 = 1767225600; // 2026-01-01T00:00:00Z
// 2026 and 2027 have 365 days each, so the constants lie 31536000 seconds apart. 2028 is a leap
// year, which the test for 29 February relies on.
constexpr std::int64_t jan2027 = 1798761600;
constexpr std::int64_t jan2028 = 1830297600;
constexpr std::int64_t day = 86400;

std::string calendar(const std::string &body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//orvel tests//EN\r\n" + body + "END:VCALENDAR\r\n";
}

// Every property line passed in has to end with CRLF, because END:VEVENT is added straight after
// it.
std::string vevent(const std::string &lines)
{
    return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
}

// For tests where only the starts matter. An empty UID takes every event, and the sorting makes
// the expected lists independent of the reader's order.
std::vector<std::string> starts(const std::vector<CalendarOccurrence> &events, const std::string &uid = "")
{
    std::vector<std::string> out;
    for (const auto &e : events) {
        if (uid.empty() || e.uid == uid) {
            out.push_back(e.startsAt);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The same with the end added, for tests about lengths and moved ends.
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

using Strings = std::vector<std::string>;

TEST(IcsLengths, AnEndPastTheLastWritableDayIsClampedAndReadsBack)
{
    struct Case {
        const char *start;
        const char *startsAt;
        const char *endsAt;
    };
    // One case for each way to write a start. The clamped end keeps the form of its start: with a
    // Z for UTC and zoned times, without one for a floating time, and at midnight for an all-day
    // event.
    const Case cases[] = {
        {"DTSTART:20260105T090000Z", "2026-01-05T09:00:00Z", "9999-12-31T23:59:59Z"},
        {"DTSTART:20260105T090000", "2026-01-05T09:00:00", "9999-12-31T23:59:59"},
        {"DTSTART;TZID=Europe/Berlin:20260105T090000", "2026-01-05T08:00:00Z", "9999-12-31T23:59:59Z"},
        {"DTSTART;VALUE=DATE:20260105", "2026-01-05T00:00:00", "9999-12-31T00:00:00"},
    };
    for (const Case &c : cases) {
        // That many weeks are about 6 * 10^23 seconds, far more than 64 bits hold, so the length
        // has to be limited before it is added; a wrapped sum could end before the start. The
        // second event shows that reading goes on after the long one.
        const auto events = server::parseIcs(
            calendar(vevent(std::string("UID:long\r\n") + c.start + "\r\nDURATION:P999999999999999999W\r\n")
                     + vevent("UID:next\r\nDTSTART:20260106T090000Z\r\n")),
            jan2026, jan2027);
        ASSERT_EQ(events.size(), 2U) << c.start;
        EXPECT_EQ(spans(events, "long"), Strings{std::string(c.startsAt) + "/" + c.endsAt}) << c.start;
        EXPECT_TRUE(server::parseIsoInstant(events.front().endsAt).has_value()) << events.front().endsAt;
    }
}

TEST(IcsRules, RulesThatNeverMatchAreSkippedWithoutSearchingForever)
{
    IcsReport report;
    // None of these dates exist: 30 February, 31 April or June, and the 30th day from the end of
    // February. Stepping by minutes or seconds until one matched would not end, so the reader has
    // to see that the rule is empty.
    const auto events = server::parseIcs(calendar(vevent("UID:m\r\nDTSTART:20260101T000000Z\r\n"
                                                         "RRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30\r\n")
                                                  + vevent("UID:s\r\nDTSTART:20260101T000000Z\r\n"
                                                           "RRULE:FREQ=SECONDLY;BYMONTH=4,6;BYMONTHDAY=31\r\n")
                                                  + vevent("UID:d\r\nDTSTART;VALUE=DATE:20260101\r\n"
                                                           "RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=-30\r\n")
                                                  + vevent("UID:ok\r\nDTSTART:20260105T090000Z\r\n")),
                                         jan2026, jan2027, &report);
    EXPECT_EQ(starts(events), Strings{"2026-01-05T09:00:00Z"});
    EXPECT_EQ(report.events, 1);
    // The whole event is skipped, its own start included, and the reason is counted once for each
    // of the three.
    EXPECT_EQ(report.skipped, (std::map<std::string, int>{{"a rule that never produces an instance", 3}}));
}

TEST(IcsRules, ARareSecondlyRuleBegunLongAgoKeepsItsPhaseInTheWindow)
{
    // Every 30 seconds from 00:00:10, only in the first minute after nine.
    const auto events = server::parseIcs(calendar(vevent("UID:s\r\nDTSTART:20200101T000010Z\r\n"
                                                         "RRULE:FREQ=SECONDLY;INTERVAL=30;BYHOUR=9;BYMINUTE=0\r\n")),
                                         jan2026, jan2026 + 2 * day);
    // Steps of 30 seconds from second 10 fall on seconds 10 and 40 of each minute. A day holds
    // 2880 such steps exactly, so this still holds six years later: two starts a day over two
    // days. Counting from the window's start instead would give seconds 0 and 30.
    EXPECT_EQ(starts(events), (Strings{"2026-01-01T09:00:10Z", "2026-01-01T09:00:40Z", "2026-01-02T09:00:10Z",
                                       "2026-01-02T09:00:40Z"}));

    // Once in four years, the last of two times in its minute.
    const auto leap = server::parseIcs(
        calendar(vevent("UID:l\r\nDTSTART:20210101T000000Z\r\nRRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29;"
                        "BYHOUR=9;BYMINUTE=0;BYSECOND=0,30;BYSETPOS=-1\r\n")),
        jan2028, jan2028 + 60 * day);
    // BYSETPOS=-1 picks the last entry within each minute, so of seconds 0 and 30 only 30 is left.
    // The window is 60 days long and 29 February is day 31 + 29 = 60, its last day.
    EXPECT_EQ(starts(leap), Strings{"2028-02-29T09:00:30Z"});
}

TEST(IcsRules, RulesBegunLongAgoStepFromTheirStart)
{
    // 52,608 hours lie between the start and the window: the fifth hours fall at 02:00, 07:00 ...
    const std::string hourly = calendar(vevent("UID:h\r\nDTSTART:20200101T000000Z\r\nRRULE:FREQ=HOURLY;INTERVAL=5\r\n"));
    // 52,608 leaves a remainder of 3 when divided by 5, so the next step comes two hours into 1
    // January 2026. Three different window starts must give the same times, which shows that the
    // steps count from DTSTART and not from the window.
    for (const std::int64_t from : {jan2026 - 3 * day, jan2026 - 20 * day, jan2026}) {
        const auto events = server::parseIcs(hourly, from, jan2026 + day);
        const auto all = starts(events);
        // Earlier windows also return starts before 1 January. The list is sorted, so cutting it
        // at the first expected time leaves just that day; if the time is missing, the list is
        // empty and the comparison fails.
        const Strings inDay(std::find(all.begin(), all.end(), "2026-01-01T02:00:00Z"), all.end());
        EXPECT_EQ(inDay, (Strings{"2026-01-01T02:00:00Z", "2026-01-01T07:00:00Z", "2026-01-01T12:00:00Z",
                                  "2026-01-01T17:00:00Z", "2026-01-01T22:00:00Z"}))
            << from;
    }
    // Week 10 on Mondays, begun six years before the window: one day a year.
    const auto weekNo = server::parseIcs(
        calendar(vevent("UID:w\r\nDTSTART;VALUE=DATE:20200302\r\nRRULE:FREQ=YEARLY;BYWEEKNO=10;BYDAY=MO\r\n")), jan2026,
        jan2027);
    // Week 1 of 2026 begins on Monday 29 December 2025, and nine weeks later is 2 March.
    EXPECT_EQ(starts(weekNo), Strings{"2026-03-02T00:00:00"});
}

TEST(IcsRules, TimesTheClockSkipsAreLeftOutUncountedAndRepeatedTimesTakeTheFirst)
{
    struct Case {
        const char *zone;
        const char *start;
        const char *rule;
        Strings expected;
    };
    // Berlin springs forward on 2026-03-29 at 02:00, New York on 2026-03-08.
    const Case cases[] = {
        {"Europe/Berlin", "20260327T023000", "FREQ=DAILY;COUNT=5",
         {"2026-03-27T01:30:00Z", "2026-03-28T01:30:00Z", "2026-03-30T00:30:00Z", "2026-03-31T00:30:00Z",
          "2026-04-01T00:30:00Z"}},
        {"America/New_York", "20260306T023000", "FREQ=DAILY;COUNT=5",
         {"2026-03-06T07:30:00Z", "2026-03-07T07:30:00Z", "2026-03-09T06:30:00Z", "2026-03-10T06:30:00Z",
          "2026-03-11T06:30:00Z"}},
        {"Europe/Berlin", "20260329T010000", "FREQ=HOURLY;COUNT=3",
         {"2026-03-29T00:00:00Z", "2026-03-29T01:00:00Z", "2026-03-29T02:00:00Z"}},
    };
    // 02:30 does not exist on the day the clock goes forward, so that day is missing, yet five
    // starts still come out: the skipped one does not use up COUNT. After the change the same wall
    // time is an hour earlier in UTC, 00:30Z after 01:30Z in Berlin. The hourly rule goes from
    // 01:00 straight to 03:00 local time, which is an unbroken step in UTC.
    for (const Case &c : cases) {
        const auto events = server::parseIcs(calendar(vevent(std::string("UID:d\r\nDTSTART;TZID=") + c.zone + ":"
                                                             + c.start + "\r\nRRULE:" + c.rule + "\r\n")),
                                             jan2026, jan2027);
        EXPECT_EQ(starts(events), c.expected) << c.zone << " " << c.rule;
    }

    // A single start in the gap takes the offset before it; a repeated time its first pass.
    const auto single = server::parseIcs(
        calendar(vevent("UID:gap\r\nDTSTART;TZID=Europe/Berlin:20260329T023000\r\nDURATION:PT1H\r\n")
                 + vevent("UID:twice\r\nDTSTART;TZID=Europe/Berlin:20261025T023000\r\nDURATION:PT1H\r\n")),
        jan2026, jan2027);
    // With the offset of one hour that held before the change, 02:30 becomes 01:30Z, which clocks
    // in Berlin show as 03:30.
    EXPECT_EQ(spans(single, "gap"), Strings{"2026-03-29T01:30:00Z/2026-03-29T02:30:00Z"});
    // 02:30 comes twice that night. The first pass is still in summer time, 00:30Z; the second
    // would be 01:30Z.
    EXPECT_EQ(spans(single, "twice"), Strings{"2026-10-25T00:30:00Z/2026-10-25T01:30:00Z"});
}

TEST(IcsRules, ZonedMidnightsMatchTheDaysOfAnAllDaySeries)
{
    // Midnight of 6 January in that zone is 23:00Z on 5 January. Comparing by UTC date would
    // remove the 5th, so the local date has to be used for EXDATE and for RECURRENCE-ID. Of the
    // five days the 6th is removed and the 8th moves to the 12th.
    const auto events = server::parseIcs(
        calendar(vevent("UID:a\r\nDTSTART;VALUE=DATE:20260105\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                        "EXDATE;TZID=W. Europe Standard Time:20260106T000000\r\nSUMMARY:Series\r\n")
                 + vevent("UID:a\r\nRECURRENCE-ID;TZID=W. Europe Standard Time:20260108T000000\r\n"
                          "DTSTART;VALUE=DATE:20260112\r\nSUMMARY:Moved\r\n")),
        jan2026, jan2027);
    EXPECT_EQ(starts(events), (Strings{"2026-01-05T00:00:00", "2026-01-07T00:00:00", "2026-01-09T00:00:00",
                                       "2026-01-12T00:00:00"}));
}

TEST(IcsText, TextThatIsNotUtf8IsDecodedAndInvalidBytesReplaced)
{
    struct Case {
        std::string summary;
        std::string expected;
    };
    // A named CHARSET decides how the bytes are read. Without one, valid UTF-8 stays as it is and
    // a byte that does not fit is read as Windows-1252, where 0x80 is the euro sign. In the last
    // case a three-byte character is cut after two, and each of the two becomes a character of its
    // own. Literals are split where the next letter would otherwise belong to the hex escape.
    const Case cases[] = {
        {"SUMMARY:Caf\xe9 mit M\xfcller", "Caf\xc3\xa9 mit M\xc3\xbcller"},
        {"SUMMARY;CHARSET=ISO-8859-1:Gr\xfc\xdf" "e", "Gr\xc3\xbc\xc3\x9f" "e"},
        {"SUMMARY;CHARSET=ISO-8859-2:\xb3\xf3" "d\xbc", "\xc5\x82\xc3\xb3" "d\xc5\xba"},
        {"SUMMARY:K\xc3\xb6ln \x80 5", "K\xc3\xb6ln \xe2\x82\xac 5"},
        {"SUMMARY:Already \xc3\xa9", "Already \xc3\xa9"},
        {"SUMMARY:Cut \xe2\x82", "Cut \xc3\xa2\xe2\x80\x9a"},
    };
    for (const Case &c : cases) {
        const auto events = server::parseIcs(
            calendar(vevent("UID:t\r\nDTSTART:20260105T090000Z\r\n" + c.summary + "\r\nLOCATION:Z\xfcrich\r\n")),
            jan2026, jan2027);
        ASSERT_EQ(events.size(), 1U) << c.summary;
        EXPECT_EQ(events.front().summary, c.expected) << c.summary;
        // The location has a Latin byte and no CHARSET in every case, also beside a summary in
        // valid UTF-8. So the choice is made for each text and not once for the file.
        EXPECT_EQ(events.front().location, "Z\xc3\xbcrich");
    }
}

TEST(IcsFiles, AByteOrderMarkHidesNeitherTheCalendarNorItsZones)
{
    const std::string bom = "\xef\xbb\xbf";
    // The zone name exists only in this file, so its offset of three hours can come from nowhere
    // but this definition: 09:00 becomes 06:00Z. If the mark hid the start of the calendar, the
    // event would end up as skipped for an unknown zone.
    const std::string zone = "BEGIN:VTIMEZONE\r\nTZID:Office time\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                             "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    IcsReport report;
    const auto events = server::parseIcs(
        bom + calendar(zone + vevent("UID:z\r\nDTSTART;TZID=Office time:20260105T090000\r\n")), jan2026, jan2027,
        &report);
    EXPECT_EQ(starts(events), Strings{"2026-01-05T06:00:00Z"});
    EXPECT_TRUE(report.skipped.empty());

    IcsReport empty;
    // A calendar without events is valid as long as it is closed; it gives no occurrences and
    // still counts as one calendar.
    EXPECT_NO_THROW((void)server::parseIcs(bom + calendar(""), jan2026, jan2027, &empty));
    EXPECT_EQ(empty.calendars, 1);
}

TEST(IcsZones, ZoneNamesUnderAProgramsPrefixAreFound)
{
    // The prefixes have different shapes and the zone names different lengths. Taking a fixed
    // number of parts from the end would not do: America/New_York has two,
    // America/Indiana/Indianapolis has three.
    const auto events = server::parseIcs(
        calendar(vevent("UID:ny\r\nDTSTART;TZID=/mozilla.org/20070129_1/America/New_York:20260105T090000\r\n")
                 + vevent("UID:chi\r\nDTSTART;TZID=/softwarestudio.org/Olson_20011030_5/America/Chicago:"
                          "20260105T090000\r\n")
                 + vevent("UID:ind\r\nDTSTART;TZID=/example.com/zones/America/Indiana/Indianapolis:"
                          "20260105T090000\r\n")),
        jan2026, jan2027);
    EXPECT_EQ(starts(events, "ny"), Strings{"2026-01-05T14:00:00Z"});
    EXPECT_EQ(starts(events, "chi"), Strings{"2026-01-05T15:00:00Z"});
    EXPECT_EQ(starts(events, "ind"), Strings{"2026-01-05T14:00:00Z"});
}

TEST(IcsRevisions, TheHighestSequenceThenTheLatestStampWins)
{
    IcsReport report;
    // For "r" the highest SEQUENCE stands in the middle of the file and has the oldest stamp, so
    // neither position nor date can pick it by accident. The two versions of "s" have no SEQUENCE,
    // which makes them equal and leaves the choice to DTSTAMP.
    const auto events = server::parseIcs(
        calendar(vevent("UID:r\r\nSEQUENCE:1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260105T090000Z\r\n"
                        "RRULE:FREQ=DAILY;COUNT=2\r\nSUMMARY:First\r\n")
                 + vevent("UID:r\r\nSEQUENCE:3\r\nDTSTAMP:20251201T000000Z\r\nDTSTART:20260105T100000Z\r\n"
                          "RRULE:FREQ=DAILY;COUNT=2\r\nSUMMARY:Third\r\n")
                 + vevent("UID:r\r\nSEQUENCE:2\r\nDTSTAMP:20260102T000000Z\r\nDTSTART:20260105T110000Z\r\n"
                          "RRULE:FREQ=DAILY;COUNT=2\r\n")
                 + vevent("UID:s\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260105T090000Z\r\nSUMMARY:Old\r\n")
                 + vevent("UID:s\r\nDTSTAMP:20260103T000000Z\r\nDTSTART:20260105T120000Z\r\nSUMMARY:New\r\n")),
        jan2026, jan2027, &report);
    // Only the times of the winning revision appear; the rules of the other two add no instances.
    EXPECT_EQ(starts(events, "r"), (Strings{"2026-01-05T10:00:00Z", "2026-01-06T10:00:00Z"}));
    EXPECT_EQ(starts(events, "s"), Strings{"2026-01-05T12:00:00Z"});
    EXPECT_EQ(report.events, 2);
    // Two older versions of "r" and one of "s" make three.
    EXPECT_EQ(report.skipped, (std::map<std::string, int>{{"superseded by a later revision", 3}}));
}

TEST(IcsLengths, AFloatingEndBesideAZonedStartIsReadInTheStartsZone)
{
    // DTEND has neither a zone nor a Z. Read as New York time, 10:00 is 15:00Z, one hour after the
    // start; read as UTC it would lie four hours before the start.
    const auto events = server::parseIcs(
        calendar(vevent("UID:f\r\nDTSTART;TZID=America/New_York:20260105T090000\r\nDTEND:20260105T100000\r\n")
                 + vevent("UID:w\r\nDTSTART;TZID=America/New_York:20260105T090000\r\nDTEND:20260105T100000\r\n"
                          "RRULE:FREQ=WEEKLY;COUNT=2\r\n")),
        jan2026, jan2027);
    EXPECT_EQ(spans(events, "f"), Strings{"2026-01-05T14:00:00Z/2026-01-05T15:00:00Z"});
    // The length of one hour worked out for the first instance carries over to the repeat.
    EXPECT_EQ(spans(events, "w"),
              (Strings{"2026-01-05T14:00:00Z/2026-01-05T15:00:00Z", "2026-01-12T14:00:00Z/2026-01-12T15:00:00Z"}));
}

TEST(IcsRules, TheStartBelongsToTheSetWhateverTheRuleSays)
{
    const auto events = server::parseIcs(
        calendar(vevent("UID:u\r\nDTSTART:20260105T090000Z\r\nRRULE:FREQ=DAILY;UNTIL=20260101T000000Z\r\n")
                 + vevent("UID:c\r\nDTSTART:20260105T090000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=TU;COUNT=2\r\n")),
        jan2026, jan2027);
    // UNTIL lies before the start, so the rule itself gives nothing, and the start is the one
    // instance left.
    EXPECT_EQ(starts(events, "u"), Strings{"2026-01-05T09:00:00Z"});
    // The start counts as the first of COUNT.
    EXPECT_EQ(starts(events, "c"), (Strings{"2026-01-05T09:00:00Z", "2026-01-06T09:00:00Z"}));
}

TEST(IcsRules, YearlyRulesByWeekNumberAndByMonthDayCoverTheWholeYear)
{
    const auto events = server::parseIcs(
        calendar(vevent("UID:w\r\nDTSTART:20260302T090000Z\r\nRRULE:FREQ=YEARLY;BYWEEKNO=10;COUNT=2\r\n")
                 + vevent("UID:f\r\nDTSTART:20260213T090000Z\r\nRRULE:FREQ=YEARLY;BYMONTHDAY=13;BYDAY=FR\r\n")),
        jan2026, jan2028);
    // Without BYDAY the weekday comes from the start, a Monday. Week 1 of 2027 begins on 4
    // January, so week 10 begins on 8 March and not on the same date as the year before.
    EXPECT_EQ(starts(events, "w"), (Strings{"2026-03-02T09:00:00Z", "2027-03-08T09:00:00Z"}));
    // With BYMONTHDAY and no BYMONTH, each month of the year is looked at, not just the month of
    // the start; BYDAY then keeps the 13ths that are Fridays: three in 2026 and one in 2027.
    EXPECT_EQ(starts(events, "f"), (Strings{"2026-02-13T09:00:00Z", "2026-03-13T09:00:00Z", "2026-11-13T09:00:00Z",
                                            "2027-08-13T09:00:00Z"}));
}

TEST(IcsRules, MinutelyStepsKeepTheirPhaseAcrossHours)
{
    const auto events = server::parseIcs(
        calendar(vevent("UID:m\r\nDTSTART:20260105T083000Z\r\n"
                        "RRULE:FREQ=MINUTELY;INTERVAL=45;BYHOUR=9,10;UNTIL=20260105T120000Z\r\n")),
        jan2026, jan2027);
    // From 08:30 the steps are 09:15, 10:00, 10:45 and 11:30, and the last falls outside BYHOUR.
    // Starting again at each full hour would give 09:00 and 09:45 instead. 08:30 is outside those
    // hours too and appears because it is the start.
    EXPECT_EQ(starts(events), (Strings{"2026-01-05T08:30:00Z", "2026-01-05T09:15:00Z", "2026-01-05T10:00:00Z",
                                       "2026-01-05T10:45:00Z"}));
}

TEST(IcsRules, ThisAndFutureMovesTheLaterInstancesToo)
{
    const auto events = server::parseIcs(
        calendar(vevent("UID:t\r\nDTSTART:20260105T090000Z\r\nDTEND:20260105T100000Z\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
                        "SUMMARY:Weekly\r\n")
                 + vevent("UID:t\r\nRECURRENCE-ID;RANGE=THISANDFUTURE:20260112T090000Z\r\n"
                          "DTSTART:20260112T110000Z\r\nDTEND:20260112T123000Z\r\nSUMMARY:Later\r\n")),
        jan2026, jan2027);
    // The change applies from the named instance on: two hours later, and 90 minutes long in place
    // of 60. The instances of 19 and 26 January follow it although the file has no entries for
    // them, while 5 January stays as it was.
    EXPECT_EQ(spans(events), (Strings{"2026-01-05T09:00:00Z/2026-01-05T10:00:00Z",
                                      "2026-01-12T11:00:00Z/2026-01-12T12:30:00Z",
                                      "2026-01-19T11:00:00Z/2026-01-19T12:30:00Z",
                                      "2026-01-26T11:00:00Z/2026-01-26T12:30:00Z"}));
    for (const auto &e : events) {
        // Comparing as text works because ISO dates sort by time, and "2026-01-12T..." sorts after
        // the shorter "2026-01-12". So the moved instance itself counts as "Later".
        EXPECT_EQ(e.summary, e.startsAt < "2026-01-12" ? "Weekly" : "Later") << e.startsAt;
    }
}

TEST(IcsImportCommand, AFileCutShortKeepsTheFeedItWouldShrinkUnlessReplaceIsGiven)
{
    auto &server = sharedServer();
    auto person = newPerson(server, "icscut");
    const auto whole = server.dir() / (person.account.username + "-whole.ics");
    const auto cut = server.dir() / (person.account.username + "-cut.ics");
    std::ofstream(whole) << calendar(vevent("UID:a\r\nDTSTART:20260105T090000Z\r\n")
                                     + vevent("UID:b\r\nDTSTART:20260106T090000Z\r\n")
                                     + vevent("UID:c\r\nDTSTART:20260107T090000Z\r\n"));
    // This file has one complete event and breaks off inside the second, where the whole file has
    // three.
    std::ofstream(cut) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + vevent("UID:a\r\nDTSTART:20260105T090000Z\r\n")
                              + "BEGIN:VEVENT\r\nUID:b\r\nDTST";
    // Runs the import into the same feed each time, so the steps below build on one another: three
    // events, refused, replaced, replaced again. The option goes in before the file name, which
    // stays last.
    const auto import = [&](const std::filesystem::path &file, bool replace) {
        std::vector<std::string> args{"import-ics", "--db", server.dbPath().string(), "--user", person.account.email,
                                      "--feed", "Work"};
        if (replace) {
            args.emplace_back("--replace");
        }
        args.push_back(file.string());
        return testkit::runServerCommand(args);
    };
    // Asks the running server and not the file, so it sees what the command left in the database.
    // The range covers all three events. EXPECT is used because ASSERT can't leave a function that
    // returns a value.
    const auto eventsHeld = [&] {
        auto reply = person.api().get("/api/calendar-events/?from=2026-01-04&to=2026-01-08");
        EXPECT_EQ(reply.status, 200);
        return reply.object().at("events").as_array().size();
    };

    ASSERT_EQ(import(whole, false).status, 0);
    ASSERT_EQ(eventsHeld(), 3U);

    // One complete event would take the place of three, so the command stops with status 1, prints
    // no result and leaves the feed as it is.
    const auto kept = import(cut, false);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.out, "");
    EXPECT_NE(kept.err.find("orvel-server: the file is cut off and holds 1 complete event where \"Work\" has 3; "
                            "the feed was kept (--replace replaces it anyway)\n"),
              std::string::npos)
        << kept.err;
    EXPECT_EQ(eventsHeld(), 3U);

    const auto replaced = import(cut, true);
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(eventsHeld(), 1U);

    // A cut-off file that holds no fewer events than the feed replaces it as before.
    const auto grown = import(cut, false);
    EXPECT_EQ(grown.status, 0) << grown.err;
    EXPECT_EQ(eventsHeld(), 1U);
}

TEST(CalendarEvents, StoredTextThatIsNotUtf8IsAnsweredAsUtf8)
{
    auto &server = sharedServer();
    auto person = newPerson(server, "icsbytes");
    const auto file = server.dir() / (person.account.username + ".ics");
    // The UID is made from the user name, so the UPDATE below changes only this person's event in
    // the shared database.
    const std::string uid = person.account.username + "-old";
    std::ofstream(file) << calendar(vevent("UID:" + uid + "\r\nDTSTART:20260105T090000Z\r\nSUMMARY:x\r\n"));
    ASSERT_EQ(testkit::runServerCommand({"import-ics", "--db", server.dbPath().string(), "--user", person.account.email,
                                         "--feed", "Old", file.string()})
                  .status,
              0);
    {
        // As an earlier import stored it: the bytes of the file.
        server::Database db(server.dbPath().string(), server::Database::Open::MustExist);
        // The import decodes text itself, so the raw bytes have to be written past it with SQL.
        // The block closes this connection before the server is asked.
        auto conn = db.acquire();
        conn->query("UPDATE events SET summary = ?1, location = ?2 WHERE uid = ?3", std::string("Caf\xe9"),
                    std::string("\xff"), uid)
            .run();
    }
    auto reply = person.api().get("/api/calendar-events/?from=2026-01-05&to=2026-01-05");
    ASSERT_EQ(reply.status, 200);
    const auto events = reply.object().at("events").as_array();
    ASSERT_EQ(events.size(), 1U);
    // Decoding happens on the way out as well: 0xE9 becomes é, and 0xFF, a byte that does not
    // occur in UTF-8, becomes ÿ. Sent as stored, they would make the JSON answer invalid.
    EXPECT_EQ(text(events[0].as_object(), "summary"), "Caf\xc3\xa9");
    EXPECT_EQ(text(events[0].as_object(), "location"), "\xc3\xbf");
}

} // namespace
} // namespace orvel::servertest
