// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ics/ics_import.h"

#include "core/time_text.h"
#include "ics/windows_zones.h"

#include <fcntl.h>
#include <iconv.h>
#include <libical/ical.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace orvel::server {
namespace {

constexpr const char *reasonCancelled = "cancelled";
constexpr const char *reasonNoStart = "without a readable start";
constexpr const char *reasonUnknownZone = "in an unknown time zone";
constexpr const char *reasonCutOff = "cut off by the end of the file";
constexpr const char *reasonNeverMatches = "a rule that never produces an instance";
constexpr const char *reasonSuperseded = "superseded by a later revision";
// An endless rule may take this many steps per event before giving up on reaching the window,
// and all rules of one file together this many.
constexpr int maxStepsPerEvent = 2000000;
constexpr std::int64_t maxStepsPerFile = 20000000;
// Deciding that a rule never matches looks at 146,097 days; a file may look at this many.
constexpr std::int64_t maxScanDaysPerFile = 50000000;
// The last moment a four-digit year can write: 9999-12-31T23:59:59Z. Later ends are clamped.
constexpr std::int64_t lastWritableEpoch = 253402300799;

struct ComponentDeleter {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct IterDeleter {
    void operator()(icalrecur_iterator *it) const { icalrecur_iterator_free(it); }
};

// libical reports what it repairs on standard error; the import says it in its own words.
class QuietStderr
{
public:
    QuietStderr()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && devnull >= 0) {
            ::dup2(devnull, STDERR_FILENO);
        }
        if (devnull >= 0) {
            ::close(devnull);
        }
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;
    ~QuietStderr()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }

private:
    int m_saved = -1;
};

bool isFloating(const icaltimetype &t)
{
    return !t.is_date && !icaltime_is_utc(t) && t.zone == nullptr;
}

bool isZoned(const icaltimetype &t)
{
    return !t.is_date && !isFloating(t);
}

// Whether the fields name a real day and time of day: libical takes "20260250" or "T256199" as
// written, and such a time could not be written back as a readable date.
bool isRealTime(const icaltimetype &t)
{
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > icaltime_days_in_month(t.month, t.year)) {
        return false;
    }
    return t.is_date || (t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 1970-01-01 of a day of the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct CivilDay {
    int year;
    int month;
    int day;
};

CivilDay civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

// 0 for Monday to 6 for Sunday.
int weekdayOfDays(std::int64_t days)
{
    return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

// The fields of a time read as if they were UTC: seconds on the wall clock.
std::int64_t wallSeconds(const icaltimetype &t)
{
    return daysFromCivil(t.year, t.month, t.day) * 86400 + (t.is_date ? 0 : t.hour * 3600 + t.minute * 60 + t.second);
}

// The wall time `seconds` names, in the zone of `like`.
icaltimetype wallTime(std::int64_t seconds, const icaltimetype &like)
{
    const std::int64_t days = floorDiv(seconds, 86400);
    const std::int64_t rest = seconds - days * 86400;
    const CivilDay c = civilFromDays(days);
    icaltimetype t = like;
    t.year = c.year;
    t.month = c.month;
    t.day = c.day;
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.is_date = 0;
    return t;
}

int utcOffsetAt(const icaltimezone *zone, std::int64_t epoch)
{
    icaltimetype utc = icaltime_from_timet_with_zone(static_cast<time_t>(epoch), 0, icaltimezone_get_utc_timezone());
    int daylight = 0;
    return icaltimezone_get_utc_offset_of_utc_time(const_cast<icaltimezone *>(zone), &utc, &daylight);
}

// The instant of a zoned wall time. A time the clock skips does not exist; it is read with the
// offset before the change. A time the clock passes twice means its first pass.
struct ZonedInstant {
    std::int64_t epoch = 0;
    bool exists = true;
};

ZonedInstant zonedInstant(const icaltimetype &t)
{
    const std::int64_t wall = wallSeconds(t);
    if (icaltime_is_utc(t) || t.zone == nullptr) {
        return {wall, true};
    }
    if (t.year > 9999) {
        return {lastWritableEpoch, true};
    }
    // With the offset of the day before: where the clock was turned back, this is the first
    // pass; where it was put forward, a time after the change does not fit it.
    const int before = utcOffsetAt(t.zone, wall - 86400);
    const std::int64_t early = wall - before;
    if (utcOffsetAt(t.zone, early) == before) {
        return {early, true};
    }
    const int after = utcOffsetAt(t.zone, wall + 86400);
    const std::int64_t late = wall - after;
    if (after != before && utcOffsetAt(t.zone, late) == after) {
        return {late, true};
    }
    return {early, false};
}

std::int64_t epochOf(const icaltimetype &t)
{
    if (t.is_date || isFloating(t)) {
        return localEpoch(t.year, t.month, t.day, t.is_date ? 0 : t.hour, t.is_date ? 0 : t.minute,
                          t.is_date ? 0 : t.second);
    }
    return zonedInstant(t).epoch;
}

// The calendar day a time is written on, as local midnight: how all-day series compare the
// dates they leave out or move, whatever zone a program wrote them in.
std::int64_t dayKey(const icaltimetype &t)
{
    return localEpoch(t.year, t.month, t.day, 0, 0, 0);
}

// --- Text -------------------------------------------------------------------------------------

// The length of the well-formed UTF-8 sequence at `i`, or 0.
std::size_t utf8Length(std::string_view s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
        return 1;
    }
    std::size_t n = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + n > s.size() || b(i + 1) < lo || b(i + 1) > hi) {
        return 0;
    }
    for (std::size_t k = 2; k < n; ++k) {
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) {
            return 0;
        }
    }
    return n;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Windows-1252, the superset of Latin-1 that files not in UTF-8 are nearly always written in.
char32_t windows1252(unsigned char c)
{
    static constexpr std::array<char16_t, 32> high = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    return c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
}

} // namespace

std::string repairedUtf8(std::string_view s)
{
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(s);
    }
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = utf8Length(s, i)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            appendUtf8(out, windows1252(static_cast<unsigned char>(s[i])));
            ++i;
        }
    }
    return out;
}

