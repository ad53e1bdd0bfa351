// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/date_format.h"

#include <QLocale>

namespace orvel {

namespace {

// Renders a date and time through a letter pattern, with names always taken from one US English
// locale that is built on first use and then shared. Both formatDate overloads feed render, which
// walks the pattern once, copies literals and quoted text, and hands each run of one repeated
// letter to field. The length of the run is the width that picks between number, short, long and
// narrow forms.
const QLocale& usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// width is a minimum: 7 at width 2 gives "07", while 2026 at width 1 stays "2026".
QString padded(int value, qsizetype width)
{
    return QStringLiteral("%1").arg(value, static_cast<int>(width), 10, QLatin1Char('0'));
}

// The forms come as callables so that only the chosen one is looked up. Width 3 or less is short,
// 4 long, 5 or more narrow.
QString nameForm(qsizetype width, const auto& shortName, const auto& longName, const auto& narrowName)
{
    if (width <= 3)
        return shortName();
    if (width == 4)
        return longName();
    return narrowName();
}

QString field(QChar letter, qsizetype width, QDate date, QTime time)
{
    const QLocale& locale = usEnglish();
    switch (letter.unicode()) {
    case u'E':
        return nameForm(
            width, [&] { return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat); },
            [&] { return locale.dayName(date.dayOfWeek(), QLocale::LongFormat); },
            [&] { return locale.dayName(date.dayOfWeek(), QLocale::NarrowFormat); });
    case u'M':
    case u'L':
        if (width <= 2)
            return padded(date.month(), width);
        return nameForm(
            width, [&] { return locale.monthName(date.month(), QLocale::ShortFormat); },
            [&] { return locale.monthName(date.month(), QLocale::LongFormat); },
            [&] { return locale.monthName(date.month(), QLocale::NarrowFormat); });
    case u'd':
        return padded(date.day(), width);
    case u'y':
        // "y" is the whole year; "yy" its last two digits.
        if (width == 2)
            return padded(((date.year() % 100) + 100) % 100, 2);
        return padded(date.year(), width);
    case u'H':
        return padded(time.hour(), width);
    case u'h':
        // Twelve-hour clock without a zero: hours 0 and 12 both show 12, and 13 shows 1.
        return padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, width);
    case u'a':
        return time.hour() < 12 ? locale.amText() : locale.pmText();
    case u'm':
        return padded(time.minute(), width);
    case u's':
        return padded(time.second(), width);
    default:
        // A letter with no meaning here is shown as written rather than dropped.
        return QString(width, letter);
    }
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

QString render(QDate date, QTime time, QStringView pattern)
{
    QString out;
    out.reserve(pattern.size() + 16);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        // For 15:00, "h 'o''clock'" gives "3 o'clock": the doubled quote inside the quoted text
        // yields one quote and does not end it.
        if (c == QLatin1Char('\'')) {
            // '' is a quote; otherwise everything up to the next quote is literal.
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
                out += QLatin1Char('\'');
                i += 2;
                continue;
            }
            ++i;
            while (i < pattern.size()) {
                if (pattern[i] == QLatin1Char('\'')) {
                    if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    break;
                }
                out += pattern[i++];
            }
            // Steps over the closing quote. If there was none, the rest of the pattern has been
            // copied as literal text and i passes the end, which stops the outer loop.
            ++i;
            continue;
        }
        if (!isAsciiLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        // Only identical neighbours join a run, so "HHmm" splits into HH and mm without a
        // separator.
        qsizetype width = 1;
        while (i + width < pattern.size() && pattern[i + width] == c)
            ++width;
        out += field(c, width, date, time);
        i += width;
    }
    return out;
}

} // namespace

QString formatDate(const QDateTime& moment, QStringView pattern)
{
    return render(moment.date(), moment.time(), pattern);
}

QString formatDate(QDate day, QStringView pattern)
{
    return render(day, QTime(0, 0), pattern);
}

} // namespace orvel
