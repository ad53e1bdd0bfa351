// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ics/ics_import.h"

#include "core/time_text.h"
#include "db/database.h"

#include <libical/ical.h>

#include <cstdio>
#include <memory>
#include <set>
#include <utility>

namespace orvel::server {
namespace {

struct ComponentDeleter {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct IterDeleter {
    void operator()(icalrecur_iterator *it) const { icalrecur_iterator_free(it); }
};

bool isFloating(const icaltimetype &t)
{
    return !t.is_date && !icaltime_is_utc(t) && t.zone == nullptr;
}

// The time of a DTSTART-like property with its zone: the calendar's own VTIMEZONE first, the
// system's zone database next. An unknown zone is read as floating time.
icaltimetype propertyTime(icalproperty *prop, icalcomponent *event, icalcomponent *root)
{
    icaltimetype t = icalproperty_get_datetime_with_component(prop, event);
    if (icaltime_is_null_time(t) || !isFloating(t)) {
        return t;
    }
    icalparameter *param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
    if (!param) {
        return t;
    }
    const char *tzid = icalparameter_get_tzid(param);
    if (!tzid) {
        return t;
    }
    icaltimezone *zone = root ? icalcomponent_get_timezone(root, tzid) : nullptr;
    if (!zone) {
        zone = icaltimezone_get_builtin_timezone(tzid);
    }
    if (!zone) {
        zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
    }
    if (zone) {
        t = icaltime_set_timezone(&t, zone);
    }
    return t;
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

std::string wallText(int year, int month, int day, int hour, int minute, int second)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::string textOf(const icaltimetype &t, std::int64_t epoch)
{
    if (t.is_date) {
        return wallText(t.year, t.month, t.day, 0, 0, 0);
    }
    if (isFloating(t)) {
        return wallText(t.year, t.month, t.day, t.hour, t.minute, t.second);
    }
    return isoUtc(epoch);
}

std::string propertyText(const char *value)
{
    return value ? std::string(value) : std::string();
}

struct EventShape {
    icaltimetype start{};
    icaltimetype end{};
};

// The end of an event: DTEND, else DTSTART plus DURATION, else one day for all-day events and
// no length for others.
icaltimetype eventEnd(icalcomponent *event, icalcomponent *root, const icaltimetype &start)
{
    if (icalproperty *prop = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        icaltimetype end = propertyTime(prop, event, root);
        if (!icaltime_is_null_time(end)) {
            return end;
        }
    }
    if (icalproperty *prop = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        return icaltime_add(start, icalproperty_get_duration(prop));
    }
    if (start.is_date) {
        return icaltime_add(start, icaldurationtype_from_int(24 * 3600));
    }
    return start;
}

CalendarOccurrence occurrence(const icaltimetype &start, const icaltimetype &end, const std::string &uid,
                              const std::string &summary, const std::string &location)
{
    CalendarOccurrence o;
    o.uid = uid;
    o.summary = summary;
    o.location = location;
    o.allDay = start.is_date;
    o.startEpoch = epochOf(start);
    o.endEpoch = std::max(o.startEpoch, epochOf(end));
    o.startsAt = textOf(start, o.startEpoch);
    o.endsAt = textOf(end, o.endEpoch);
    return o;
}

} // namespace

std::vector<CalendarOccurrence> parseIcs(const std::string &text, std::int64_t windowStart, std::int64_t windowEnd,
                                         int maxPerEvent)
{
    ComponentPtr root(icalparser_parse_string(text.c_str()));
    if (!root) {
        throw IcsError("the file holds no iCalendar data");
    }
    icalcomponent *calendar = root.get();
    if (icalcomponent_isa(calendar) != ICAL_VCALENDAR_COMPONENT) {
        calendar = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
        if (!calendar && icalcomponent_isa(root.get()) != ICAL_VEVENT_COMPONENT) {
            throw IcsError("the file holds no calendar");
        }
    }

    std::vector<icalcomponent *> events;
    if (calendar) {
        for (icalcomponent *e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            events.push_back(e);
        }
    } else {
        events.push_back(root.get());
    }

    // Occurrences moved by a RECURRENCE-ID component replace the occurrence of the series.
    std::set<std::pair<std::string, std::int64_t>> moved;
    for (icalcomponent *e : events) {
        if (icalproperty *rid = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY)) {
            icaltimetype t = propertyTime(rid, e, calendar);
            if (!icaltime_is_null_time(t)) {
                moved.emplace(propertyText(icalcomponent_get_uid(e)), epochOf(t));
            }
        }
    }

