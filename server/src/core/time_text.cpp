// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/time_text.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace orvel::server {
namespace {

// Converts between epoch seconds, ISO text and the server's local time. The parsers rest on
// readNumber, which takes digits of a fixed width, and readDate, which also checks the calendar.
// An instant with an offset is computed in UTC, while one without goes through localEpoch, which
// follows the time zone of the process, as localMoment does. The parsers answer nothing for bad
// text, but addDays returns such a date unchanged, and localMidnight and weekdayMondayZero return
// 0, which is also a valid result.
bool readNumber(std::string_view text, std::size_t pos, std::size_t width, int &out)
{
    if (pos + width > text.size()) {
        return false;
    }
    // Checked digit by digit because from_chars alone would accept a minus sign or stop early,
    // reading "1:" as 1.
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    auto result = std::from_chars(text.data() + pos, text.data() + pos + width, out);
    return result.ec == std::errc();
}

bool isLeap(int year)
{
    // 2000 and 2024 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    // The month is used as an index and must be 1 to 12; readDate tests it before calling.
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// Month and day count from 1. Once readDate has returned it, the date exists in the calendar.
struct DateFields {
    int year = 0;
    int month = 0;
    int day = 0;
};

std::optional<DateFields> readDate(std::string_view text)
{
    DateFields d;
    // Only the first ten characters are read and whatever follows is ignored, so that
    // parseIsoInstant can go on from there. The length test comes first and makes the fixed
    // positions valid.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !readNumber(text, 0, 4, d.year)
        || !readNumber(text, 5, 2, d.month) || !readNumber(text, 8, 2, d.day)) {
        return std::nullopt;
    }
    // "2024-02-29" passes, "2023-02-29" does not; the year 0 is refused.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month)) {
        return std::nullopt;
    }
    return d;
}

std::string formatDate(int year, int month, int day)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

} // namespace

std::int64_t epochNow()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string isoUtc(std::int64_t epoch)
{
    std::time_t t = static_cast<std::time_t>(epoch);
    std::tm tm{};
    // Fills the caller's own struct, where gmtime would share one between threads.
    gmtime_r(&t, &tm);
    // strftime's %Y does not pad: the year 226 would come out as "226-…", which no reader of
    // ISO dates, this service's own included, takes back.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::optional<std::int64_t> parseIsoInstant(std::string_view text)
{
    auto date = readDate(text);
    if (!date) {
        return std::nullopt;
    }
    std::size_t pos = 10;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // A date alone skips this block with the time still at zero and so means local midnight.
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ') {
            return std::nullopt;
        }
        ++pos;
        // readNumber checks its own range, but the colon is read directly and needs the length
        // test before it.
        if (!readNumber(text, pos, 2, hour) || pos + 2 >= text.size() || text[pos + 2] != ':'
            || !readNumber(text, pos + 3, 2, minute)) {
            return std::nullopt;
        }
        pos += 5;
        // Seconds are optional: "12:30" may be followed directly by an offset.
        if (pos < text.size() && text[pos] == ':') {
            if (!readNumber(text, pos + 1, 2, second)) {
                return std::nullopt;
            }
            pos += 3;
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                std::size_t digits = 0;
                // The fraction must have a digit but is dropped, not rounded: 12:00:00.999 is read
                // as 12:00:00.
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    ++pos;
                    ++digits;
                }
                if (digits == 0) {
                    return std::nullopt;
                }
            }
        }
        // A leap second is read as the last second of its minute.
        if (hour > 23 || minute > 59 || second > 60) {
            return std::nullopt;
        }
        second = std::min(second, 59);
    }
    // Without "Z" or an offset the time is taken as the server's local time.
    if (pos == text.size()) {
        return localEpoch(date->year, date->month, date->day, hour, minute, second);
    }
    int offset = 0;
    if (text[pos] == 'Z' || text[pos] == 'z') {
        if (pos + 1 != text.size()) {
            return std::nullopt;
        }
    } else if (text[pos] == '+' || text[pos] == '-') {
        int sign = text[pos] == '-' ? -1 : 1;
        int oh = 0;
        int om = 0;
        std::string_view rest = text.substr(pos + 1);
        bool ok = false;
        // Three spellings are accepted, told apart by length: "+05:30", "+0530" and "+05".
        if (rest.size() == 5 && rest[2] == ':') {
            ok = readNumber(rest, 0, 2, oh) && readNumber(rest, 3, 2, om);
        } else if (rest.size() == 4) {
            ok = readNumber(rest, 0, 2, oh) && readNumber(rest, 2, 2, om);
        } else if (rest.size() == 2) {
            ok = readNumber(rest, 0, 2, oh);
        }
        if (!ok || oh > 23 || om > 59) {
            return std::nullopt;
        }
        // An offset says how far the written time is ahead of UTC, so it is subtracted at the end:
        // "+05:30" is 19800 seconds, and 12:00 there is 06:30 UTC.
        offset = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = date->year - 1900;
    tm.tm_mon = date->month - 1;
    tm.tm_mday = date->day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC whatever the zone of the process; mktime would apply the
    // local offset as well.
    return static_cast<std::int64_t>(timegm(&tm)) - offset;
}

