// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/local_time_cache.h"

#include "models/iso_time.h"

#include <QTime>

#include <algorithm>

namespace orvel {

namespace {

constexpr std::int64_t epochJulianDay = 2440588; // 1970-01-01
// Powers of two: a single lookup starts small, a plan of thousands of items grows the table.
constexpr std::size_t firstSlots = 64;
constexpr std::size_t mostSlots = 16384;

std::size_t slotOf(std::int64_t instant, std::size_t slots)
{
    // Most instants of a plan are whole minutes, so hash the minute.
    const auto minute = static_cast<std::uint64_t>(instant / LocalTimeCache::msPerMinute);
    return static_cast<std::size_t>((minute * 0x9E3779B97F4A7C15ULL) >> 40) & (slots - 1);
}

} // namespace

QDate LocalTimeCache::localDate(const QDateTime& t)
{
    return t.timeSpec() == Qt::LocalTime ? t.date() : t.toLocalTime().date();
}

std::int64_t LocalTimeCache::wallMs(QDate date)
{
    return (date.toJulianDay() - epochJulianDay) * msPerDay;
}

std::int64_t LocalTimeCache::wallMs(const QDateTime& local)
{
    return wallMs(local.date()) + local.time().msecsSinceStartOfDay();
}

std::int64_t LocalTimeCache::exactMidnight(QDate date)
{
    const auto jd = date.toJulianDay();
    if (const auto it = m_midnights.find(jd); it != m_midnights.end())
        return it->second;
    // Where midnight is skipped this is the instant the day actually begins; where it
    // occurs twice, the first.
    const auto instant = localDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
    m_midnights.emplace(jd, instant);
    return instant;
}

std::int64_t LocalTimeCache::offsetAt(std::int64_t instant)
{
    return wallMs(QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime)) - instant;
}

const LocalTimeCache::Day& LocalTimeCache::day(QDate date)
{
    const auto jd = date.toJulianDay();
    Recent& recent = m_recent[static_cast<std::size_t>(jd) % m_recent.size()];
    if (recent.day && recent.julianDay == jd)
        return *recent.day;
    auto it = m_days.find(jd);
    if (it == m_days.end()) {
        Day d;
        d.midnight = exactMidnight(date);
        const auto next = exactMidnight(date.addDays(1));
        d.offsetAtStart = offsetAt(d.midnight);
        d.offsetAtEnd = offsetAt(next - 1);
        d.even = d.offsetAtStart == d.offsetAtEnd && wallMs(date) - d.midnight == d.offsetAtStart;
        it = m_days.emplace(jd, d).first;
    }
    recent = {jd, &it->second};
    return it->second;
}

std::int64_t LocalTimeCache::midnight(QDate date)
{
    return day(date).midnight;
}

std::int64_t LocalTimeCache::instantAt(QDate date, int minuteOfDay)
{
    const Day& d = day(date);
    const auto wall = wallMs(date) + minuteOfDay * msPerMinute;
    if (d.even)
        return wall - d.offsetAtStart;
    // A day with a clock change: the wall time read with the offset before and after it.
    const auto before = wall - d.offsetAtStart;
    const auto after = wall - d.offsetAtEnd;
    const bool beforeHolds = offsetAt(before) == d.offsetAtStart;
    const bool afterHolds = offsetAt(after) == d.offsetAtEnd;
    if (beforeHolds && afterHolds)
        return std::min(before, after);
    if (beforeHolds)
        return before;
    if (afterHolds)
        return after;
    // Skipped by the change: as far past the change as the wall time lies past its start.
    return before;
}

std::int64_t LocalTimeCache::instantOf(const QDateTime& t)
{
    if (t.timeSpec() != Qt::LocalTime)
        return t.toMSecsSinceEpoch();
    const QDate date = t.date();
    const Day& d = day(date);
    if (d.even)
        return wallMs(t) - d.offsetAtStart;
    return t.toMSecsSinceEpoch();
}

QDateTime LocalTimeCache::localAt(std::int64_t instant)
{
    if (m_locals.empty())
        m_locals.resize(firstSlots);
    Slot* slot = &m_locals[slotOf(instant, m_locals.size())];
    if (slot->instant == instant && slot->local.isValid())
        return slot->local;
    // A table that keeps missing is too small: start a larger one (this is only a cache).
    if (++m_misses > m_locals.size() && m_locals.size() < mostSlots) {
        m_locals.assign(m_locals.size() * 4, Slot{});
        m_misses = 0;
        slot = &m_locals[slotOf(instant, m_locals.size())];
    }
    slot->instant = instant;
    slot->local = QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime);
    return slot->local;
}

} // namespace orvel
