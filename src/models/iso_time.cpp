// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/iso_time.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>

namespace orvel {

namespace {

// A cursor over ASCII-compatible text of either width; anything outside ASCII never matches.
template <typename Char>
class Cursor {
public:
    Cursor(const Char* begin, std::size_t size)
        : m_pos(begin)
        , m_end(begin + size)
    {
        while (m_pos != m_end && isSpace(code(*m_pos)))
            ++m_pos;
        while (m_end != m_pos && isSpace(code(*(m_end - 1))))
            --m_end;
    }

    [[nodiscard]] bool atEnd() const { return m_pos == m_end; }
    [[nodiscard]] char32_t peek() const { return atEnd() ? 0 : code(*m_pos); }
    [[nodiscard]] bool peekDigit() const { return isDigit(peek()); }

    bool take(char32_t c)
    {
        if (atEnd() || code(*m_pos) != c)
            return false;
        ++m_pos;
        return true;
    }

    // Exactly count digits, or nothing read.
    bool digits(int count, int& out)
    {
        if (m_end - m_pos < count)
            return false;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char32_t c = code(m_pos[i]);
            if (!isDigit(c))
                return false;
            value = value * 10 + static_cast<int>(c - U'0');
        }
        m_pos += count;
        out = value;
        return true;
    }

    // One or more digits of a fraction, read as milliseconds (further digits are dropped).
    bool fraction(int& msecs)
    {
        if (!peekDigit())
            return false;
        int value = 0;
        int used = 0;
        while (peekDigit()) {
            if (used < 3) {
                value = value * 10 + static_cast<int>(peek() - U'0');
                ++used;
            }
            ++m_pos;
        }
        for (; used < 3; ++used)
            value *= 10;
        msecs = value;
        return true;
    }

private:
    static char32_t code(Char c) { return static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(c)); }
    static bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
    static bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

    const Char* m_pos;
    const Char* m_end;
};

enum class Zone { Local, Utc, Offset };

struct Reading {
    QDate date;
    QTime time;
    Zone zone = Zone::Local;
    int offsetSeconds = 0;
};

template <typename Char>
std::optional<Reading> read(const Char* begin, std::size_t size)
{
    Cursor<Char> in(begin, size);

    int year = 0;
    int month = 0;
    int day = 0;
    if (!in.digits(4, year))
        return std::nullopt;
    const bool extended = in.take(U'-');
    if (!in.digits(2, month) || (extended && !in.take(U'-')) || !in.digits(2, day))
        return std::nullopt;
    // Year 0 does not exist in QDate's calendar; it reads as nothing like any other bad date.
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    Reading reading{QDate(year, month, day), QTime(0, 0)};
    if (in.atEnd())
        return reading;

    if (!(in.take(U'T') || in.take(U't') || in.take(U' ')))
        return std::nullopt;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msecs = 0;
    if (!in.digits(2, hour))
        return std::nullopt;
    const bool colon = in.take(U':');
    if (colon || in.peekDigit()) {
        if (!in.digits(2, minute))
            return std::nullopt;
        const bool secondColon = in.take(U':');
        if (secondColon || in.peekDigit()) {
            if (!in.digits(2, second))
                return std::nullopt;
            if ((in.take(U'.') || in.take(U',')) && !in.fraction(msecs))
                return std::nullopt;
        }
    }
    if (!QTime::isValid(hour, minute, second, msecs))
        return std::nullopt;
    reading.time = QTime(hour, minute, second, msecs);
    if (in.atEnd())
        return reading;

    if (in.take(U'Z') || in.take(U'z')) {
        if (!in.atEnd())
            return std::nullopt;
        reading.zone = Zone::Utc;
        return reading;
    }
    int sign = 0;
    if (in.take(U'+'))
        sign = 1;
    else if (in.take(U'-'))
        sign = -1;
    else
        return std::nullopt;
    int offsetHours = 0;
    int offsetMinutes = 0;
    if (!in.digits(2, offsetHours))
        return std::nullopt;
    const bool offsetColon = in.take(U':');
    if ((offsetColon || in.peekDigit()) && !in.digits(2, offsetMinutes))
        return std::nullopt;
    if (!in.atEnd() || offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    reading.zone = Zone::Offset;
    reading.offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    return reading;
}

std::optional<QDateTime> toDateTime(const std::optional<Reading>& reading)
{
    if (!reading)
        return std::nullopt;
    switch (reading->zone) {
    case Zone::Local:
        return localDateTime(reading->date, reading->time);
    case Zone::Utc:
        return QDateTime(reading->date, reading->time, Qt::UTC);
    case Zone::Offset:
        break;
    }
    QDateTime result(reading->date, reading->time, Qt::OffsetFromUTC, reading->offsetSeconds);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<QDate> toLocalDay(const std::optional<Reading>& reading)
{
    if (!reading)
        return std::nullopt;
    // Wall time needs no conversion: its day is the day written.
    if (reading->zone == Zone::Local)
        return reading->date;
    const std::optional<QDateTime> moment = toDateTime(reading);
    if (!moment)
        return std::nullopt;
    return moment->toLocalTime().date();
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    return toDateTime(read(text.utf16(), static_cast<std::size_t>(text.size())));
}

std::optional<QDateTime> parseIsoDateTime(std::string_view text)
{
    return toDateTime(read(text.data(), text.size()));
}

std::optional<QDate> parseIsoDay(QStringView text)
{
    return toLocalDay(read(text.utf16(), static_cast<std::size_t>(text.size())));
}

std::optional<QDate> parseIsoDay(std::string_view text)
{
    return toLocalDay(read(text.data(), text.size()));
}

QDateTime localDateTime(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time, Qt::LocalTime);
    // Qt's own reading of a wall time that occurs twice depends on the conversions that ran
    // before it, so the wall time is read here from the offsets in force a day before and a
    // day after it. A wall time that occurs twice is its first occurrence; one that a clock
    // change skips lands as far past the change as it lies past the change's start.
    constexpr qint64 msPerDay = 86'400'000;
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const auto offsetAt = [](qint64 instant) {
        return qint64{QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime).offsetFromUtc()} * 1000;
    };
    const qint64 before = wall - offsetAt(wall - msPerDay);
    const qint64 after = wall - offsetAt(wall + msPerDay);
    qint64 instant = before;
    if (before != after) {
        const auto shows = [&](qint64 candidate) { return candidate + offsetAt(candidate) == wall; };
        const bool beforeShows = shows(before);
        const bool afterShows = shows(after);
        if (beforeShows && afterShows)
            instant = std::min(before, after);
        else if (afterShows)
            instant = after;
    }
    return QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime);
}

} // namespace orvel