std::optional<std::string> normalizeDate(std::string_view text)
{
    // readDate ignores trailing text, so the exact length is enforced here.
    if (text.size() != 10) {
        return std::nullopt;
    }
    auto d = readDate(text);
    if (!d) {
        return std::nullopt;
    }
    return formatDate(d->year, d->month, d->day);
}

std::optional<std::string> normalizeTime(std::string_view text)
{
    int h = 0;
    int m = 0;
    int s = 0;
    // With only these two lengths allowed, the fixed positions read below exist. "09:30" becomes
    // "09:30:00".
    if (text.size() != 5 && text.size() != 8) {
        return std::nullopt;
    }
    if (!readNumber(text, 0, 2, h) || text[2] != ':' || !readNumber(text, 3, 2, m)) {
        return std::nullopt;
    }
    if (text.size() == 8 && (text[5] != ':' || !readNumber(text, 6, 2, s))) {
        return std::nullopt;
    }
    // Second 60 is refused here, whereas parseIsoInstant reads it as 59.
    if (h > 23 || m > 59 || s > 59) {
        return std::nullopt;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return std::string(buf);
}

LocalMoment localMoment(std::int64_t epoch)
{
    std::time_t t = static_cast<std::time_t>(epoch);
    std::tm tm{};
    localtime_r(&t, &tm);
    char date[16];
    char time[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
    std::strftime(time, sizeof time, "%H:%M:%S", &tm);
    return {date, time};
}

std::string addDays(std::string_view date, int days)
{
    auto d = readDate(date);
    if (!d) {
        return std::string(date);
    }
    using namespace std::chrono;
    // Counting in whole calendar days handles month ends and leap years and keeps clock changes
    // out of it: 2026-01-31 plus 1 is 2026-02-01. Negative counts go back.
    sys_days day = year_month_day{year{d->year}, month{static_cast<unsigned>(d->month)},
                                  std::chrono::day{static_cast<unsigned>(d->day)}};
    year_month_day moved{day + std::chrono::days{days}};
    return formatDate(static_cast<int>(moved.year()), static_cast<int>(static_cast<unsigned>(moved.month())),
                      static_cast<int>(static_cast<unsigned>(moved.day())));
}

std::int64_t localEpoch(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether summer time applies on that date; 0 would put
    // summer times off by the clock change.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::int64_t localMidnight(std::string_view date)
{
    auto d = readDate(date);
    if (!d) {
        return 0;
    }
    // Each midnight is looked up on its own, since a day with a clock change does not last 86400
    // seconds.
    return localEpoch(d->year, d->month, d->day, 0, 0, 0);
}

int weekdayMondayZero(std::string_view date)
{
    auto d = readDate(date);
    if (!d) {
        return 0;
    }
    using namespace std::chrono;
    sys_days day = year_month_day{year{d->year}, month{static_cast<unsigned>(d->month)},
                                  std::chrono::day{static_cast<unsigned>(d->day)}};
    weekday wd{day};
    // c_encoding counts from Sunday as 0. Adding 6 modulo 7 turns Monday from 1 into 0 and Sunday
    // from 0 into 6.
    return static_cast<int>((wd.c_encoding() + 6) % 7);
}

} // namespace orvel::server
