// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/iso_time.h"
#include "support/zone_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

using namespace orvel;
using orvel::test::ZoneGuard;

TEST(ParseIsoDateTime, ReadsTheCommonForms)
{
    const QDate day(2024, 5, 31);
    struct Case {
        const char* text;
        QDateTime expected;
    };
    // Text without an offset is local time, and a date alone is midnight. Fractions are cut to
    // milliseconds: ".123456789" gives 123 and ".5" gives 500. Offsets are in seconds: +0530 is 5
    // * 3600 + 30 * 60 = 19800. White space around the text is ignored.
    const Case cases[] = {
        {"2024-05-31", QDateTime(day, QTime(0, 0), Qt::LocalTime)},
        {"20240531", QDateTime(day, QTime(0, 0), Qt::LocalTime)},
        {"2024-05-31T09:30", QDateTime(day, QTime(9, 30), Qt::LocalTime)},
        {"2024-05-31 09:30:15", QDateTime(day, QTime(9, 30, 15), Qt::LocalTime)},
        {"2024-05-31t09", QDateTime(day, QTime(9, 0), Qt::LocalTime)},
        {"20240531T093015", QDateTime(day, QTime(9, 30, 15), Qt::LocalTime)},
        {"2024-05-31T09:30:15.5", QDateTime(day, QTime(9, 30, 15, 500), Qt::LocalTime)},
        {"2024-05-31T09:30:15,123456789Z", QDateTime(day, QTime(9, 30, 15, 123), Qt::UTC)},
        {"2024-05-31T09:30:15.123456+00:00", QDateTime(day, QTime(9, 30, 15, 123), Qt::UTC)},
        {"2024-05-31T09:30:00z", QDateTime(day, QTime(9, 30), Qt::UTC)},
        {"2024-05-31T09:30:00+02:00", QDateTime(day, QTime(9, 30), Qt::OffsetFromUTC, 7200)},
        {"2024-05-31T09:30:00+0530", QDateTime(day, QTime(9, 30), Qt::OffsetFromUTC, 19800)},
        {"2024-05-31T09:30:00-05", QDateTime(day, QTime(9, 30), Qt::OffsetFromUTC, -18000)},
        {"  2024-05-31T09:30:00Z\n", QDateTime(day, QTime(9, 30), Qt::UTC)},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> parsed = parseIsoDateTime(QString::fromLatin1(c.text));
        // Ends the test on a form that was not read, since the optional is dereferenced below.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
        // Two QDateTime values are equal when they name the same moment, so the kind of time and
        // the offset need checks of their own. Without them a UTC text read as local time could
        // pass.
        EXPECT_EQ(parsed->timeSpec(), c.expected.timeSpec()) << c.text;
        EXPECT_EQ(parsed->offsetFromUtc(), c.expected.offsetFromUtc()) << c.text;
        // The overload for raw bytes has to agree with the one for QString.
        EXPECT_EQ(parseIsoDateTime(std::string_view(c.text)), parsed) << c.text;
    }
}

// Nearly right texts matter most here: a month without its zero, an hour of 24, an offset with one
// digit, a space before the offset, full-width digits. A day that does not exist, such as 30
// February, is refused and not moved into March.
TEST(ParseIsoDateTime, TextThatIsNoDateGivesNothing)
{
    for (const char* text : {"", " ", "tomorrow", "2024", "2024-05", "2024-5-31", "2024-05-31T", "2024-0531",
                             "2024-13-01", "2024-02-30", "0000-01-01", "2024-05-31T24:00", "2024-05-31T09:60",
                             "2024-05-31T09:30:61", "2024-05-31T09:30:00.", "2024-05-31T9:30",
                             "2024-05-31T09:30:00+2", "2024-05-31T09:30:00+24:00", "2024-05-31T09:30:00Zx",
                             "2024-05-31X09:30", "2024-05-31T09:30:00 +02:00", "+2024-05-31", "２０２４-05-31"}) {
        // Read as UTF-8 so that the full-width digits reach the parser as such.
        EXPECT_FALSE(parseIsoDateTime(QString::fromUtf8(text))) << text;
        EXPECT_FALSE(parseIsoDateTime(std::string_view(text))) << text;
    }
}

TEST(ParseIsoDay, GivesTheLocalDayOfTheText)
{
    struct Case {
        const char* text;
        std::optional<QDate> day;
    };
    // A time with an offset is first brought to the local zone, which can change the day. 22:30
    // UTC is 00:30 on 1 June in Berlin, and 01:00 at +05:00 is 22:00 on 31 May. A local time
    // inside the skipped hour still has its day.
    const Case cases[] = {
        {"2024-05-31", QDate(2024, 5, 31)},
        {"2024-05-31T23:59:59", QDate(2024, 5, 31)},
        {"2025-03-30T02:30", QDate(2025, 3, 30)},
        {"2024-05-31T22:30:00Z", QDate(2024, 6, 1)},
        {"2024-06-01T01:00:00+05:00", QDate(2024, 5, 31)},
        {"", std::nullopt},
        {"31.05.2024", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseIsoDay(std::string_view(c.text)), c.day) << c.text;
        EXPECT_EQ(parseIsoDay(QString::fromLatin1(c.text)), c.day) << c.text;
    }
}

