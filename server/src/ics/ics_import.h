// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "db/database.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::server {

// One occurrence of a calendar event, in the forms the service answers with: an instant in UTC
// with "Z" for times with a zone, wall time without one for floating times, and local midnight
// (without zone) for all-day events.
struct CalendarOccurrence {
    std::string uid;
    std::string summary;
    std::string location;
    std::string startsAt;
    std::string endsAt;
    bool allDay = false;
    std::int64_t startEpoch = 0;
    std::int64_t endEpoch = 0;
};

class IcsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What reading a file gave: events taken and left out (by reason), and what the person importing
// should know (unknown zones, a file cut short, the occurrence limit reached).
struct IcsReport {
    int calendars = 0;
    int events = 0;
    std::int64_t occurrences = 0;
    // Reason ("cancelled", "without a readable start", ...) -> number of events.
    std::map<std::string, int> skipped;
    // Zone names neither the file nor the zone database describe -> number of events.
    std::map<std::string, int> unknownZones;
    std::vector<std::string> warnings;
    bool truncated = false;
    // The file ends inside a calendar or an event.
    bool cutOff = false;

    [[nodiscard]] int skippedEvents() const;
    // "imported N events (R occurrences)", then "skipped M events: ..." when some were, then one
    // line per unknown zone and per warning.
    [[nodiscard]] std::vector<std::string> summaryLines() const;
};

// UTF-8 as it is; a byte that is not part of a well-formed sequence is read as Windows-1252,
// the set files not in UTF-8 are nearly always written in. The result is always valid UTF-8.
[[nodiscard]] std::string repairedUtf8(std::string_view text);

// The most occurrences one file may add; the rest is left out and reported.
inline constexpr std::int64_t maxFileOccurrences = 200000;

using OccurrenceSink = std::function<void(const CalendarOccurrence &)>;

// Reads every calendar of an iCalendar text and hands each occurrence to `sink` as it is found.
// Recurring events (RRULE, RDATE) are expanded over [windowStart, windowEnd); exceptions
// (EXDATE) are left out and moved occurrences (RECURRENCE-ID) replace the ones they move.
// Cancelled events, events without a readable start and events in an unknown zone are skipped
// and counted. Throws IcsError when the text holds no calendar at all.
IcsReport readIcs(std::string_view text, std::int64_t windowStart, std::int64_t windowEnd, const OccurrenceSink &sink,
                  std::int64_t maxOccurrences = maxFileOccurrences);

// The same, collected in a list.
[[nodiscard]] std::vector<CalendarOccurrence> parseIcs(std::string_view text, std::int64_t windowStart,
                                                       std::int64_t windowEnd, IcsReport *report = nullptr,
                                                       std::int64_t maxOccurrences = maxFileOccurrences);

// Replaces the events of the user's feed (made when missing) inside one transaction, writing
// rows as they are added; nothing changes unless commit() is called.
class FeedWriter
{
public:
    FeedWriter(Connection &conn, std::int64_t userId, const std::string &feedName, const std::string &colour);
    FeedWriter(const FeedWriter &) = delete;
    FeedWriter &operator=(const FeedWriter &) = delete;

    void add(const CalendarOccurrence &event);
    void commit();
    [[nodiscard]] std::int64_t count() const { return m_count; }
    // Events (by UID) the feed held before, and those added since.
    [[nodiscard]] std::int64_t previousEvents() const { return m_previousEvents; }
    [[nodiscard]] std::int64_t events() const { return static_cast<std::int64_t>(m_uids.size()); }

private:
    Connection &m_conn;
    Transaction m_tx;
    std::int64_t m_feedId = 0;
    std::int64_t m_count = 0;
    std::int64_t m_previousEvents = 0;
    std::set<std::string> m_uids;
};

// Replaces the events of the user's feed with a list. Returns the number of events stored.
int storeFeed(Connection &conn, std::int64_t userId, const std::string &feedName, const std::string &colour,
              const std::vector<CalendarOccurrence> &events);

} // namespace orvel::server
