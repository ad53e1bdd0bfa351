// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/attachment.h"
#include "models/calendar_event.h"
#include "models/category.h"
#include "models/invitation.h"
#include "models/public_link.h"
#include "models/record_error.h"
#include "models/reminder.h"
#include "models/share.h"
#include "models/todo.h"
#include "models/user.h"
#include "support/zone_guard.h"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orvel;

namespace {

// Malformed text makes the parser throw its own error, which is not a RecordError, so a slip in a
// test's JSON is not mistaken for a refused record.
boost::json::value json(const std::string& text)
{
    return boost::json::parse(text);
}

// Returns the message a record type gives for bad input. If the record is read after all, the
// fixed text at the end comes back, which equals none of the expected messages and so fails the
// comparison.
template <typename Record>
std::string errorOf(const std::string& text)
{
    try {
        // The record itself is not wanted, only whether reading it throws.
        static_cast<void>(Record::fromJson(json(text)));
    } catch (const RecordError& error) {
        return error.what();
    }
    return "(read without error)";
}

// A wall time in the local zone. It gives the Berlin time its name promises as long as the test
// program runs in that zone.
QDateTime berlin(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

} // namespace

TEST(Records, EveryRecordRefusesAValueThatIsNotAnObject)
{
    // The record types have no common base here, so each reader is wrapped in a function of one
    // shape and paired with the name its error message must start with.
    const std::pair<const char*, std::function<void(const boost::json::value&)>> readers[] = {
        {"Todo", [](const auto& v) { static_cast<void>(Todo::fromJson(v)); }},
        {"Reminder", [](const auto& v) { static_cast<void>(Reminder::fromJson(v)); }},
        {"Attachment", [](const auto& v) { static_cast<void>(Attachment::fromJson(v)); }},
        {"Category", [](const auto& v) { static_cast<void>(Category::fromJson(v)); }},
        {"User", [](const auto& v) { static_cast<void>(User::fromJson(v)); }},
        {"CalendarEvent", [](const auto& v) { static_cast<void>(CalendarEvent::fromJson(v)); }},
        {"Share", [](const auto& v) { static_cast<void>(Share::fromJson(v)); }},
        {"PublicLink", [](const auto& v) { static_cast<void>(PublicLink::fromJson(v)); }},
        {"Invitation", [](const auto& v) { static_cast<void>(Invitation::fromJson(v)); }},
    };
    for (const auto& [name, read] : readers) {
        // One value for each other shape: null, a list, a number and a text. The list holds a
        // proper object, which must not be unpacked.
        for (const char* text : {"null", "[{\"id\": 1}]", "3", "\"x\""}) {
            try {
                read(json(text));
                // Reached only when the reader did not throw, which is the failure this test looks
                // for.
                ADD_FAILURE() << name << " read " << text;
            } catch (const RecordError& error) {
                // rfind with position 0 tests the start of the message, so whatever follows
                // "expected an object" is left open.
                EXPECT_EQ(std::string(error.what()).rfind(std::string(name) + ": expected an object", 0), 0U)
                    << error.what();
            }
        }
    }
}

TEST(Reminder, InstantIsConvertedToLocalTimeAcrossClockChanges)
{
    struct Case {
        const char* remindAt;
        QDateTime local;
        int offsetHours;
    };
    // Offsets are in whole hours, 1 in winter and 2 in summer. For example 09:00 at -0400 is 13:00
    // UTC, and on the day the clocks have gone back that is 14:00 in Berlin, with the 250
    // milliseconds kept.
    const Case cases[] = {
        {"2025-03-30T00:30:00Z", berlin(2025, 3, 30, 1, 30), 1},
        {"2025-03-30T01:30:00Z", berlin(2025, 3, 30, 3, 30), 2},
        {"2025-03-30T12:00:00+05:30", berlin(2025, 3, 30, 8, 30), 2},
        // The hour that repeats when clocks go back, once in summer and once in winter time.
        {"2025-10-26T00:30:00Z", berlin(2025, 10, 26, 2, 30), 2},
        {"2025-10-26T01:30:00Z", berlin(2025, 10, 26, 2, 30), 1},
        {"2025-10-26T09:00:00.250-0400", berlin(2025, 10, 26, 14, 0).addMSecs(250), 1},
        {"2025-07-01 08:00:00", berlin(2025, 7, 1, 8, 0), 2},
        // Wall time that the spring change skipped still gives a real moment.
        {"2025-03-30T02:30:00", berlin(2025, 3, 30, 3, 30), 2},
    };
    for (const Case& c : cases) {
        const Reminder reminder = Reminder::fromJson(json(std::string(R"({"id": 3, "remind_at": ")") + c.remindAt + "\"}"));
        EXPECT_EQ(reminder.id, 3);
        ASSERT_TRUE(reminder.remindAt.isValid()) << c.remindAt;
        // A reminder is converted to local time whatever offset it was sent with, unlike the times
        // of a calendar event further down.
        EXPECT_EQ(reminder.remindAt.timeSpec(), Qt::LocalTime) << c.remindAt;
        EXPECT_EQ(reminder.remindAt.date(), c.local.date()) << c.remindAt;
        EXPECT_EQ(reminder.remindAt.time(), c.local.time()) << c.remindAt;
        // The offset is what separates the two rows at 2:30 on 26 October: date and time are
        // equal, but the first is two hours from UTC and the second one.
        EXPECT_EQ(reminder.remindAt.offsetFromUtc(), c.offsetHours * 3600) << c.remindAt;
    }
}

TEST(Reminder, AZoneChangeIsFollowedByTheNextConversion)
{
    // The same moment read under one zone, then another, then the first again: each reading is
    // that zone's wall time for the one instant, never a wall time kept from the zone before.
    const QDateTime instant(QDate(2026, 3, 5), QTime(7, 0), Qt::UTC);
    struct Case {
        const char* zone;
        QTime wall;
    };
    // 7:00 UTC is 8:00 in Berlin and 12:30 in Kolkata. New York is still on winter time on 5
    // March, five hours behind, so it shows 2:00. Berlin comes again at the end to show that the
    // zones between leave nothing behind.
    const Case cases[] = {{"Europe/Berlin", QTime(8, 0)}, {"America/New_York", QTime(2, 0)},
                          {"Asia/Kolkata", QTime(12, 30)}, {"Europe/Berlin", QTime(8, 0)}};
    for (const Case& c : cases) {
        const test::ZoneGuard zone(c.zone);
        // The record is read anew under each zone. The test says nothing about a reminder that was
        // read before the zone changed.
        const Reminder reminder = Reminder::fromJson(json(R"({"id": 3, "remind_at": "2026-03-05T07:00:00Z"})"));
        EXPECT_EQ(reminder.remindAt.time(), c.wall) << c.zone;
        // The wall time differs from row to row, but the moment behind it must not.
        EXPECT_EQ(reminder.remindAt.toMSecsSinceEpoch(), instant.toMSecsSinceEpoch()) << c.zone;
    }
}

TEST(Reminder, UnreadableReminder)
{
    // A field that is absent, null or empty gives a message of its own, so the cause can be told
    // from the text alone.
    EXPECT_EQ(errorOf<Reminder>(R"({"id": 1})"), R"(Reminder: "remind_at" is missing)");
    EXPECT_EQ(errorOf<Reminder>(R"({"id": 1, "remind_at": null})"),
              R"(Reminder: "remind_at" must be a date-time text, got null)");
    EXPECT_EQ(errorOf<Reminder>(R"({"id": 1, "remind_at": ""})"),
              R"(Reminder: "remind_at" must be an ISO-8601 date-time, got "")");
    // The date is fine here, so the missing id alone is enough to refuse the record.
    EXPECT_EQ(errorOf<Reminder>(R"({"remind_at": "2025-01-01"})"), R"(Reminder: "id" is missing)");
}

TEST(Reminder, LabelNamesThePositionAndTheLastOne)
{
    // The index counts from 0, the label from 1.
    struct Case {
        int index;
        int count;
        const char* label;
    };
    // The last position is "Final" whatever its number, and so are an index past the end (5 of 3)
    // and an empty list (0 of 0). 11 to 13 take "th" although they end in 1 to 3, and 111 follows
    // the same rule, while 21 and 101 take "st".
    const Case cases[] = {
        {0, 1, "Final reminder"}, {0, 3, "1st reminder"}, {1, 3, "2nd reminder"}, {2, 3, "Final reminder"},
        {2, 5, "3rd reminder"},   {3, 5, "4th reminder"}, {10, 20, "11th reminder"}, {11, 20, "12th reminder"},
        {12, 20, "13th reminder"}, {20, 30, "21st reminder"}, {21, 30, "22nd reminder"}, {22, 30, "23rd reminder"},
        {110, 200, "111th reminder"}, {100, 200, "101st reminder"}, {5, 3, "Final reminder"}, {0, 0, "Final reminder"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reminder::labelFor(c.index, c.count), QString::fromLatin1(c.label)) << c.index << "/" << c.count;
}

// Texts that were not sent are left empty except for the name, which falls back to "file" so that
// there is something to show.
TEST(Attachment, DefaultsAndCheckedSize)
{
    const Attachment attachment = Attachment::fromJson(json(R"({"id": 4, "size_bytes": 10})"));
    EXPECT_EQ(attachment.id, 4);
    EXPECT_EQ(attachment.name, QStringLiteral("file"));
    EXPECT_EQ(attachment.sizeLabel, QString());
    EXPECT_EQ(attachment.contentType, QString());
    EXPECT_EQ(attachment.url, QString());
    // A size with a fraction is an error and is not rounded.
    EXPECT_EQ(errorOf<Attachment>(R"({"id": 4, "size_bytes": 1.5})"),
              R"(Attachment: "size_bytes" must be an integer, got decimal number)");
    EXPECT_EQ(errorOf<Attachment>(R"({"id": 4, "url": 3})"), R"(Attachment: "url" must be text, got number)");
}

TEST(Category, DefaultsAndDerivedValues)
{
    // The smallest group that can be read: an id and a name. The checks below fix what stands in
    // for the rest.
    const Category group = Category::fromJson(json(R"({"id": 2, "name": "Home"})"));
    EXPECT_EQ(group.color, QStringLiteral("#14b8a6"));
    // The colour text is turned into a number with the alpha byte set to FF, so the six digits
    // come out fully opaque.
    EXPECT_EQ(group.colorValue(), 0xFF14B8A6U);
    EXPECT_EQ(group.todoCount, 0);
    // A group at the top has no parent at all, which is different from a parent with the id 0.
    EXPECT_FALSE(group.parent);
    EXPECT_FALSE(group.parentName);
    // When no access is sent, the group counts as the user's own and can be edited.
    EXPECT_TRUE(group.canEdit());
    EXPECT_TRUE(group.isMine());
    EXPECT_FALSE(group.sharedWithMe());
    EXPECT_FALSE(group.isShared);
    EXPECT_EQ(group.shareCount, 0);
    EXPECT_FALSE(group.ownerName);
    EXPECT_EQ(group.pathLabel(), QStringLiteral("Home"));

    const Category shared = Category::fromJson(json(R"({"id": 3, "name": "Garden", "color": "#zzz",
        "todo_count": 4, "parent": 2, "parent_name": "Home", "access": "read", "is_shared": true,
        "share_count": 2, "owner_name": "Sam"})"));
    // "#zzz" is no hex number, so the value falls back to the default colour instead of failing
    // the whole record.
    EXPECT_EQ(shared.colorValue(), 0xFF14B8A6U);
    EXPECT_EQ(shared.todoCount, 4);
    EXPECT_EQ(shared.parent, 2);
    // The label is put together from parent_name and the group's own name; the parent group does
    // not have to be loaded.
    EXPECT_EQ(shared.pathLabel(), QStringLiteral("Home / Garden"));
    EXPECT_FALSE(shared.canEdit());
    EXPECT_TRUE(shared.sharedWithMe());
    EXPECT_EQ(shared.shareCount, 2);
    EXPECT_EQ(shared.ownerName, QStringLiteral("Sam"));

    // An empty parent name counts as none. Otherwise the label would begin with a bare separator.
    const Category emptyParent = Category::fromJson(json(R"({"id": 3, "name": "Garden", "parent_name": ""})"));
    EXPECT_FALSE(emptyParent.parentName);
    EXPECT_EQ(emptyParent.pathLabel(), QStringLiteral("Garden"));

    EXPECT_EQ(errorOf<Category>(R"({"id": 3})"), R"(Category: "name" is missing)");
    // 1.0 is refused although it is a whole number: the JSON type decides, not the value.
    EXPECT_EQ(errorOf<Category>(R"({"id": 3, "name": "x", "parent": 1.0})"),
              R"(Category: "parent" must be an integer, got decimal number)");
}

TEST(Colour, RuleKeepsTheLowTwentyFourBitsOpaque)
{
    // This colour occurs in no other row, so a result equal to it can only come from the fallback.
    constexpr Argb fallback = 0xFF123456;
    struct Case {
        const char* text;
        Argb colour;
    };
    // The # is dropped wherever it stands, the rest is read as one hex number, and its low 24 bits
    // are kept behind an alpha of FF. So "#80ff0000" loses its 80, and "#abc" is 000ABC, not the
    // doubled AABBCC known from CSS. Sixteen digits still fit 64 bits; a seventeenth makes the
    // number too large and gives the fallback.
    const Case cases[] = {
        {"#14b8a6", 0xFF14B8A6}, {"#14B8A6", 0xFF14B8A6}, {"14b8a6", 0xFF14B8A6},
        {"#80ff0000", 0xFFFF0000}, {"#00000000", 0xFF000000}, {"#abc", 0xFF000ABC},
        {"ab#cdef", 0xFFABCDEF}, {"#zzz", fallback}, {"#", fallback}, {"", fallback},
        {"# 14b8a6", fallback}, {"#-1", fallback}, {"#0x12", fallback},
        {"#ffffffffffffffff", 0xFFFFFFFF}, {"#1ffffffffffffffff", fallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourFromHex(QString::fromLatin1(c.text), fallback), c.colour) << c.text;
}

TEST(User, DisplayNameAndInitials)
{
    struct Case {
        const char* name;
        const char* username;
        const char* email;
        const char* displayName;
        const char* initials;
    };
    // The name is used first, then the username, then the email. A name of blanks is not empty, so
    // it is shown as it is, yet it yields no initials. Initials are the first two characters of
    // the trimmed display name in capitals, not one from each word: "Robin Berg" gives RO.
    const Case cases[] = {
        {"", "", "kim", "kim", "KI"},
        {"a", "", "", "a", "A"},
        {"", "", "", "", ""},
        {"Robin Berg", "rb", "r@x.test", "Robin Berg", "RO"},
        {"", "sam", "s@x.test", "sam", "SA"},
        {" b", "", "", " b", "B"},
        {"  ", "", "", "  ", ""},
        {" ", "", "", " ", ""},
    };
    for (const Case& c : cases) {
        User user;
        user.name = QString::fromLatin1(c.name);
        user.username = QString::fromLatin1(c.username);
        user.email = QString::fromLatin1(c.email);
        EXPECT_EQ(user.displayName(), QString::fromLatin1(c.displayName)) << c.name;
        EXPECT_EQ(user.initials(), QString::fromLatin1(c.initials)) << c.name;
    }
    // The emoji takes two UTF-16 units but counts as one character. Cutting after two units would
    // lose the x, and cutting after one would split the emoji.
    User emoji;
    emoji.name = QStringLiteral("\U0001F600x");
    EXPECT_EQ(emoji.initials(), QStringLiteral("\U0001F600X"));
}

TEST(User, WeekStartIsTheWireDayPlusOne)
{
    struct Case {
        const char* json;
        int weekStartsOn;
    };
    // The service counts days from 0 to 6 and the record from 1 to 7, so 2 becomes 3. A value that
    // is absent, null or out of range gives 1, so the result is a valid day in every row.
    const Case cases[] = {
        {R"({"id": 1})", 1}, {R"({"id": 1, "week_starts_on": null})", 1}, {R"({"id": 1, "week_starts_on": 0})", 1},
        {R"({"id": 1, "week_starts_on": 6})", 7}, {R"({"id": 1, "week_starts_on": 2})", 3},
        {R"({"id": 1, "week_starts_on": 7})", 1}, {R"({"id": 1, "week_starts_on": -1})", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(User::fromJson(json(c.json)).weekStartsOn, c.weekStartsOn) << c.json;

    const User user = User::fromJson(json(R"({"id": 1, "email": "e@x.test", "username": "u", "name": "N",
        "show_weekend": true})"));
    EXPECT_EQ(user.email, QStringLiteral("e@x.test"));
    EXPECT_EQ(user.username, QStringLiteral("u"));
    EXPECT_EQ(user.name, QStringLiteral("N"));
    EXPECT_TRUE(user.showWeekend);
    EXPECT_EQ(errorOf<User>(R"({"email": "e@x.test"})"), R"(User: "id" is missing)");
    // A number out of range is replaced quietly, but a value of the wrong type is an error.
    EXPECT_EQ(errorOf<User>(R"({"id": 1, "week_starts_on": "monday"})"),
              R"(User: "week_starts_on" must be an integer, got text)");
}

TEST(CalendarEvent, TimesAreKeptAsParsed)
{
    // The two times have different offsets on purpose: each must keep its own and not be brought
    // to a common or local zone.
    const CalendarEvent offset = CalendarEvent::fromJson(json(R"({"id": 1, "summary": "Standup",
        "starts_at": "2025-03-30T09:00:00+05:00", "ends_at": "2025-03-30T09:15:00Z", "all_day": false,
        "location": "Room 1", "feed_name": "Work", "colour": "#0ea5e9"})"));
    EXPECT_EQ(offset.summary, QStringLiteral("Standup"));
    EXPECT_EQ(offset.startsAt.timeSpec(), Qt::OffsetFromUTC);
    EXPECT_EQ(offset.startsAt.offsetFromUtc(), 5 * 3600);
    // Still 9:00 at +05:00 as sent. In Berlin the same moment would read 6:00.
    EXPECT_EQ(offset.startsAt.time(), QTime(9, 0));
    EXPECT_EQ(offset.endsAt.timeSpec(), Qt::UTC);
    EXPECT_EQ(offset.endsAt.time(), QTime(9, 15));
    EXPECT_EQ(offset.colour(), 0xFF0EA5E9U);

    // A summary of blanks, times without an offset, and no colour, to show the values that take
    // their place.
    const CalendarEvent wall = CalendarEvent::fromJson(json(R"({"id": 1, "summary": "   ",
        "starts_at": "2025-10-26T02:30:00", "ends_at": "2025-10-26"})"));
    EXPECT_EQ(wall.summary, QStringLiteral("Busy"));
    // Without an offset the time is taken as local. 2:30 comes twice on this day, and the test
    // checks the wall time, not which of the two is meant.
    EXPECT_EQ(wall.startsAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(wall.startsAt.time(), QTime(2, 30));
    // A date alone ends the event at local midnight of that day.
    EXPECT_EQ(wall.endsAt, berlin(2025, 10, 26, 0, 0));
    EXPECT_EQ(wall.colourHex, QStringLiteral("#8b5cf6"));
    EXPECT_EQ(wall.colour(), 0xFF8B5CF6U);
}

TEST(CalendarEvent, UnreadableEvent)
{
    // A valid start and end, spliced into the rows below so that the one field under test is the
    // only thing wrong with the event.
    const std::string times = R"("starts_at": "2025-01-01T10:00:00Z", "ends_at": "2025-01-01T11:00:00Z")";
    struct Case {
        std::string json;
        const char* error;
    };
    // Optional fields are checked too when they are present: a wrong type in "location" or
    // "all_day" refuses the event and does not fall back to the default. The message names the
    // field and the type that was found.
    const Case cases[] = {
        {"{" + times + "}", R"(CalendarEvent: "id" is missing)"},
        {R"({"id": 1, "starts_at": "2025-01-01T10:00:00Z"})", R"(CalendarEvent: "ends_at" is missing)"},
        {R"({"id": 1, "starts_at": "tomorrow", "ends_at": "2025-01-01T11:00:00Z"})",
         R"(CalendarEvent: "starts_at" must be an ISO-8601 date-time, got "tomorrow")"},
        {R"({"id": 1, "location": 4, )" + times + "}", R"(CalendarEvent: "location" must be text, got number)"},
        {R"({"id": 1, "all_day": "no", )" + times + "}", R"(CalendarEvent: "all_day" must be a flag, got text)"},
        {R"({"id": 1, "feed_name": [], )" + times + "}", R"(CalendarEvent: "feed_name" must be text, got list)"},
        {R"({"id": 1, "summary": {}, )" + times + "}", R"(CalendarEvent: "summary" must be text, got object)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf<CalendarEvent>(c.json), c.error) << c.json;
}

TEST(Share, DefaultsAndStatus)
{
    // An address and an id are enough. A share that does not say more grants reading and waits for
    // an answer.
    const Share share = Share::fromJson(json(R"({"id": 1, "email": "a@x.test"})"));
    EXPECT_EQ(share.email, QStringLiteral("a@x.test"));
    EXPECT_EQ(share.access, QStringLiteral("read"));
    EXPECT_EQ(share.status, QStringLiteral("waiting"));
    EXPECT_TRUE(share.isWaiting());
    EXPECT_FALSE(share.isInvited());
    // No person is known yet, which is an empty optional and not an empty name.
    EXPECT_FALSE(share.person);
    EXPECT_EQ(share.inviteUrl, QString());
    EXPECT_FALSE(share.lastSeenAt);

    const Share invited = Share::fromJson(json(R"({"id": 1, "email": "a@x.test", "access": "write",
        "status": "invited", "person": "Ann", "invite_url": "https://x.test/i/1",
        "last_seen_at": "2025-05-01T10:00:00Z"})"));
    EXPECT_FALSE(invited.isWaiting());
    EXPECT_TRUE(invited.isInvited());
    EXPECT_EQ(invited.person, QStringLiteral("Ann"));
    // Equality is by moment here, so this does not settle whether the time was kept in UTC or
    // converted.
    EXPECT_EQ(invited.lastSeenAt, QDateTime(QDate(2025, 5, 1), QTime(10, 0), Qt::UTC));

    // "accepted" is neither waiting nor invited, so code that asks those two questions must be
    // ready for a no to both.
    const Share accepted = Share::fromJson(json(R"({"id": 1, "email": "a", "status": "accepted",
        "last_seen_at": "yesterday"})"));
    EXPECT_FALSE(accepted.isWaiting());
    EXPECT_FALSE(accepted.isInvited());
    // "yesterday" is text but no date. The time is simply left out, where the same text in a
    // reminder or an event would refuse the record.
    EXPECT_FALSE(accepted.lastSeenAt);

    EXPECT_EQ(errorOf<Share>(R"({"id": 1})"), R"(Share: "email" is missing)");
    // The leniency covers unreadable text only: a number in this field is still an error.
    EXPECT_EQ(errorOf<Share>(R"({"id": 1, "email": "a", "last_seen_at": 5})"),
              R"(Share: "last_seen_at" must be text, got number)");
}

TEST(PublicLink, DefaultsAndLenientViewTime)
{
    // The view time follows the same lenient rule as the one of a share. Completed tasks are shown
    // unless the service says otherwise.
    const PublicLink link = PublicLink::fromJson(json(R"({"id": 8, "last_viewed_at": "not yet"})"));
    EXPECT_EQ(link.id, 8);
    EXPECT_EQ(link.url, QString());
    EXPECT_TRUE(link.showCompleted);
    EXPECT_EQ(link.viewCount, 0);
    EXPECT_FALSE(link.lastViewedAt);

    const PublicLink full = PublicLink::fromJson(json(R"({"id": 8, "url": "https://x.test/p/abc",
        "is_active": true, "show_completed": false, "view_count": 12, "last_viewed_at": "2025-05-01"})"));
    EXPECT_EQ(full.url, QStringLiteral("https://x.test/p/abc"));
    EXPECT_FALSE(full.showCompleted);
    EXPECT_EQ(full.viewCount, 12);
    // A date without a time reads as local midnight, not as midnight in UTC.
    EXPECT_EQ(full.lastViewedAt, berlin(2025, 5, 1, 0, 0));

    // 1 is not taken for true; a flag must be a JSON boolean.
    EXPECT_EQ(errorOf<PublicLink>(R"({"id": 8, "is_active": 1})"),
              R"(PublicLink: "is_active" must be a flag, got number)");
}

TEST(Invitation, DefaultsAndAccessLabel)
{
    // An id alone makes a readable invitation. It then stands for a list with read access, and the
    // names stay empty.
    const Invitation invitation = Invitation::fromJson(json(R"({"id": 5})"));
    EXPECT_EQ(invitation.targetKind, QStringLiteral("list"));
    EXPECT_EQ(invitation.targetName, QString());
    EXPECT_EQ(invitation.access, QStringLiteral("read"));
    EXPECT_EQ(invitation.fromName, QString());
    EXPECT_EQ(invitation.fromEmail, QString());

    struct Case {
        const char* access;
        bool canEdit;
        const char* label;
    };
    // Only "write" allows editing. Another word, even "owner", falls back to viewing, so an
    // unexpected value grants less and not more.
    const Case cases[] = {{"write", true, "add and tick off tasks"}, {"read", false, "view"}, {"owner", false, "view"}};
    for (const Case& c : cases) {
        // Access is set directly on the record, which tests the derived values apart from the
        // reading of JSON.
        Invitation i;
        i.access = QString::fromLatin1(c.access);
        EXPECT_EQ(i.canEdit(), c.canEdit) << c.access;
        EXPECT_EQ(i.accessLabel(), QString::fromLatin1(c.label)) << c.access;
    }
    const Invitation full = Invitation::fromJson(json(R"({"id": 5, "target_kind": "task",
        "target_name": "Taxes", "access": "write", "from_name": "Lee", "from_email": "lee@x.test"})"));
    EXPECT_EQ(full.targetKind, QStringLiteral("task"));
    EXPECT_EQ(full.targetName, QStringLiteral("Taxes"));
    EXPECT_EQ(full.fromName, QStringLiteral("Lee"));
    EXPECT_EQ(full.fromEmail, QStringLiteral("lee@x.test"));
    // Shows that the access read from JSON reaches canEdit(), which the rows above tested on
    // records filled by hand.
    EXPECT_TRUE(full.canEdit());
}
