// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QDate>
#include <QDateTime>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orvel {

// Conversions between local wall time and instants (milliseconds since the epoch) for one
// scheduling computation. Qt's local-time conversions go through the C library on every call;
// this remembers each day's offset so that only days with a clock change pay for an exact
// conversion, and keeps the local date-times it has made. Not thread-safe: one per call.
class LocalTimeCache {
public:
    static constexpr std::int64_t msPerMinute = 60'000;
    static constexpr std::int64_t msPerDay = 86'400'000;

    // The first instant of the local calendar day.
    [[nodiscard]] std::int64_t midnight(QDate date);
    // The instant at which the local clock shows minuteOfDay (0..1439) on date. A wall time
    // skipped by a clock change moves forward by the gap; one that occurs twice is the earlier.
    [[nodiscard]] std::int64_t instantAt(QDate date, int minuteOfDay);
    // The instant of any date-time; cheap for local ones on days without a clock change.
    [[nodiscard]] std::int64_t instantOf(const QDateTime& t);
    // The local date-time (Qt::LocalTime) of an instant.
    [[nodiscard]] QDateTime localAt(std::int64_t instant);

    // The local calendar date and the local wall time of a date-time in milliseconds since
    // 1970-01-01T00:00 of the wall clock.
    [[nodiscard]] static QDate localDate(const QDateTime& t);
    [[nodiscard]] static std::int64_t wallMs(const QDateTime& local);
    [[nodiscard]] static std::int64_t wallMs(QDate date);

private:
    struct Day {
        std::int64_t midnight = 0;
        std::int64_t offsetAtStart = 0; // wall minus instant, in ms
        std::int64_t offsetAtEnd = 0;
        bool even = false; // one offset all day long
    };

    [[nodiscard]] const Day& day(QDate date);
    [[nodiscard]] std::int64_t exactMidnight(QDate date);
    [[nodiscard]] std::int64_t offsetAt(std::int64_t instant);

    std::unordered_map<std::int64_t, Day> m_days;
    std::unordered_map<std::int64_t, std::int64_t> m_midnights;
    // The days asked for most recently, by Julian day modulo their count: planning asks for
    // the few days of one week over and over, in no order.
    struct Recent {
        std::int64_t julianDay = 0;
        const Day* day = nullptr;
    };
    std::array<Recent, 16> m_recent{};

    struct Slot {
        std::int64_t instant = 0;
        QDateTime local;
    };
    std::vector<Slot> m_locals;
    std::size_t m_misses = 0;
};

} // namespace orvel