namespace {

std::string normalizedCharset(std::string_view name)
{
    std::string out;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// Text in a declared character set, as UTF-8; nothing when the set is unknown or the text
// is not in it.
std::optional<std::string> convertCharset(std::string_view s, const char *charset)
{
    iconv_t cd = ::iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string out(s.size() * 4 + 4, '\0');
    std::string in(s);
    char *inPtr = in.data();
    std::size_t inLeft = in.size();
    char *outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

// The text of a property as UTF-8: in the character set its CHARSET names, else as UTF-8
// with stray bytes read as Windows-1252.
std::string propertyText(icalproperty *prop, const char *value)
{
    if (!value) {
        return {};
    }
    const std::string_view bytes(value);
    icalparameter *param = prop ? icalproperty_get_first_parameter(prop, ICAL_CHARSET_PARAMETER) : nullptr;
    const char *charset = param ? icalparameter_get_charset(param) : nullptr;
    if (charset && *charset && normalizedCharset(charset) != "utf8") {
        if (auto converted = convertCharset(bytes, charset)) {
            return repairedUtf8(*converted);
        }
    }
    return repairedUtf8(bytes);
}

std::string uidOf(icalcomponent *event)
{
    icalproperty *prop = icalcomponent_get_first_property(event, ICAL_UID_PROPERTY);
    return prop ? propertyText(prop, icalproperty_get_uid(prop)) : std::string();
}

std::string summaryOf(icalcomponent *event)
{
    icalproperty *prop = icalcomponent_get_first_property(event, ICAL_SUMMARY_PROPERTY);
    return prop ? propertyText(prop, icalproperty_get_summary(prop)) : std::string();
}

std::string locationOf(icalcomponent *event)
{
    icalproperty *prop = icalcomponent_get_first_property(event, ICAL_LOCATION_PROPERTY);
    return prop ? propertyText(prop, icalproperty_get_location(prop)) : std::string();
}

// --- Zones ------------------------------------------------------------------------------------

struct ReadTime {
    icaltimetype time = icaltime_null_time();
    std::string unknownZone;
    [[nodiscard]] bool ok() const
    {
        return !icaltime_is_null_time(time) && unknownZone.empty() && isRealTime(time);
    }
};

icaltimezone *zoneByName(const char *tzid)
{
    icaltimezone *zone = icaltimezone_get_builtin_timezone(tzid);
    if (!zone) {
        zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
    }
    if (!zone) {
        std::string_view iana = ianaZoneForWindowsName(tzid);
        if (iana == "UTC") {
            zone = icaltimezone_get_utc_timezone();
        } else if (!iana.empty()) {
            zone = icaltimezone_get_builtin_timezone(std::string(iana).c_str());
        }
    }
    return zone;
}

// The zone a TZID names: the calendar's own VTIMEZONE, the zone database, the Windows names,
// then the longest tail after a "/" that names a zone, for the prefixes programs add
// ("/mozilla.org/20070129_1/America/New_York").
icaltimezone *findZone(const char *tzid, icalcomponent *calendar)
{
    icaltimezone *zone = calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
    if (!zone) {
        zone = zoneByName(tzid);
    }
    const std::string name(tzid);
    for (std::size_t slash = name.find('/'); !zone && slash != std::string::npos; slash = name.find('/', slash + 1)) {
        const std::string tail = name.substr(slash + 1);
        if (!tail.empty()) {
            zone = icaltimezone_get_builtin_timezone(tail.c_str());
        }
    }
    return zone;
}

icaltimetype withZoneOf(icaltimetype t, icalproperty *prop, icalcomponent *calendar, std::string &unknownZone)
{
    if (icaltime_is_null_time(t) || !isFloating(t)) {
        return t;
    }
    icalparameter *param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
    const char *tzid = param ? icalparameter_get_tzid(param) : nullptr;
    if (!tzid || !*tzid) {
        return t;
    }
    if (icaltimezone *zone = findZone(tzid, calendar)) {
        return icaltime_set_timezone(&t, zone);
    }
    unknownZone = tzid;
    return t;
}

ReadTime propertyTime(icalproperty *prop, icalcomponent *event, icalcomponent *calendar)
{
    ReadTime out;
    out.time = withZoneOf(icalproperty_get_datetime_with_component(prop, event), prop, calendar, out.unknownZone);
    return out;
}

std::string wallText(const icaltimetype &t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.is_date ? 0 : t.hour,
                  t.is_date ? 0 : t.minute, t.is_date ? 0 : t.second);
    return buf;
}

// --- Lengths ----------------------------------------------------------------------------------

// More days than any four-digit year can reach; longer spans are cut here and the end clamped.
constexpr std::int64_t maxSpanDays = 3700000;

icaltimetype addDays(icaltimetype t, std::int64_t days)
{
    days = std::clamp(days, -maxSpanDays, maxSpanDays);
    icaldurationtype d = icaldurationtype_null_duration();
    d.is_neg = days < 0 ? 1 : 0;
    d.days = static_cast<unsigned>(days < 0 ? -days : days);
    return icaltime_add(t, d);
}

std::int64_t durationSeconds(const icaldurationtype &d)
{
    const std::int64_t s = static_cast<std::int64_t>(d.hours) * 3600 + static_cast<std::int64_t>(d.minutes) * 60 + d.seconds;
    return d.is_neg ? -s : s;
}

std::int64_t durationDays(const icaldurationtype &d)
{
    const std::int64_t days = static_cast<std::int64_t>(d.weeks) * 7 + d.days;
    return d.is_neg ? -days : days;
}

// A wall time moved by seconds, clamped to a span a four-digit year can write.
icaltimetype addSeconds(const icaltimetype &t, std::int64_t seconds)
{
    const std::int64_t limit = maxSpanDays * 86400;
    return wallTime(wallSeconds(t) + std::clamp(seconds, -limit, limit), t);
}

// How long each occurrence of an event lasts.
struct Length {
    enum class Kind { None, Until, Duration } kind = Kind::None;
    // Until: the exact seconds between start and end (zoned times), the wall-clock seconds
    // (floating times) or whole days (dates).
    std::int64_t seconds = 0;
    std::int64_t days = 0;
    // Duration: days and weeks on the wall clock, the time part exact.
    icaldurationtype duration = icaldurationtype_null_duration();

    // At least as long as any occurrence lasts, with two days for clock changes and zones.
    [[nodiscard]] std::int64_t upperSeconds() const
    {
        const std::int64_t s = kind == Kind::Duration ? durationDays(duration) * 86400 + durationSeconds(duration)
                                                      : days * 86400 + seconds;
        return std::max<std::int64_t>(s, 0) + 2 * 86400;
    }

    // Roughly how long, to know how far before a window an occurrence may start and still reach it.
    [[nodiscard]] std::int64_t span() const
    {
        const std::int64_t s = kind == Kind::Duration ? durationDays(duration) * 86400 + durationSeconds(duration)
                                                      : days * 86400 + seconds;
        return std::clamp<std::int64_t>(s, 0, 400LL * 86400);
    }
};

// The last writable end: 9999-12-31 for dates, its last second for times.
icaltimetype lastWritableEnd(const icaltimetype &like)
{
    icaltimetype t = like;
    t.year = 9999;
    t.month = 12;
    t.day = 31;
    t.hour = 23;
    t.minute = 59;
    t.second = 59;
    return t;
}

// One occurrence of an event from its start and end; `endEpoch` is used for zoned times, `end`
// for floating times and dates. An end past 9999-12-31 is clamped there.
CalendarOccurrence makeOccurrence(const icaltimetype &start, icaltimetype end, std::int64_t zonedEnd,
                                  const std::string &uid, const std::string &summary, const std::string &location)
{
    CalendarOccurrence o;
    o.uid = uid;
    o.summary = summary;
    o.location = location;
    o.allDay = start.is_date;
    o.startEpoch = epochOf(start);
    if (isZoned(start)) {
        o.startsAt = isoUtc(o.startEpoch);
        o.endEpoch = std::min(std::max(o.startEpoch, zonedEnd), lastWritableEpoch);
        o.endsAt = isoUtc(o.endEpoch);
    } else {
        if (end.year > 9999) {
            end = lastWritableEnd(end);
        }
        o.endEpoch = std::max(o.startEpoch, epochOf(end));
        o.startsAt = wallText(start);
        o.endsAt = o.endEpoch == o.startEpoch ? o.startsAt : wallText(end);
    }
    return o;
}

// --- Rules ------------------------------------------------------------------------------------

std::vector<int> listOf(const short *values, std::size_t size)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < size && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        out.push_back(values[i]);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

template <std::size_t N>
std::vector<int> listOf(const short (&values)[N])
{
    return listOf(values, N);
}

bool contains(const std::vector<int> &values, int v)
{
    return std::binary_search(values.begin(), values.end(), v);
}

// Whether a position counted from the front (1, 2 ...) or the back (-1, -2 ...) of `size`
// places names `index` (1-based).
bool namesPlace(const std::vector<int> &places, int index, int size)
{
    return std::any_of(places.begin(), places.end(), [&](int v) { return v == index || (v < 0 && size + 1 + v == index); });
}

// The ISO week (Monday first) of a day, and how many weeks its week-year has.
std::pair<int, int> isoWeek(std::int64_t days)
{
    const std::int64_t thursday = days - weekdayOfDays(days) + 3;
    const int year = civilFromDays(thursday).year;
    const int week = static_cast<int>((thursday - daysFromCivil(year, 1, 1)) / 7 + 1);
    const std::int64_t dec28 = daysFromCivil(year, 12, 28);
    const std::int64_t lastThursday = dec28 - weekdayOfDays(dec28) + 3;
    const int weeks = static_cast<int>((lastThursday - daysFromCivil(year, 1, 1)) / 7 + 1);
    return {week, weeks};
}

// The limits a rule puts on days: months, weeks, days of the year and month, weekdays.
class DayFilter
{
public:
    explicit DayFilter(const icalrecurrencetype &rule)
        : m_monthDays(listOf(rule.by_month_day))
        , m_yearDays(listOf(rule.by_year_day))
        , m_weeks(listOf(rule.by_week_no))
    {
        for (int m : listOf(rule.by_month)) {
            m_months.push_back(icalrecurrencetype_month_month(static_cast<short>(m)));
        }
        std::sort(m_months.begin(), m_months.end());
        for (int d : listOf(rule.by_day)) {
            // libical counts Sunday 1 to Saturday 7.
            m_weekdays.push_back((static_cast<int>(icalrecurrencetype_day_day_of_week(static_cast<short>(d))) + 5) % 7);
        }
        std::sort(m_weekdays.begin(), m_weekdays.end());
    }

    [[nodiscard]] bool empty() const
    {
        return m_months.empty() && m_monthDays.empty() && m_yearDays.empty() && m_weeks.empty() && m_weekdays.empty();
    }

    [[nodiscard]] bool matches(std::int64_t days) const
    {
        const CivilDay c = civilFromDays(days);
        if (!m_months.empty() && !contains(m_months, c.month)) {
            return false;
        }
        if (!m_monthDays.empty() && !namesPlace(m_monthDays, c.day, icaltime_days_in_month(c.month, c.year))) {
            return false;
        }
        if (!m_yearDays.empty()) {
            const int yearDay = static_cast<int>(days - daysFromCivil(c.year, 1, 1) + 1);
            if (!namesPlace(m_yearDays, yearDay, icaltime_days_in_year(c.year))) {
                return false;
            }
        }
        if (!m_weekdays.empty() && !contains(m_weekdays, weekdayOfDays(days))) {
            return false;
        }
        if (!m_weeks.empty()) {
            const auto [week, weeks] = isoWeek(days);
            if (!namesPlace(m_weeks, week, weeks)) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<int> m_months;
    std::vector<int> m_monthDays;
    std::vector<int> m_yearDays;
    std::vector<int> m_weeks;
    std::vector<int> m_weekdays;
};

bool allOutside(const std::vector<int> &values, int lo, int hi)
{
    return !values.empty() && std::none_of(values.begin(), values.end(), [&](int v) { return v >= lo && v <= hi; });
}

// Whether a rule's limits rule out every day or every time of day. The calendar repeats every
// 400 years (weekdays included), so one such span decides it. `daysLeft` is what the file may
// still scan; past it a rule is taken to match, and its expansion's own bounds hold.
bool neverMatches(const icalrecurrencetype &rule, std::int64_t &daysLeft)
{
    if (allOutside(listOf(rule.by_hour), 0, 23) || allOutside(listOf(rule.by_minute), 0, 59)
        || allOutside(listOf(rule.by_second), 0, 60)) {
        return true;
    }
    const DayFilter filter(rule);
    if (filter.empty()) {
        return false;
    }
    const std::int64_t first = daysFromCivil(2000, 1, 1);
    for (std::int64_t d = first; d < first + 146097; ++d) {
        if (daysLeft <= 0) {
            return false;
        }
        --daysLeft;
        if (filter.matches(d)) {
            return false;
        }
    }
    return true;
}

bool isSubDaily(const icalrecurrencetype &rule)
{
    return rule.freq == ICAL_HOURLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE
           || rule.freq == ICAL_SECONDLY_RECURRENCE;
}

// What libical needs spelled out: a yearly rule by week number takes DTSTART's weekday, and
// one by day of the month without months covers every month.
void completeRule(icalrecurrencetype &rule, const icaltimetype &start)
{
    if (rule.freq != ICAL_YEARLY_RECURRENCE) {
        return;
    }
    const bool byWeek = rule.by_week_no[0] != ICAL_RECURRENCE_ARRAY_MAX;
    if (byWeek && rule.by_day[0] == ICAL_RECURRENCE_ARRAY_MAX) {
        rule.by_day[0] = static_cast<short>(icaltime_day_of_week(start));
        rule.by_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    if (!byWeek && rule.by_month_day[0] != ICAL_RECURRENCE_ARRAY_MAX && rule.by_month[0] == ICAL_RECURRENCE_ARRAY_MAX
        && rule.by_year_day[0] == ICAL_RECURRENCE_ARRAY_MAX) {
        for (short m = 1; m <= 12; ++m) {
            rule.by_month[m - 1] = m;
        }
        rule.by_month[12] = ICAL_RECURRENCE_ARRAY_MAX;
    }
}

// The last instant UNTIL allows, for a series that starts at `start`.
std::optional<std::int64_t> untilOf(icaltimetype until, const icaltimetype &start)
{
    if (icaltime_is_null_time(until) || !isRealTime(until)) {
        return std::nullopt;
    }
    if (until.is_date) {
        if (start.is_date) {
            return dayKey(until);
        }
        // A date as the end of timed instances: the whole of that day.
        icaltimetype last = until;
        last.is_date = 0;
        last.hour = 23;
        last.minute = 59;
        last.second = 59;
        last.zone = start.zone;
        return epochOf(last);
    }
    // A floating UNTIL beside a zoned start is on the start's clock.
    if (isFloating(until) && isZoned(start)) {
        until.zone = start.zone;
    }
    return epochOf(until);
}

struct Event {
    icalcomponent *component = nullptr;
    icalcomponent *calendar = nullptr;
    bool superseded = false;
};

// An override with RANGE=THISANDFUTURE: the instances after it move as it moved and take its
// length and texts.
struct FutureChange {
    std::int64_t from = 0;
    std::int64_t shift = 0;
    bool allDay = false;
    Length length;
    std::optional<std::string> summary;
    std::optional<std::string> location;
};

class Reader
{
public:
    Reader(std::int64_t windowStart, std::int64_t windowEnd, const OccurrenceSink &sink, std::int64_t maxOccurrences,
           IcsReport &report)
        : m_windowStart(windowStart)
        , m_windowEnd(windowEnd)
        , m_sink(sink)
        , m_max(maxOccurrences)
        , m_report(report)
    {
    }

    void noteMoved(const std::vector<Event> &events)
    {
        for (const auto &e : events) {
            icalproperty *rid = icalcomponent_get_first_property(e.component, ICAL_RECURRENCEID_PROPERTY);
            if (!rid || e.superseded) {
                continue;
            }
            ReadTime t = propertyTime(rid, e.component, e.calendar);
            if (icaltime_is_null_time(t.time) || !isRealTime(t.time)) {
                continue;
            }
            const std::string uid = uidOf(e.component);
            m_moved.emplace(uid, epochOf(t.time));
            m_movedDays.emplace(uid, dayKey(t.time));
            icalparameter *range = icalproperty_get_first_parameter(rid, ICAL_RANGE_PARAMETER);
            if (!range || icalparameter_get_range(range) != ICAL_RANGE_THISANDFUTURE) {
                continue;
            }
            icalproperty *dtstart = icalcomponent_get_first_property(e.component, ICAL_DTSTART_PROPERTY);
            ReadTime start = dtstart ? propertyTime(dtstart, e.component, e.calendar) : ReadTime{};
            if (!start.ok()) {
                continue;
            }
            FutureChange change;
            change.allDay = start.time.is_date;
            change.from = epochOf(t.time);
            change.shift = epochOf(start.time) - change.from;
            if (change.allDay) {
                change.from = dayKey(t.time);
                change.shift = (dayKey(start.time) - change.from + 43200) / 86400 * 86400;
            }
            change.length = lengthOf(e.component, e.calendar, start.time);
            if (icalcomponent_get_first_property(e.component, ICAL_SUMMARY_PROPERTY)) {
                change.summary = summaryOf(e.component);
            }
            if (icalcomponent_get_first_property(e.component, ICAL_LOCATION_PROPERTY)) {
                change.location = locationOf(e.component);
            }
            auto &changes = m_future[uid];
            changes.push_back(std::move(change));
            std::sort(changes.begin(), changes.end(), [](const auto &a, const auto &b) { return a.from < b.from; });
        }
    }

    // Says how many rules were stopped by the bounds on work.
    void finish()
    {
        if (m_stoppedRules > 0) {
            m_report.warnings.push_back(std::to_string(m_stoppedRules) + (m_stoppedRules == 1 ? " rule was" : " rules were")
                                        + " followed for as many steps as allowed; later instances were left out");
        }
    }

    void read(const Event &e)
    {
        if (m_report.truncated) {
            return;
        }
        icalcomponent *event = e.component;
        if (isCutOff(event)) {
            skip(reasonCutOff);
            return;
        }
        if (e.superseded) {
            skip(reasonSuperseded);
            return;
        }
        if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
            skip(reasonCancelled);
            return;
        }
        icalproperty *dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        ReadTime start = dtstart ? propertyTime(dtstart, event, e.calendar) : ReadTime{};
        if (!start.unknownZone.empty()) {
            skip(reasonUnknownZone);
            ++m_report.unknownZones[start.unknownZone];
            return;
        }
        if (!start.ok()) {
            skip(reasonNoStart);
            return;
        }
        icalproperty *rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        icalproperty *rdate = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
        const bool isException = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        if (rrule && !isException) {
            const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            if (rule.freq != ICAL_NO_RECURRENCE && neverMatches(rule, m_scanDaysLeft)) {
                skip(reasonNeverMatches);
                return;
            }
        }
        ++m_report.events;

        m_uid = uidOf(event);
        m_summary = summaryOf(event);
        m_location = locationOf(event);
        m_length = lengthOf(event, e.calendar, start.time);

        if ((!rrule && !rdate) || isException) {
            emitFirst(event, e.calendar, start.time);
            return;
        }
        expand(event, e.calendar, start.time, rrule);
    }

private:
    static bool isCutOff(icalcomponent *event)
    {
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY)) {
            const char *text = icalproperty_get_xlicerror(p);
            if (text && std::strstr(text, "Missing END tag")) {
                return true;
            }
        }
        return false;
    }

    void skip(const char *reason) { ++m_report.skipped[reason]; }

    static Length lengthOf(icalcomponent *event, icalcomponent *calendar, const icaltimetype &start)
    {
        Length length;
        if (icalproperty *prop = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
            ReadTime end = propertyTime(prop, event, calendar);
            if (end.ok()) {
                // An end without a zone beside a zoned start is on the start's clock.
                if (isZoned(start) && isFloating(end.time)) {
                    end.time.zone = start.zone;
                }
                length.kind = Length::Kind::Until;
                if (start.is_date) {
                    length.days = (epochOf(end.time) - epochOf(start) + 43200) / 86400;
                } else if (isFloating(start)) {
                    icaltimetype wallEnd = end.time;
                    wallEnd.zone = nullptr;
                    length.seconds = epochOf(wallEnd) - epochOf(start);
                } else {
                    length.seconds = epochOf(end.time) - epochOf(start);
                }
                return length;
            }
        }
        if (icalproperty *prop = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
            length.kind = Length::Kind::Duration;
            length.duration = icalproperty_get_duration(prop);
            return length;
        }
        if (start.is_date) {
            length.kind = Length::Kind::Until;
            length.days = 1;
        }
        return length;
    }

    // The end of an occurrence that starts at `start`: the wall-clock end for floating times and
    // dates, and in `zonedEnd` the instant for zoned times.
    static icaltimetype endOf(const icaltimetype &start, const Length &length, std::int64_t &zonedEnd)
    {
        icaltimetype end = start;
        zonedEnd = epochOf(start);
        switch (length.kind) {
        case Length::Kind::None:
            break;
        case Length::Kind::Until:
            if (start.is_date) {
                end = addDays(start, length.days);
            } else if (isFloating(start)) {
                end = addSeconds(start, length.seconds);
            } else {
                zonedEnd += length.seconds;
            }
            break;
        case Length::Kind::Duration: {
            const icaltimetype nominal = addDays(start, durationDays(length.duration));
            if (isZoned(start)) {
                zonedEnd = nominal.year > 9999 ? lastWritableEpoch
                                               : epochOf(nominal) + durationSeconds(length.duration);
            } else {
                const std::int64_t seconds = durationSeconds(length.duration);
                end = seconds == 0 ? nominal : addSeconds(nominal, seconds);
            }
            break;
        }
        }
        return end;
    }

    bool emit(const CalendarOccurrence &o)
    {
        if (m_report.occurrences >= m_max) {
            if (!m_report.truncated) {
                m_report.truncated = true;
                m_report.warnings.push_back("stopped at " + std::to_string(m_max)
                                            + " occurrences; the rest of the file was left out");
            }
            return false;
        }
        ++m_report.occurrences;
        m_sink(o);
        return true;
    }

    // A single event, or a moved occurrence: its own DTEND when it has one.
    void emitFirst(icalcomponent *event, icalcomponent *calendar, const icaltimetype &start)
    {
        std::int64_t zonedEnd = 0;
        icaltimetype end = endOf(start, m_length, zonedEnd);
        if (m_length.kind == Length::Kind::Until && !start.is_date) {
            if (icalproperty *prop = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
                ReadTime own = propertyTime(prop, event, calendar);
                if (own.ok() && isFloating(start)) {
                    end = own.time;
                }
            }
        }
        emit(makeOccurrence(start, end, zonedEnd, m_uid, m_summary, m_location));
    }

    // The THISANDFUTURE override that governs an instance of the current event, if any.
    [[nodiscard]] const FutureChange *futureChangeFor(std::int64_t key) const
    {
        auto found = m_future.find(m_uid);
        if (found == m_future.end()) {
            return nullptr;
        }
        const FutureChange *best = nullptr;
        for (const auto &change : found->second) {
            if (change.from < key) {
                best = &change;
            }
        }
        return best;
    }

    // Emits an occurrence starting at `start` unless excluded, moved or outside the window.
    // False once the file's limit is reached.
    bool offer(const icaltimetype &start, const std::set<std::int64_t> &excluded, std::set<std::int64_t> &seen,
               const std::optional<std::pair<icaltimetype, std::int64_t>> &ownEnd = std::nullopt,
               std::optional<std::int64_t> knownAt = std::nullopt)
    {
        // A listed date (RDATE) that names no real day is left out like a date outside the window.
        if (!isRealTime(start)) {
            return true;
        }
        const std::int64_t at = knownAt ? *knownAt : epochOf(start);
        if (at >= m_windowEnd) {
            return true;
        }
        // Most instances a rule walks through before the window end well before it.
        const bool changes = !ownEnd && m_future.count(m_uid) > 0;
        if (!ownEnd && !changes && at + m_length.upperSeconds() < m_windowStart) {
            return true;
        }
        const bool moved = start.is_date ? m_movedDays.count({m_uid, at}) > 0 : m_moved.count({m_uid, at}) > 0;
        if (excluded.count(at) > 0 || moved || !seen.insert(at).second) {
            return true;
        }
        icaltimetype shown = start;
        const Length *length = &m_length;
        const std::string *summary = &m_summary;
        const std::string *location = &m_location;
        const FutureChange *change = changes ? futureChangeFor(at) : nullptr;
        if (change && change->allDay == static_cast<bool>(start.is_date)) {
            shown = start.is_date ? addDays(start, change->shift / 86400) : addSeconds(start, change->shift);
            length = &change->length;
            summary = change->summary ? &*change->summary : summary;
            location = change->location ? &*change->location : location;
        }
        std::int64_t zonedEnd = 0;
        icaltimetype end = endOf(shown, *length, zonedEnd);
        if (ownEnd) {
            end = ownEnd->first;
            zonedEnd = ownEnd->second;
        }
        CalendarOccurrence o = makeOccurrence(shown, end, zonedEnd, m_uid, *summary, *location);
        if ((o.endEpoch <= m_windowStart && o.startEpoch < m_windowStart) || o.startEpoch >= m_windowEnd) {
            return true;
        }
        return emit(o);
    }

    // The state of one rule's expansion.
    struct RuleRun {
        icaltimetype start = icaltime_null_time();
        std::int64_t startEpoch = 0;
        std::int64_t count = 0;
        std::int64_t produced = 1;
        std::optional<std::int64_t> until;
        const std::set<std::int64_t> *excluded = nullptr;
        std::set<std::int64_t> *seen = nullptr;
    };

    // One time the rule gives after DTSTART, in order; false once the series, the window or the
    // file's limit ends it. A time that does not exist on the zone's clock is no instance and
    // is not counted.
    bool take(icaltimetype t, RuleRun &run)
    {
        t.zone = run.start.zone;
        t.is_date = run.start.is_date;
        if (!isRealTime(t)) {
            return true;
        }
        std::int64_t at = 0;
        if (isZoned(t)) {
            const ZonedInstant instant = zonedInstant(t);
            if (!instant.exists) {
                return true;
            }
            at = instant.epoch;
        } else {
            at = epochOf(t);
        }
        if (at <= run.startEpoch) {
            return true;
        }
        if ((run.until && at > *run.until) || at >= m_windowEnd) {
            return false;
        }
        if (run.count > 0 && ++run.produced > run.count) {
            return false;
        }
        return offer(t, *run.excluded, *run.seen, std::nullopt, at);
    }

    void expand(icalcomponent *event, icalcomponent *calendar, const icaltimetype &start, icalproperty *rrule)
    {
        // An all-day series compares the days it leaves out, so a zoned midnight names its day.
        std::set<std::int64_t> excluded;
        for (icalproperty *ex = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); ex;
             ex = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            ReadTime t = propertyTime(ex, event, calendar);
            if (!icaltime_is_null_time(t.time) && isRealTime(t.time)) {
                excluded.insert(start.is_date ? dayKey(t.time) : epochOf(t.time));
            }
        }
        std::set<std::int64_t> seen;

        // RDATE: extra dates, times or periods.
        for (icalproperty *rd = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); rd;
             rd = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            icaldatetimeperiodtype value = icalproperty_get_rdate(rd);
            std::string unknown;
            if (!icaltime_is_null_time(value.time)) {
                icaltimetype t = withZoneOf(value.time, rd, calendar, unknown);
                if (unknown.empty() && !offer(t, excluded, seen)) {
                    return;
                }
                continue;
            }
            if (icaltime_is_null_time(value.period.start)) {
                continue;
            }
            icaltimetype periodStart = withZoneOf(value.period.start, rd, calendar, unknown);
            if (!unknown.empty()) {
                continue;
            }
            std::optional<std::pair<icaltimetype, std::int64_t>> ownEnd;
            if (!icaltime_is_null_time(value.period.end)) {
                icaltimetype periodEnd = withZoneOf(value.period.end, rd, calendar, unknown);
                ownEnd.emplace(periodEnd, epochOf(periodEnd));
            } else {
                Length length;
                length.kind = Length::Kind::Duration;
                length.duration = value.period.duration;
                std::int64_t zonedEnd = 0;
                icaltimetype end = endOf(periodStart, length, zonedEnd);
                ownEnd.emplace(end, zonedEnd);
            }
            if (!offer(periodStart, excluded, seen, ownEnd)) {
                return;
            }
        }

        // DTSTART is always the first instance, and counts as one.
        if (!offer(start, excluded, seen) || !rrule) {
            return;
        }
        icalrecurrencetype rule = icalproperty_get_rrule(rrule);
        if (rule.freq == ICAL_NO_RECURRENCE) {
            return;
        }
        RuleRun run;
        run.start = start;
        run.startEpoch = epochOf(start);
        run.count = rule.count;
        run.until = untilOf(rule.until, start);
        run.excluded = &excluded;
        run.seen = &seen;
        if ((run.count > 0 && run.count <= 1) || (run.until && *run.until < run.startEpoch)) {
            return;
        }
        // The limits are applied here, so that skipped times are not counted.
        rule.count = 0;
        rule.until = icaltime_null_time();
        completeRule(rule, start);
        if (isSubDaily(rule)) {
            expandSubDaily(rule, run);
        } else {
            expandWithLibical(rule, run);
        }
    }

