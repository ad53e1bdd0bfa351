// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/duration.h"

#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace orvel {

namespace {

// Ten thousand and eighty minutes, itself still allowed: "7d" is read, "7d 1m" is refused. Only
// lengths written as terms are held to it.
constexpr int maxMinutes = 7 * 24 * 60;

QString unreadable(const QString& typed)
{
    return QStringLiteral("Could not read \"") + typed + QStringLiteral("\" as a length of time.");
}

QString tooShort()
{
    return QStringLiteral("A task takes more than no time at all.");
}

QString tooLong()
{
    return QStringLiteral("That is longer than a week. Split it into smaller tasks.");
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Two different failures need telling apart: matched false means the text is no clock and may
// still be read as terms, while matched true with empty minutes means a clock too large to count.
struct ClockReading {
    bool matched = false;
    std::optional<int> minutes; // empty when too large for an int
};

// hours ":" two minute digits, 00 to 59.
ClockReading readClock(QStringView text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Refuses a missing colon (-1), a colon with no hours before it, and anything but exactly two
    // characters after it, so the two reads below stay in range. "1:5" is no clock.
    if (colon <= 0 || text.size() - colon != 3)
        return {};
    const QChar tens = text[colon + 1];
    const QChar ones = text[colon + 2];
    if (tens.unicode() < u'0' || tens.unicode() > u'5' || !isDigit(ones))
        return {};
    std::int64_t minutes = (tens.unicode() - u'0') * 10 + (ones.unicode() - u'0');
    bool fits = true;
    std::int64_t hours = 0;
    for (const QChar c : text.left(colon)) {
        if (!isDigit(c))
            return {};
        // Once the total passes the int limit the sum stops growing, which keeps hours from
        // overflowing, but the loop goes on: a later character that is no digit still makes the
        // text no clock. 35791394:07 is the largest that fits.
        if (fits) {
            hours = hours * 10 + (c.unicode() - u'0');
            fits = hours * 60 + minutes <= std::numeric_limits<int>::max();
        }
    }
    if (!fits)
        return {true, std::nullopt};
    minutes += hours * 60;
    return {true, static_cast<int>(minutes)};
}

// The value of ASCII digits with an optional fraction, as a double.
double numberValue(QStringView digits)
{
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(digits.size()));
    bool nonZeroWhole = false;
    bool inFraction = false;
    for (const QChar c : digits) {
        // Loses nothing, since readTerms hands over only ASCII digits and a point.
        ascii.push_back(static_cast<char>(c.unicode()));
        inFraction = inFraction || c == QLatin1Char('.');
        nonZeroWhole = nonZeroWhole || (!inFraction && c != QLatin1Char('0'));
    }
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    static_cast<void>(end);
    // from_chars gives this error for values too large and too small alike and leaves value
    // untouched. A non-zero digit before the point means too large, and the infinity then fails
    // the week limit in parseDuration; otherwise the number is a tiny fraction and counts as zero.
    if (error == std::errc::result_out_of_range)
        return nonZeroWhole ? std::numeric_limits<double>::infinity() : 0.0;
    return value;
}

// The minutes each unit word stands for; a word is taken whole or not at all.
struct Unit {
    std::u16string_view word;
    double minutes;
};
// Within a family longer words must come before their own beginnings, because readTerms takes the
// first match: with "m" ahead of "min", "5min" would leave "in" behind and be refused.
constexpr std::array<Unit, 13> units{{
    {u"minutes", 1}, {u"minute", 1}, {u"mins", 1}, {u"min", 1}, {u"m", 1},
    {u"hours", 60}, {u"hour", 60}, {u"hrs", 60}, {u"hr", 60}, {u"h", 60},
    {u"days", 24 * 60}, {u"day", 24 * 60}, {u"d", 24 * 60},
}};

// One or more terms, each a number, optional blanks and an optional unit, with optional
// blanks between terms. A unit followed by a letter can never match any shorter unit
// either, so taking the longest word decides the match without backtracking.
std::optional<double> readTerms(QStringView text)
{
    double sum = 0;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    const auto skipBlanks = [&] {
        while (pos < size && text[pos].isSpace())
            ++pos;
    };
    // Each pass takes at least one digit or gives up, so the loop ends. "1h30" adds 1 * 60, then
    // 30 * 1, giving 90; in "1hx" the second pass meets "x" and the whole text is refused.
    while (pos < size) {
        const qsizetype start = pos;
        while (pos < size && isDigit(text[pos]))
            ++pos;
        if (pos == start)
            return std::nullopt;
        // A point needs a digit on both sides: "1.5h" is 90 minutes, "1.h" and ".5h" are
        // unreadable.
        if (pos < size && text[pos] == QLatin1Char('.')) {
            if (pos + 1 >= size || !isDigit(text[pos + 1]))
                return std::nullopt;
            pos += 2;
            while (pos < size && isDigit(text[pos]))
                ++pos;
        }
        const double number = numberValue(text.mid(start, pos - start));
        skipBlanks();
        // A number without a unit counts as minutes, wherever it stands.
        double perUnit = 1;
        for (const Unit& unit : units) {
            const QStringView word(unit.word.data(), static_cast<qsizetype>(unit.word.size()));
            if (text.mid(pos).startsWith(word)) {
                perUnit = unit.minutes;
                pos += word.size();
                break;
            }
        }
        sum += number * perUnit;
        skipBlanks();
    }
    return sum;
}

} // namespace

