// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/time_text.h"
#include "handlers/routes.h"
#include "http/api_server.h"
#include "ics/ics_import.h"

namespace orvel::server {
namespace {

// Lists the events of the caller's own feeds that touch a range of days. Both dates are read first
// so that their errors are reported together, then the order and length of the range are checked.
// The days become a span of local time that includes its start and excludes its end, and one query
// picks the events overlapping it.
constexpr int maxRangeDays = 3660;

void listEvents(Call &call)
{
    FieldErrors errors;
    auto readDate = [&](const char *key) -> std::optional<std::string> {
        auto text = call.param(key);
        auto date = text ? normalizeDate(*text) : std::nullopt;
        if (!date) {
            errors.emplace_back(key, "Enter a date as YYYY-MM-DD.");
        }
        return date;
    };
    auto from = readDate("from");
    auto to = readDate("to");
    if (!errors.empty()) {
        throw ValidationError(errors);
    }
    // Comparing text works because dates written as YYYY-MM-DD sort in calendar order.
    if (*to < *from) {
        throw ValidationError("to", "The end of the range comes before its start.");
    }
    // Ten years are 3652 or 3653 days, so the limit of 3660 leaves about a week to spare.
    if (addDays(*from, maxRangeDays) < *to) {
        throw ValidationError("to", "Ask for at most ten years at once.");
    }
    const std::int64_t start = localMidnight(*from);
    // The last day counts in full, so the span ends at the midnight after it. Asking for one
    // single day gives that midnight to the next, even where a clock change makes the day 23 or 25
    // hours long.
    const std::int64_t end = localMidnight(addDays(*to, 1));

    boost::json::array events;
    // An event that ends exactly at the start of the range is left out. One of zero length at that
    // moment would fail the same test, so the second condition lets it in.
    Query q = call.db().query("SELECT e.id, e.summary, e.location, e.starts_at, e.ends_at, e.all_day, f.name, f.colour "
                              "FROM events e JOIN feeds f ON f.id = e.feed_id "
                              "WHERE f.user_id = ?1 AND e.start_epoch < ?3 "
                              "AND (e.end_epoch > ?2 OR (e.end_epoch = e.start_epoch AND e.start_epoch >= ?2)) "
                              "ORDER BY e.start_epoch, e.id",
                              call.user(), start, end);
    // Feeds imported before their text was decoded may hold bytes that are not UTF-8.
    while (q.step()) {
        events.push_back(boost::json::object{
            {"id", q.integer(0)},
            {"summary", repairedUtf8(q.text(1))},
            {"location", repairedUtf8(q.text(2))},
            {"starts_at", q.text(3)},
            {"ends_at", q.text(4)},
            {"all_day", q.flag(5)},
            {"feed_name", q.text(6)},
            {"colour", q.text(7)},
        });
    }
    call.reply(200, boost::json::object{{"events", std::move(events)}});
}

} // namespace

void addEventRoutes(ApiServer &api)
{
    api.get("/api/calendar-events/", listEvents);
}

} // namespace orvel::server