TEST(LocalDateTime, SkippedHourMovesForwardAndRepeatedHourStaysValid)
{
    // Berlin goes from 2:00 straight to 3:00 on this night, so 2:30 does not exist. It is moved on
    // by the missing hour to 3:30, which is already summer time at two hours from UTC.
    const QDateTime gap = localDateTime(QDate(2025, 3, 30), QTime(2, 30));
    ASSERT_TRUE(gap.isValid());
    EXPECT_EQ(gap.time(), QTime(3, 30));
    EXPECT_EQ(gap.offsetFromUtc(), 7200);

    // 2:30 comes twice on this night. Only the wall time is checked here; the next test settles
    // which of the two moments is meant.
    const QDateTime repeated = localDateTime(QDate(2025, 10, 26), QTime(2, 30));
    ASSERT_TRUE(repeated.isValid());
    EXPECT_EQ(repeated.time(), QTime(2, 30));

    // Away from a clock change the result is the same as Qt's own local time.
    EXPECT_EQ(localDateTime(QDate(2025, 6, 1), QTime(12, 0)), QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
}

namespace {

// Builds the expected moments in UTC, where no hour is skipped or repeated.
QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

} // namespace

TEST(LocalDateTime, ARepeatedWallTimeIsItsFirstOccurrenceWhateverRanBefore)
{
    // A row names a wall time that occurs twice in its zone, and in first the UTC moment of the
    // earlier occurrence.
    struct Case {
        const char* zone;
        QDate date;
        QTime time;
        QDateTime first;
    };
    // The earlier occurrence is still in summer time: 2:30 in Berlin less two hours is 0:30 UTC,
    // and 1:30 in New York plus four hours is 5:30 UTC.
    const Case cases[] = {
        {"Europe/Berlin", QDate(2025, 10, 26), QTime(2, 30), utc(2025, 10, 26, 0, 30)},
        {"Europe/Berlin", QDate(2027, 10, 31), QTime(2, 30), utc(2027, 10, 31, 0, 30)},
        {"America/New_York", QDate(2025, 11, 2), QTime(1, 30), utc(2025, 11, 2, 5, 30)},
        {"America/New_York", QDate(2027, 11, 7), QTime(1, 30), utc(2027, 11, 7, 5, 30)},
    };
    // Conversions that leave Qt's own reading of the repeated hour pointing either way.
    const std::function<void(const Case&)> before[] = {
        [](const Case&) {},
        [](const Case& c) { (void)QDateTime(c.date, c.time.addSecs(-1800), Qt::LocalTime).toMSecsSinceEpoch(); },
        [](const Case& c) { (void)QDateTime(c.date, c.time, Qt::LocalTime).toMSecsSinceEpoch(); },
        [](const Case& c) { (void)c.first.addSecs(3600).toLocalTime().toMSecsSinceEpoch(); },
        [](const Case& c) { (void)localDateTime(c.date, c.time.addSecs(1800)); },
    };
    for (const Case& c : cases) {
        // Made ahead of the conversions, so that they and the readings all take place in the zone
        // of the row.
        const ZoneGuard zone(c.zone);
        // The steps run before a reading are none, a time half an hour earlier, the same time, the
        // later occurrence (first plus 3600 seconds) and a time half an hour later. The expected
        // moment is the same after each.
        for (std::size_t i = 0; i < std::size(before); ++i) {
            before[i](c);
            const QDateTime read = localDateTime(c.date, c.time);
            // Compared as moments, because both occurrences show the same wall time and a
            // comparison of clock readings could not tell them apart.
            EXPECT_EQ(read.toMSecsSinceEpoch(), c.first.toMSecsSinceEpoch())
                << c.zone << " " << c.date.toString(Qt::ISODate).toStdString() << " after conversion " << i;
            EXPECT_EQ(read.time(), c.time);
            // A floating time in the service's answers reads the same way.
            const QString floating = c.date.toString(Qt::ISODate) + QLatin1Char('T') + c.time.toString(QStringLiteral("HH:mm:ss"));
            // parseIsoDateTime must choose the earlier occurrence as well, or one wall time would
            // mean two moments depending on the way it came in.
            EXPECT_EQ(parseIsoDateTime(floating)->toMSecsSinceEpoch(), c.first.toMSecsSinceEpoch()) << c.zone;
        }
    }
}