    std::vector<CalendarOccurrence> out;
    for (icalcomponent *e : events) {
        if (icalcomponent_get_status(e) == ICAL_STATUS_CANCELLED) {
            continue;
        }
        icalproperty *dtstart = icalcomponent_get_first_property(e, ICAL_DTSTART_PROPERTY);
        if (!dtstart) {
            continue;
        }
        const icaltimetype start = propertyTime(dtstart, e, calendar);
        if (icaltime_is_null_time(start)) {
            continue;
        }
        const icaltimetype end = eventEnd(e, calendar, start);
        const std::string uid = propertyText(icalcomponent_get_uid(e));
        const std::string summary = propertyText(icalcomponent_get_summary(e));
        const std::string location = propertyText(icalcomponent_get_location(e));

        icalproperty *rrule = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY);
        const bool isException = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        if (!rrule || isException) {
            out.push_back(occurrence(start, end, uid, summary, location));
            continue;
        }

        std::set<std::int64_t> excluded;
        for (icalproperty *ex = icalcomponent_get_first_property(e, ICAL_EXDATE_PROPERTY); ex;
             ex = icalcomponent_get_next_property(e, ICAL_EXDATE_PROPERTY)) {
            icaltimetype t = propertyTime(ex, e, calendar);
            if (!icaltime_is_null_time(t)) {
                excluded.insert(epochOf(t));
            }
        }

        const std::int64_t startEpoch = epochOf(start);
        const std::int64_t length = std::max<std::int64_t>(0, epochOf(end) - startEpoch);
        const int lengthDays = start.is_date ? static_cast<int>((length + 43200) / 86400) : 0;
        std::unique_ptr<icalrecur_iterator, IterDeleter> it(icalrecur_iterator_new(icalproperty_get_rrule(rrule), start));
        if (!it) {
            out.push_back(occurrence(start, end, uid, summary, location));
            continue;
        }
        int kept = 0;
        // Bounded both by occurrences kept and by steps taken, so an endless rule that never
        // reaches the window cannot spin.
        for (int steps = 0; steps < 100000 && kept < maxPerEvent; ++steps) {
            icaltimetype next = icalrecur_iterator_next(it.get());
            if (icaltime_is_null_time(next)) {
                break;
            }
            next.is_date = start.is_date;
            next.zone = start.zone;
            const std::int64_t at = epochOf(next);
            if (at >= windowEnd) {
                break;
            }
            if (excluded.count(at) > 0 || moved.count({uid, at}) > 0) {
                continue;
            }
            icaltimetype nextEnd = next;
            if (start.is_date) {
                nextEnd = icaltime_add(next, icaldurationtype_from_int(lengthDays * 24 * 3600));
            } else if (isFloating(next)) {
                nextEnd = icaltime_add(next, icaldurationtype_from_int(static_cast<int>(length)));
            }
            CalendarOccurrence o = occurrence(next, nextEnd, uid, summary, location);
            if (!start.is_date && !isFloating(next)) {
                o.endEpoch = at + length;
                o.endsAt = isoUtc(o.endEpoch);
            }
            if (o.endEpoch <= windowStart) {
                continue;
            }
            out.push_back(std::move(o));
            ++kept;
        }
    }
    return out;
}

int storeFeed(Connection &conn, std::int64_t userId, const std::string &feedName, const std::string &colour,
              const std::vector<CalendarOccurrence> &events)
{
    Transaction tx(conn);
    conn.query("INSERT INTO feeds (user_id, name, colour) VALUES (?1, ?2, ?3) "
               "ON CONFLICT (user_id, name) DO UPDATE SET colour = excluded.colour",
               userId, feedName, colour)
        .run();
    std::int64_t feedId = 0;
    {
        Query q = conn.query("SELECT id FROM feeds WHERE user_id = ?1 AND name = ?2", userId, feedName);
        q.step();
        feedId = q.integer(0);
    }
    conn.query("DELETE FROM events WHERE feed_id = ?1", feedId).run();
    for (const auto &e : events) {
        conn.query("INSERT INTO events (feed_id, uid, summary, location, starts_at, ends_at, all_day, start_epoch, "
                   "end_epoch) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                   feedId, e.uid, e.summary, e.location, e.startsAt, e.endsAt, e.allDay, e.startEpoch, e.endEpoch)
            .run();
    }
    tx.commit();
    return static_cast<int>(events.size());
}

} // namespace orvel::server
