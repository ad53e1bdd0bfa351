// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvel::server {

class Connection;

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

// The events of an iCalendar text. Recurring events are expanded to the occurrences that
// overlap [windowStart, windowEnd), at most `maxPerEvent` per event; exceptions (EXDATE) are left
// out and moved occurrences (RECURRENCE-ID) replace the ones they move. Cancelled events are
// skipped. Throws IcsError when the text holds no calendar.
[[nodiscard]] std::vector<CalendarOccurrence> parseIcs(const std::string &text, std::int64_t windowStart,
                                                       std::int64_t windowEnd, int maxPerEvent = 1000);

// Replaces the events of the user's feed (made when missing). Runs in its own transaction.
// Returns the number of events stored.
int storeFeed(Connection &conn, std::int64_t userId, const std::string &feedName, const std::string &colour,
              const std::vector<CalendarOccurrence> &events);

} // namespace orvel::server
