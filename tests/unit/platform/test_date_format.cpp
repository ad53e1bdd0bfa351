// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/date_format.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace orvel;

// Checks that formatDate() turns a date pattern into US English text even when the default locale
// is German, and that a plain day is accepted as well as a moment. The first test runs a table of
// patterns against two fixed moments, and the second formats a day that has no time of its own.
TEST(FormatDate, RendersPatternsInUsEnglishWhateverTheLocale)
{
    // The process runs with a German LANG; the default locale is made German too in case
    // the machine lacks that locale.
    const QLocale before;
    // The default locale is shared by the whole process, so the previous one was copied first and
    // is put back at the end; otherwise later tests would run in German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime sunday(QDate(2025, 3, 30), QTime(9, 5));
    const QDateTime wednesday(QDate(2024, 1, 3), QTime(17, 45));
    struct Case {
        QDateTime moment;
        const char* pattern;
        const char* text;
    };
    // Text in single quotes is copied as it stands, and a doubled quote gives one apostrophe both
    // inside and outside such text: 'o''clock' becomes o'clock and a lone '' becomes '. With h and
    // a, 17:45 reads 5:45 PM.
    const Case cases[] = {
        {sunday, "MMM d", "Mar 30"},
        {sunday, "EEEE d MMM", "Sunday 30 Mar"},
        {sunday, "EEE, MMM d", "Sun, Mar 30"},
        {sunday, "HH:mm", "09:05"},
        {sunday, "EEE d MMM y", "Sun 30 Mar 2025"},
        {sunday, "EEEE, MMM d", "Sunday, Mar 30"},
        {sunday, "EEE d MMM, HH:mm", "Sun 30 Mar, 09:05"},
        {sunday, "EEE, MMM d · HH:mm", "Sun, Mar 30 · 09:05"},
        {sunday, "EEEE d MMMM", "Sunday 30 March"},
        {sunday, "EEE d", "Sun 30"},
        {sunday, "EEE", "Sun"},
        {sunday, "d", "30"},
        {wednesday, "MMM d", "Jan 3"},
        {wednesday, "EEEE d MMMM", "Wednesday 3 January"},
        {wednesday, "EEE, MMM d · HH:mm", "Wed, Jan 3 · 17:45"},
        {wednesday, "dd/MM/yy h:mm a", "03/01/24 5:45 PM"},
        {wednesday, "'Due' EEE 'o''clock' ''", "Due Wed o'clock '"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDate(c.moment, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text)) << c.pattern;
    QLocale::setDefault(before);
}

TEST(FormatDate, DayRendersAtMidnight)
{
    EXPECT_EQ(formatDate(QDate(2025, 12, 1), u"EEE d MMM y, HH:mm"), QStringLiteral("Mon 1 Dec 2025, 00:00"));
}
