// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ics/ics_import.h"

#include "core/time_text.h"
#include "ics/windows_zones.h"

#include <fcntl.h>
#include <libical/ical.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace orvel::server {
namespace {

constexpr const char *reasonCancelled = "cancelled";
constexpr const char *reasonNoStart = "without a readable start";
constexpr const char *reasonUnknownZone = "in an unknown time zone";
constexpr const char *reasonCutOff = "cut off by the end of the file";
// An endless rule may take this many steps per event before giving up on reaching the window.
constexpr int maxStepsPerEvent = 2000000;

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

// A time of a property, or why it could not be read.
// Whether the fields name a real day and time of day: libical takes "20260250" or "T256199" as
// written, and such a time could not be written back as a readable date.
bool isRealTime(const icaltimetype &t)
{
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > icaltime_days_in_month(t.month, t.year)) {
        return false;
    }
    return t.is_date || (t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60);
}

struct ReadTime {
    icaltimetype time = icaltime_null_time();
    std::string unknownZone;
    [[nodiscard]] bool ok() const
    {
        return !icaltime_is_null_time(time) && unknownZone.empty() && isRealTime(time);
    }
};

// The zone a TZID names: the calendar's own VTIMEZONE, the zone database (also under the
// prefixes some programs add), then the Windows names.
icaltimezone *findZone(const char *tzid, icalcomponent *calendar)
{
    icaltimezone *zone = calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
    if (!zone) {
        zone = icaltimezone_get_builtin_timezone(tzid);
    }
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

std::int64_t epochOf(const icaltimetype &t)
{
    if (t.is_date || isFloating(t)) {
        return localEpoch(t.year, t.month, t.day, t.is_date ? 0 : t.hour, t.is_date ? 0 : t.minute,
                          t.is_date ? 0 : t.second);
    }
    const icaltimezone *zone = icaltime_is_utc(t) ? icaltimezone_get_utc_timezone() : t.zone;
    return static_cast<std::int64_t>(icaltime_as_timet_with_zone(t, zone));
}

std::string wallText(const icaltimetype &t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.is_date ? 0 : t.hour,
                  t.is_date ? 0 : t.minute, t.is_date ? 0 : t.second);
    return buf;
}

std::string propertyText(const char *value)
{
    return value ? std::string(value) : std::string();
}

icaltimetype addDays(icaltimetype t, int days)
{
    icaldurationtype d = icaldurationtype_null_duration();
    d.is_neg = days < 0 ? 1 : 0;
    d.days = static_cast<unsigned>(std::abs(days));
    return icaltime_add(t, d);
}

std::int64_t durationSeconds(const icaldurationtype &d)
{
    const std::int64_t s = static_cast<std::int64_t>(d.hours) * 3600 + static_cast<std::int64_t>(d.minutes) * 60 + d.seconds;
    return d.is_neg ? -s : s;
}

int durationDays(const icaldurationtype &d)
{
    const int days = static_cast<int>(d.weeks * 7 + d.days);
    return d.is_neg ? -days : days;
}

// How long each occurrence of an event lasts.
struct Length {
    enum class Kind { None, Until, Duration } kind = Kind::None;
    // Until: the exact seconds between start and end (zoned times), the wall-clock seconds
    // (floating times) or whole days (dates).
    std::int64_t seconds = 0;
    int days = 0;
    // Duration: days and weeks on the wall clock, the time part exact.
    icaldurationtype duration = icaldurationtype_null_duration();
};

// One occurrence of an event from its start and end; `endEpoch` is used for zoned times, `end`
// for floating times and dates.
CalendarOccurrence makeOccurrence(const icaltimetype &start, const icaltimetype &end, std::int64_t zonedEnd,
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
        o.endEpoch = std::max(o.startEpoch, zonedEnd);
        o.endsAt = isoUtc(o.endEpoch);
    } else {
        o.startsAt = wallText(start);
        o.endEpoch = std::max(o.startEpoch, epochOf(end));
        o.endsAt = o.endEpoch == o.startEpoch ? o.startsAt : wallText(end);
    }
    return o;
}

struct Event {
    icalcomponent *component = nullptr;
    icalcomponent *calendar = nullptr;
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
            if (icalproperty *rid = icalcomponent_get_first_property(e.component, ICAL_RECURRENCEID_PROPERTY)) {
                ReadTime t = propertyTime(rid, e.component, e.calendar);
                if (!icaltime_is_null_time(t.time)) {
                    m_moved.emplace(propertyText(icalcomponent_get_uid(e.component)), epochOf(t.time));
                }
            }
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
        ++m_report.events;

        m_uid = propertyText(icalcomponent_get_uid(event));
        m_summary = propertyText(icalcomponent_get_summary(event));
        m_location = propertyText(icalcomponent_get_location(event));
        m_length = lengthOf(event, e.calendar, start.time);

