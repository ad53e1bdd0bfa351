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

// The local date-time of a wall-clock reading, which every wall time read goes through. A skipped
// reading (clocks going forward) takes the offset before the change, so 02:30 becomes 03:30; a
// repeated one is its first occurrence. Valid whenever date and time are.
[[nodiscard]] QDateTime localDateTime(QDate date, QTime time);

} // namespace orvel
