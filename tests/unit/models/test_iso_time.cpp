// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/iso_time.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(ParseIsoDateTime, ReadsTheCommonForms)
{
    const QDate day(2024, 5, 31);
    struct Case {
        const char* text;
        QDateTime expected;
    };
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
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
        EXPECT_EQ(parsed->timeSpec(), c.expected.timeSpec()) << c.text;
        EXPECT_EQ(parsed->offsetFromUtc(), c.expected.offsetFromUtc()) << c.text;
        EXPECT_EQ(parseIsoDateTime(std::string_view(c.text)), parsed) << c.text;
    }
}

TEST(ParseIsoDateTime, TextThatIsNoDateGivesNothing)
{
    for (const char* text : {"", " ", "tomorrow", "2024", "2024-05", "2024-5-31", "2024-05-31T", "2024-0531",
                             "2024-13-01", "2024-02-30", "0000-01-01", "2024-05-31T24:00", "2024-05-31T09:60",
                             "2024-05-31T09:30:61", "2024-05-31T09:30:00.", "2024-05-31T9:30",
                             "2024-05-31T09:30:00+2", "2024-05-31T09:30:00+24:00", "2024-05-31T09:30:00Zx",
                             "2024-05-31X09:30", "2024-05-31T09:30:00 +02:00", "+2024-05-31", "２０２４-05-31"}) {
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
    const QDateTime gap = localDateTime(QDate(2025, 3, 30), QTime(2, 30));
    ASSERT_TRUE(gap.isValid());
    EXPECT_EQ(gap.time(), QTime(3, 30));
    EXPECT_EQ(gap.offsetFromUtc(), 7200);

    const QDateTime repeated = localDateTime(QDate(2025, 10, 26), QTime(2, 30));
    ASSERT_TRUE(repeated.isValid());
    EXPECT_EQ(repeated.time(), QTime(2, 30));

    EXPECT_EQ(localDateTime(QDate(2025, 6, 1), QTime(12, 0)), QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
}