    void noteStepLimit() { ++m_stoppedRules; }

    // Hours, minutes and seconds, stepped on the wall clock from DTSTART so that every step
    // keeps its phase. Days, hours and minutes the limits rule out are passed over whole, so
    // a rule that matches rarely costs a step per day, not one per second. BYSETPOS picks
    // among the times of one step.
    void expandSubDaily(const icalrecurrencetype &rule, RuleRun &run)
    {
        const std::int64_t unit = rule.freq == ICAL_HOURLY_RECURRENCE ? 3600 : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60 : 1;
        const std::int64_t period = unit * std::max<std::int64_t>(1, rule.interval);
        const DayFilter days(rule);
        const std::vector<int> hours = listOf(rule.by_hour);
        const std::vector<int> minutes = listOf(rule.by_minute);
        const std::vector<int> seconds = listOf(rule.by_second);
        const std::vector<int> setPositions = listOf(rule.by_set_pos);
        const std::int64_t origin = wallSeconds(run.start);
        std::int64_t n = 0;
        const auto nextFrom = [&](std::int64_t wall) {
            const std::int64_t next = floorDiv(wall - origin + period - 1, period);
            n = std::max(next, n + 1);
        };
        if (run.count == 0) {
            // Nothing before the window matters but a long event reaching into it; a day more
            // covers any zone's offset.
            const std::int64_t from = m_windowStart - m_length.span() - 2 * 86400;
            if (from > origin) {
                n = (from - origin) / period;
            }
        }
        const std::int64_t stop = m_windowEnd + 2 * 86400;
        for (int steps = 0; steps < maxStepsPerEvent && m_stepsLeft > 0; ++steps, --m_stepsLeft) {
            const std::int64_t p = origin + n * period;
            if (p > stop) {
                return;
            }
            const std::int64_t day = floorDiv(p, 86400);
            const std::int64_t inDay = p - day * 86400;
            const int hour = static_cast<int>(inDay / 3600);
            const int minute = static_cast<int>(inDay / 60 % 60);
            const int second = static_cast<int>(inDay % 60);
            if (!days.matches(day)) {
                nextFrom((day + 1) * 86400);
                continue;
            }
            if (!hours.empty() && !contains(hours, hour)) {
                nextFrom(day * 86400 + (hour + 1) * 3600);
                continue;
            }
            if (unit < 3600 && !minutes.empty() && !contains(minutes, minute)) {
                nextFrom(p - second + 60);
                continue;
            }
            std::vector<std::int64_t> times;
            if (unit == 3600) {
                for (int m : minutes.empty() ? std::vector<int>{minute} : minutes) {
                    for (int s : seconds.empty() ? std::vector<int>{second} : seconds) {
                        times.push_back(p - minute * 60 - second + m * 60 + s);
                    }
                }
            } else if (unit == 60) {
                for (int s : seconds.empty() ? std::vector<int>{second} : seconds) {
                    times.push_back(p - second + s);
                }
            } else if (seconds.empty() || contains(seconds, second)) {
                times.push_back(p);
            }
            std::sort(times.begin(), times.end());
            if (!setPositions.empty()) {
                std::vector<std::int64_t> picked;
                for (std::size_t i = 0; i < times.size(); ++i) {
                    if (namesPlace(setPositions, static_cast<int>(i + 1), static_cast<int>(times.size()))) {
                        picked.push_back(times[i]);
                    }
                }
                times = std::move(picked);
            }
            for (std::int64_t t : times) {
                if (!take(wallTime(t, run.start), run)) {
                    return;
                }
            }
            ++n;
        }
        noteStepLimit();
    }

