// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/duration.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Checks parseDuration, which reads typed text into whole minutes, and the two functions that
// write minutes back out, formatDuration in short form and spokenDuration in words. Blank text
// gives no value, while text that can't be used throws a DurationFormatError with one of the three
// messages below. The last test ties both directions together by reading back what formatDuration
// wrote.
const QString unreadable = QStringLiteral("Could not read \"%1\" as a length of time.");
const QString tooShort = QStringLiteral("A task takes more than no time at all.");
const QString tooLong = QStringLiteral("That is longer than a week. Split it into smaller tasks.");

} // namespace

TEST(ParseDuration, ReadsFreeFormAndClockForm)
{
    struct Case {
        const char* text;
        std::optional<int> minutes;
    };
    // A number without a unit means minutes, so "1 30" is 31 while "1h30" and "1:30" are 90.
    // Fractions are rounded after adding up, with halves going up: "1h 0.5" is 60.5 and gives 61.
    // The clock form skips the limits of the free form, so "0:00" gives 0 and "200:00" exceeds a
    // week. Its ceiling is the int range: 35791394 * 60 + 7 is 2147483647.
    const Case cases[] = {
        {"", std::nullopt}, {"   ", std::nullopt}, {" \t\n", std::nullopt},
        {"90", 90}, {"1.5h", 90}, {"1,5 H", 90}, {"1h 30m", 90}, {"1 hour 30 minutes", 90},
        {"1hr30min", 90}, {"1h30", 90}, {"2 days", 2880}, {"7d", 10080}, {"0.5", 1}, {"2.5", 3},
        {"1 30", 31}, {"1:30", 90}, {"0:45", 45}, {"0:00", 0}, {"200:00", 12000},
        {"  45 MIN  ", 45}, {"1 day 2 hrs 3 mins", 1563}, {"1minute", 1}, {"2hours", 120},
        {"1d1h1m", 1501}, {"0.25h", 15}, {"1.499", 1}, {"10080", 10080}, {"1h 0.5", 61},
        {"007", 7}, {"1\u00A0h", 60}, {"01:05", 65}, {"35791394:07", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDuration(QString::fromUtf8(c.text)), c.minutes) << c.text;
}

TEST(ParseDuration, FailsWithAMessageForTheUser)
{
    struct Case {
        const char* text;
        QString message;
    };
    // The limits apply to the rounded total: "0.4" becomes 0 and is too short, "168.01h" is
    // 10080.6 minutes and too long. "35791394:08" is one minute past the largest int. Clock
    // minutes need two digits below 60, and the unreadable message quotes the input as typed, with
    // its outer spaces and capitals.
    const Case cases[] = {
        {"0.4", tooShort}, {"0", tooShort}, {"0h 0m", tooShort},
        {"7d 1m", tooLong}, {"10081", tooLong}, {"168.01h", tooLong},
        {"99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
         tooLong},
        {"35791394:08", tooLong}, {"99999999999999999999:00", tooLong},
        {"1:5", unreadable.arg(QStringLiteral("1:5"))},
        {"1:60", unreadable.arg(QStringLiteral("1:60"))},
        {"1.5.5", unreadable.arg(QStringLiteral("1.5.5"))},
        {".5", unreadable.arg(QStringLiteral(".5"))},
        {"5.", unreadable.arg(QStringLiteral("5."))},
        {"abc", unreadable.arg(QStringLiteral("abc"))},
        {"-5", unreadable.arg(QStringLiteral("-5"))},
        {"  1 Hou ", unreadable.arg(QStringLiteral("  1 Hou "))},
        {"1hs", unreadable.arg(QStringLiteral("1hs"))},
        {"h", unreadable.arg(QStringLiteral("h"))},
        {"1h,", unreadable.arg(QStringLiteral("1h,"))},
        {":30", unreadable.arg(QStringLiteral(":30"))},
        {"1:30h", unreadable.arg(QStringLiteral("1:30h"))},
        {"\u0661\u0662", unreadable.arg(QStringLiteral("\u0661\u0662"))},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        try {
            const std::optional<int> minutes = parseDuration(text);
            // Reached only when nothing was thrown; -1 stands for an empty result in the failure
            // text.
            ADD_FAILURE() << c.text << " gave " << minutes.value_or(-1);
        } catch (const DurationFormatError& error) {
            EXPECT_EQ(error.message(), c.message) << c.text;
            // The what() text has to be the same message encoded as UTF-8.
            EXPECT_EQ(QString::fromUtf8(error.what()), c.message) << c.text;
        }
    }
}

TEST(FormatDuration, WorkedValues)
{
    struct Case {
        int minutes;
        const char* compact;
        const char* spoken;
    };
    // The short form splits off days, while the spoken one stays in hours: 1530 is "1d 1h 30m" but
    // "25 hours 30 minutes". Parts that are zero are left out, as in "1d 1m" for 1441.
    const Case cases[] = {
        {1, "1m", "1 minute"},       {45, "45m", "45 minutes"},
        {60, "1h", "1 hour"},        {61, "1h 1m", "1 hour 1 minute"},
        {90, "1h 30m", "1 hour 30 minutes"}, {125, "2h 5m", "2 hours 5 minutes"},
        {1440, "1d", "24 hours"},    {1500, "1d 1h", "25 hours"},
        {1530, "1d 1h 30m", "25 hours 30 minutes"}, {10080, "7d", "168 hours"},
        {1441, "1d 1m", "24 hours 1 minute"}, {120, "2h", "2 hours"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatDuration(c.minutes), QString::fromLatin1(c.compact)) << c.minutes;
        EXPECT_EQ(spokenDuration(c.minutes), QString::fromLatin1(c.spoken)) << c.minutes;
    }
}

TEST(FormatDuration, NothingAndNonPositiveLengths)
{
    EXPECT_EQ(formatDuration(std::nullopt), QString());
    EXPECT_EQ(formatDuration(0), QString());
    EXPECT_EQ(formatDuration(-30), QString());
    EXPECT_EQ(spokenDuration(0), QStringLiteral("under a minute"));
    EXPECT_EQ(spokenDuration(-5), QStringLiteral("under a minute"));
}

TEST(FormatDuration, EveryLengthUpToAWeekReadsBack)
{
    // Starts at 1 because 0 is written as an empty string, which reads back as no value. 10080 is
    // the longest length the free form accepts.
    for (int minutes = 1; minutes <= 10080; ++minutes)
        ASSERT_EQ(parseDuration(formatDuration(minutes)), minutes) << formatDuration(minutes).toStdString();
}
