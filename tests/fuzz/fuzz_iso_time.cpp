// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Arbitrary text through the ISO date-time readers. Whatever reads is a valid moment, the
// UTF-8 and UTF-16 readers agree, a moment written back in ISO form reads as the same
// instant, and the day reader agrees with the date-time reader. The first bytes also make
// a wall-clock reading for localDateTime, which must be valid for any valid date and time.
#include "models/iso_time.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <time.h>

using namespace orvel;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void checkWallClock(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return;
    const int year = 1 + (data[0] | (data[1] << 8)) % 9999;
    const QDate date(year, 1 + data[2] % 12, 1 + data[3] % 31);
    const QTime time(data[4] % 24, data[5] % 60, data[6] % 60, data[7] * 3 % 1000);
    const QDateTime local = localDateTime(date, time);
    if (date.isValid() && time.isValid()) {
        require(local.isValid());
        require(local.timeSpec() == Qt::LocalTime);
        // A skipped reading moves forward by the gap, never back, and never by more than a day.
        const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
        const qint64 shown = QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
        require(shown >= wall && shown - wall <= 86'400'000);
    }
}

} // namespace

// Wall-clock readings only get interesting in a zone with clock changes.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkWallClock(data, size);

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(size));

    const std::optional<QDateTime> fromBytes = parseIsoDateTime(bytes);
    const std::optional<QDateTime> fromText = parseIsoDateTime(QStringView(text));
    const std::optional<QDate> dayFromBytes = parseIsoDay(bytes);
    const std::optional<QDate> dayFromText = parseIsoDay(QStringView(text));

    // Only ASCII matters to the reader, and UTF-8 decoding keeps ASCII as it is; invalid UTF-8
    // becomes replacement characters, which never read either.
    require(fromBytes.has_value() == fromText.has_value());
    require(dayFromBytes == dayFromText);
    require(fromBytes.has_value() == dayFromBytes.has_value());
    if (!fromBytes)
        return 0;

    require(fromBytes->isValid());
    require(*fromBytes == *fromText);
    require(fromBytes->timeSpec() == fromText->timeSpec());
    if (fromBytes->timeSpec() != Qt::LocalTime)
        require(*dayFromBytes == fromBytes->toLocalTime().date());

    // Written back with its zone, the moment reads as the same instant (years of four digits).
    if (fromBytes->date().year() < 1000 || fromBytes->date().year() > 9999)
        return 0;
    const QString written = fromBytes->toString(Qt::ISODateWithMs);
    const std::optional<QDateTime> again = parseIsoDateTime(QStringView(written));
    require(again.has_value());
    require(again->toMSecsSinceEpoch() == fromBytes->toMSecsSinceEpoch());
    return 0;
}
