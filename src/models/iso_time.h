// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringView>
#include <QTime>

#include <optional>
#include <string_view>

namespace orvel {

// Reads an ISO-8601 date or date-time leniently: "2024-05-31", "20240531",
// "2024-05-31T09:30", "2024-05-31 09:30:00.123456", "...Z", "...+02:00", "...+0200", "...-05".
// With "Z" or an offset the result is that absolute instant (UTC or offset spec); without,
// local wall time; a bare date is local midnight. Text that does not read gives nothing.
[[nodiscard]] std::optional<QDateTime> parseIsoDateTime(QStringView text);
// The same for UTF-8 text straight from the wire.
[[nodiscard]] std::optional<QDateTime> parseIsoDateTime(std::string_view text);

// The local calendar day such a text denotes: the day written for a date or a date-time
// without zone, the local day of the instant otherwise. Nothing when it does not read.
[[nodiscard]] std::optional<QDate> parseIsoDay(QStringView text);
[[nodiscard]] std::optional<QDate> parseIsoDay(std::string_view text);

// The local date-time of a wall-clock reading. A reading that falls into the hour skipped
// when clocks go forward is taken with the offset in force before the change, so 02:30 on
// such a day becomes 03:30; a reading of the hour that repeats when clocks go back is its
// first occurrence, whatever conversions ran before. The result is valid whenever date and
// time are. Every wall time the client reads goes through here.
[[nodiscard]] QDateTime localDateTime(QDate date, QTime time);

} // namespace orvel