    // Days and longer, by libical on the wall clock (the zone is put back on each time). An
    // endless daily or weekly rule that began long ago starts a whole number of steps later.
    void expandWithLibical(const icalrecurrencetype &rule, RuleRun &run)
    {
        icaltimetype wallStart = run.start;
        wallStart.zone = nullptr;
        std::int64_t dropBefore = std::numeric_limits<std::int64_t>::min();
        if (run.count == 0 && (rule.freq == ICAL_DAILY_RECURRENCE || rule.freq == ICAL_WEEKLY_RECURRENCE)) {
            const std::int64_t stepDays = (rule.freq == ICAL_WEEKLY_RECURRENCE ? 7 : 1) * std::max<std::int64_t>(1, rule.interval);
            const std::int64_t jumpTo = m_windowStart - std::max<std::int64_t>(45LL * 86400, m_length.span() + 2 * 86400);
            const std::int64_t behind = floorDiv(jumpTo, 86400) - daysFromCivil(wallStart.year, wallStart.month, wallStart.day);
            if (behind > stepDays) {
                wallStart = addDays(wallStart, behind / stepDays * stepDays);
                dropBefore = jumpTo;
            }
        }
        std::unique_ptr<icalrecur_iterator, IterDeleter> it(icalrecur_iterator_new(rule, wallStart));
        if (!it) {
            return;
        }
        for (int steps = 0; steps < maxStepsPerEvent && m_stepsLeft > 0; ++steps, --m_stepsLeft) {
            icaltimetype next = icalrecur_iterator_next(it.get());
            if (icaltime_is_null_time(next)) {
                return;
            }
            if (dropBefore != std::numeric_limits<std::int64_t>::min()) {
                icaltimetype zoned = next;
                zoned.zone = run.start.zone;
                zoned.is_date = run.start.is_date;
                if (epochOf(zoned) < dropBefore) {
                    continue;
                }
            }
            if (!take(next, run)) {
                return;
            }
        }
        noteStepLimit();
    }