// The base class gets a UTF-8 copy for what(); the QString is kept beside it.
DurationFormatError::DurationFormatError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

// Blank text gives an empty result, while text that cannot be read or is out of range throws
// DurationFormatError.
std::optional<int> parseDuration(const QString& text)
{
    QString normal = text.trimmed().toLower();
    // A decimal comma reads like a point, so "1,5h" is 90 minutes.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    if (normal.isEmpty())
        return std::nullopt;

    // Tried first because readTerms refuses a colon. A matched clock returns here and skips the
    // rounding and range checks below.
    if (const ClockReading clock = readClock(normal); clock.matched) {
        // The clock form has no week limit, only the limit of what the count can hold.
        if (!clock.minutes)
            throw DurationFormatError(tooLong());
        return clock.minutes;
    }

    const std::optional<double> sum = readTerms(normal);
    // The message quotes the text as typed, not the lower-cased form.
    if (!sum)
        throw DurationFormatError(unreadable(text));
    // Rounded before the limits are checked: "0.5" becomes 1 and passes, "0.4" becomes 0 and is
    // too short. Both checks must precede the cast, as an infinite sum has no int value.
    const double minutes = std::round(*sum);
    if (minutes < 1)
        throw DurationFormatError(tooShort());
    if (minutes > maxMinutes)
        throw DurationFormatError(tooLong());
    return static_cast<int>(minutes);
}

// Parts that are zero are left out: 1530 gives "1d 1h 30m" and 1440 gives "1d". Empty, zero and
// negative input give an empty string. Up to a week, parseDuration reads the result back to the
// same number.
QString formatDuration(std::optional<int> minutes)
{
    if (!minutes || *minutes <= 0)
        return {};
    const int days = *minutes / (24 * 60);
    const int hours = (*minutes % (24 * 60)) / 60;
    const int rest = *minutes % 60;
    QStringList pieces;
    if (days > 0)
        pieces << QString::number(days) + QLatin1Char('d');
    if (hours > 0)
        pieces << QString::number(hours) + QLatin1Char('h');
    if (rest > 0 || pieces.isEmpty())
        pieces << QString::number(rest) + QLatin1Char('m');
    return pieces.join(QLatin1Char(' '));
}

// Hours are not gathered into days here: 1530 gives "25 hours 30 minutes". Zero and negative input
// also give "under a minute", so at least one piece is present further down.
QString spokenDuration(int minutes)
{
    if (minutes < 1)
        return QStringLiteral("under a minute");
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    const auto counted = [](int count, QLatin1String word) {
        return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
    };
    QStringList pieces;
    if (hours > 0)
        pieces << counted(hours, QLatin1String("hour"));
    if (rest > 0)
        pieces << counted(rest, QLatin1String("minute"));
    return pieces.join(QLatin1Char(' '));
}

} // namespace orvel