        icalproperty *rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        icalproperty *rdate = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
        const bool isException = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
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
                length.kind = Length::Kind::Until;
                if (start.is_date) {
                    length.days = static_cast<int>((epochOf(end.time) - epochOf(start) + 43200) / 86400);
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
    icaltimetype endOf(const icaltimetype &start, std::int64_t &zonedEnd) const
    {
        icaltimetype end = start;
        zonedEnd = epochOf(start);
        switch (m_length.kind) {
        case Length::Kind::None:
            break;
        case Length::Kind::Until:
            if (start.is_date) {
                end = addDays(start, m_length.days);
            } else if (isFloating(start)) {
                end = icaltime_add(start, icaldurationtype_from_int(static_cast<int>(m_length.seconds)));
            } else {
                zonedEnd += m_length.seconds;
            }
            break;
        case Length::Kind::Duration: {
            const icaltimetype nominal = addDays(start, durationDays(m_length.duration));
            if (isZoned(start)) {
                zonedEnd = epochOf(nominal) + durationSeconds(m_length.duration);
            } else {
                end = icaltime_add(nominal, icaldurationtype_from_int(static_cast<int>(durationSeconds(m_length.duration))));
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
        icaltimetype end = endOf(start, zonedEnd);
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

    // Emits an occurrence starting at `start` unless excluded, moved or outside the window.
    // False once the file's limit is reached.
    bool offer(const icaltimetype &start, const std::set<std::int64_t> &excluded, std::set<std::int64_t> &seen,
               const std::optional<std::pair<icaltimetype, std::int64_t>> &ownEnd = std::nullopt)
    {
        // A listed date (RDATE) that names no real day is left out like a date outside the window.
        if (!isRealTime(start)) {
            return true;
        }
        const std::int64_t at = epochOf(start);
        if (at >= m_windowEnd || excluded.count(at) > 0 || m_moved.count({m_uid, at}) > 0 || !seen.insert(at).second) {
            return true;
        }
        std::int64_t zonedEnd = 0;
        icaltimetype end = endOf(start, zonedEnd);
        if (ownEnd) {
            end = ownEnd->first;
            zonedEnd = ownEnd->second;
        }
        CalendarOccurrence o = makeOccurrence(start, end, zonedEnd, m_uid, m_summary, m_location);
        if (o.endEpoch <= m_windowStart && o.startEpoch < m_windowStart) {
            return true;
        }
        return emit(o);
    }

    void expand(icalcomponent *event, icalcomponent *calendar, const icaltimetype &start, icalproperty *rrule)
    {
        std::set<std::int64_t> excluded;
        for (icalproperty *ex = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); ex;
             ex = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            ReadTime t = propertyTime(ex, event, calendar);
            if (!icaltime_is_null_time(t.time)) {
                excluded.insert(epochOf(t.time));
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
                Length saved = m_length;
                m_length.kind = Length::Kind::Duration;
                m_length.duration = value.period.duration;
                std::int64_t zonedEnd = 0;
                icaltimetype end = endOf(periodStart, zonedEnd);
                m_length = saved;
                ownEnd.emplace(end, zonedEnd);
            }
            if (!offer(periodStart, excluded, seen, ownEnd)) {
                return;
            }
        }

        if (!rrule) {
            // With RDATE only, DTSTART is the first occurrence.
            offer(start, excluded, seen);
            return;
        }
        icalrecurrencetype rule = icalproperty_get_rrule(rrule);
        std::unique_ptr<icalrecur_iterator, IterDeleter> it(icalrecur_iterator_new(rule, start));
        if (!it) {
            offer(start, excluded, seen);
            return;
        }
        // An open-ended rule that began long ago starts at the window (less the longest event).
        const std::int64_t jumpTo = m_windowStart - 45LL * 86400;
        if (rule.count == 0 && epochOf(start) < jumpTo) {
            icaltimetype from = icaltime_from_timet_with_zone(static_cast<time_t>(jumpTo), start.is_date,
                                                              isZoned(start) ? start.zone : nullptr);
            if (isZoned(start)) {
                from = icaltime_convert_to_zone(from, const_cast<icaltimezone *>(start.zone));
            }
            from.is_date = start.is_date;
            icalrecur_iterator_set_start(it.get(), from);
        }
        for (int steps = 0; steps < maxStepsPerEvent; ++steps) {
            icaltimetype next = icalrecur_iterator_next(it.get());
            if (icaltime_is_null_time(next)) {
                break;
            }
            next.is_date = start.is_date;
            next.zone = start.zone;
            if (epochOf(next) >= m_windowEnd) {
                break;
            }
            if (!offer(next, excluded, seen)) {
                return;
            }
        }
    }

    std::int64_t m_windowStart;
    std::int64_t m_windowEnd;
    const OccurrenceSink &m_sink;
    std::int64_t m_max;
    IcsReport &m_report;
    std::set<std::pair<std::string, std::int64_t>> m_moved;

    std::string m_uid;
    std::string m_summary;
    std::string m_location;
    Length m_length;
};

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

    QuietStderr quiet;
    Reader reader(windowStart, windowEnd, sink, maxOccurrences, report);
    reader.noteMoved(events);
    for (const auto &e : events) {
        reader.read(e);
    }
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