    std::int64_t m_windowStart;
    std::int64_t m_windowEnd;
    const OccurrenceSink &m_sink;
    std::int64_t m_max;
    IcsReport &m_report;
    std::set<std::pair<std::string, std::int64_t>> m_moved;
    std::set<std::pair<std::string, std::int64_t>> m_movedDays;
    std::map<std::string, std::vector<FutureChange>> m_future;
    std::int64_t m_stepsLeft = maxStepsPerFile;
    std::int64_t m_scanDaysLeft = maxScanDaysPerFile;
    int m_stoppedRules = 0;

    std::string m_uid;
    std::string m_summary;
    std::string m_location;
    Length m_length;
};

// Marks the older revisions when a file gives one event (or one moved instance) more than
// once: the highest SEQUENCE wins, then the latest DTSTAMP, then the later in the file.
void markSuperseded(std::vector<Event> &events)
{
    struct Revision {
        int sequence;
        std::int64_t stamp;
    };
    std::map<std::string, std::size_t> newest;
    const auto revisionOf = [](icalcomponent *c) {
        const icaltimetype stamp = icalcomponent_get_dtstamp(c);
        return Revision{icalcomponent_get_sequence(c),
                        icaltime_is_null_time(stamp) ? std::numeric_limits<std::int64_t>::min() : wallSeconds(stamp)};
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        icalcomponent *c = events[i].component;
        const char *uid = icalcomponent_get_uid(c);
        std::string key = uid ? uid : "";
        if (key.empty()) {
            continue;
        }
        if (icalproperty *rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
            const char *text = icalproperty_get_value_as_string(rid);
            key += std::string("\n") + (text ? text : "");
        }
        auto [at, fresh] = newest.emplace(key, i);
        if (fresh) {
            continue;
        }
        const Revision older = revisionOf(events[at->second].component);
        const Revision newer = revisionOf(c);
        if (std::tie(newer.sequence, newer.stamp) >= std::tie(older.sequence, older.stamp)) {
            events[at->second].superseded = true;
            at->second = i;
        } else {
            events[i].superseded = true;
        }
    }
}

