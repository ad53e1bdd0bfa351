// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::server {

// Seconds since the Unix epoch. Every function here takes the moment as an argument so that
// callers decide once per request what "now" is.
[[nodiscard]] std::int64_t epochNow();

// 2025-01-05T07:30:00Z
[[nodiscard]] std::string isoUtc(std::int64_t epoch);

// An ISO-8601 date-time. With "Z" or an offset it is an instant; without one it is wall time in
// the service's local zone (TZ).
[[nodiscard]] std::optional<std::int64_t> parseIsoInstant(std::string_view text);

// YYYY-MM-DD of a real calendar day, or nothing.
[[nodiscard]] std::optional<std::string> normalizeDate(std::string_view text);

// HH:MM or HH:MM:SS (24-hour) as HH:MM:SS, or nothing.
[[nodiscard]] std::optional<std::string> normalizeTime(std::string_view text);

struct LocalMoment {
    std::string date; // YYYY-MM-DD
    std::string time; // HH:MM:SS
};

// The wall-clock date and time of an instant in the service's local zone.
[[nodiscard]] LocalMoment localMoment(std::int64_t epoch);

// A valid YYYY-MM-DD moved by a number of days.
[[nodiscard]] std::string addDays(std::string_view date, int days);

// Local midnight of a valid YYYY-MM-DD.
[[nodiscard]] std::int64_t localMidnight(std::string_view date);

// Local wall time given by its fields, as an instant.
[[nodiscard]] std::int64_t localEpoch(int year, int month, int day, int hour, int minute, int second);

// Day of the week of a valid YYYY-MM-DD, 0 for Monday to 6 for Sunday.
[[nodiscard]] int weekdayMondayZero(std::string_view date);

} // namespace orvel::server