// The text line by line for libical's parser, keeping count of lines and of open components.
struct LineSource {
    std::string_view text;
    std::size_t pos = 0;
    int line = 0;
    int depth = 0;

    static char *next(char *out, std::size_t size, void *data)
    {
        auto *self = static_cast<LineSource *>(data);
        if (self->pos >= self->text.size() || size < 2) {
            return nullptr;
        }
        std::size_t nl = self->text.find('\n', self->pos);
        std::size_t end = nl == std::string_view::npos ? self->text.size() : nl + 1;
        const std::size_t n = std::min(end - self->pos, size - 1);
        std::string_view piece = self->text.substr(self->pos, n);
        if (self->pos == 0 || self->text[self->pos - 1] == '\n') {
            ++self->line;
            if (piece.rfind("BEGIN:", 0) == 0) {
                ++self->depth;
            } else if (piece.rfind("END:", 0) == 0) {
                --self->depth;
            }
        }
        std::memcpy(out, piece.data(), n);
        out[n] = '\0';
        self->pos += n;
        return out;
    }
};

} // namespace

int IcsReport::skippedEvents() const
{
    int n = 0;
    for (const auto &[reason, count] : skipped) {
        n += count;
    }
    return n;
}

std::vector<std::string> IcsReport::summaryLines() const
{
    std::vector<std::string> lines;
    std::string first = "imported " + std::to_string(events) + (events == 1 ? " event" : " events") + " ("
                        + std::to_string(occurrences) + (occurrences == 1 ? " occurrence" : " occurrences") + ")";
    lines.push_back(first);
    if (const int n = skippedEvents(); n > 0) {
        std::string line = "skipped " + std::to_string(n) + (n == 1 ? " event:" : " events:");
        bool comma = false;
        for (const auto &[reason, count] : skipped) {
            line += std::string(comma ? "," : "") + " " + std::to_string(count) + " " + reason;
            comma = true;
        }
        lines.push_back(line);
    }
    for (const auto &[zone, count] : unknownZones) {
        lines.push_back("unknown time zone \"" + zone + "\" (" + std::to_string(count)
                        + (count == 1 ? " event" : " events") + " skipped)");
    }
    for (const auto &w : warnings) {
        lines.push_back("warning: " + w);
    }
    return lines;
}

IcsReport readIcs(std::string_view text, std::int64_t windowStart, std::int64_t windowEnd, const OccurrenceSink &sink,
                  std::int64_t maxOccurrences)
{
    IcsReport report;
    // A byte-order mark would hide the first line, and with it the whole calendar.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::vector<ComponentPtr> tops;
    LineSource source{text};
    {
        QuietStderr quiet;
        icalerror_set_errors_are_fatal(0);
        icalparser *parser = icalparser_new();
        icalparser_set_gen_data(parser, &source);
        for (;;) {
            char *line = icalparser_get_line(parser, &LineSource::next);
            if (icalcomponent *c = icalparser_add_line(parser, line)) {
                tops.emplace_back(c);
            }
            if (!line) {
                break;
            }
            icalmemory_free_buffer(line);
        }
        if (source.depth > 0) {
            report.cutOff = true;
            // The file stops inside a component: keep what is complete of it.
            // The parser keeps and frees what it hands back here, so take a copy.
            if (icalcomponent *rest = icalparser_clean(parser)) {
                tops.emplace_back(icalcomponent_new_clone(rest));
                report.warnings.push_back("the file ends at line " + std::to_string(source.line)
                                          + " without END:VCALENDAR; the complete events before it were read");
            }
        }
        icalparser_free(parser);
    }

    std::vector<Event> events;
    for (const auto &top : tops) {
        icalcomponent *root = top.get();
        const auto kind = icalcomponent_isa(root);
        std::vector<icalcomponent *> calendars;
        if (kind == ICAL_VCALENDAR_COMPONENT) {
            calendars.push_back(root);
        } else if (kind == ICAL_XROOT_COMPONENT) {
            for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
                 c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
                calendars.push_back(c);
            }
        } else if (kind == ICAL_VEVENT_COMPONENT) {
            events.push_back({root, nullptr});
            continue;
        }
        for (icalcomponent *calendar : calendars) {
            ++report.calendars;
            for (icalcomponent *e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
                 e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
                events.push_back({e, calendar});
            }
        }
    }
    if (events.empty() && source.depth > 0) {
        throw IcsError("the file ends at line " + std::to_string(source.line) + ", before its first event is complete");
    }
    if (report.calendars == 0 && events.empty()) {
        throw IcsError("the file holds no iCalendar data");
    }

    markSuperseded(events);
    QuietStderr quiet;
    Reader reader(windowStart, windowEnd, sink, maxOccurrences, report);
    reader.noteMoved(events);
    for (const auto &e : events) {
        reader.read(e);
    }
    reader.finish();
    return report;
}

std::vector<CalendarOccurrence> parseIcs(std::string_view text, std::int64_t windowStart, std::int64_t windowEnd,
                                         IcsReport *report, std::int64_t maxOccurrences)
{
    std::vector<CalendarOccurrence> out;
    IcsReport r = readIcs(
        text, windowStart, windowEnd, [&](const CalendarOccurrence &o) { out.push_back(o); }, maxOccurrences);
    if (report) {
        *report = std::move(r);
    }
    return out;
}

FeedWriter::FeedWriter(Connection &conn, std::int64_t userId, const std::string &feedName, const std::string &colour)
    : m_conn(conn)
    , m_tx(conn)
{
    m_conn.query("INSERT INTO feeds (user_id, name, colour) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (user_id, name) DO UPDATE SET colour = excluded.colour",
                 userId, feedName, colour)
        .run();
    {
        Query q = m_conn.query("SELECT id FROM feeds WHERE user_id = ?1 AND name = ?2", userId, feedName);
        q.step();
        m_feedId = q.integer(0);
    }
    {
        Query q = m_conn.query("SELECT COUNT(DISTINCT uid) FROM events WHERE feed_id = ?1", m_feedId);
        q.step();
        m_previousEvents = q.integer(0);
    }
    m_conn.query("DELETE FROM events WHERE feed_id = ?1", m_feedId).run();
}

void FeedWriter::add(const CalendarOccurrence &e)
{
    m_conn
        .query("INSERT INTO events (feed_id, uid, summary, location, starts_at, ends_at, all_day, start_epoch, "
               "end_epoch) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
               m_feedId, e.uid, e.summary, e.location, e.startsAt, e.endsAt, e.allDay, e.startEpoch, e.endEpoch)
        .run();
    ++m_count;
    m_uids.insert(e.uid);
}

void FeedWriter::commit()
{
    m_tx.commit();
}

int storeFeed(Connection &conn, std::int64_t userId, const std::string &feedName, const std::string &colour,
              const std::vector<CalendarOccurrence> &events)
{
    FeedWriter writer(conn, userId, feedName, colour);
    for (const auto &e : events) {
        writer.add(e);
    }
    writer.commit();
    return static_cast<int>(writer.count());
}

} // namespace orvel::server
