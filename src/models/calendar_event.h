// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/colour.h"

#include <boost/json/fwd.hpp>

#include <QDateTime>
#include <QString>

namespace orvel {

// A read-only event of a subscribed calendar feed. Times are kept as parsed: with an
// offset they are absolute instants, without one local wall time.
struct CalendarEvent {
    QString summary = QStringLiteral("Busy");
    QDateTime startsAt;
    QDateTime endsAt;
    QString colourHex = QStringLiteral("#8b5cf6");
    // A whole-day event: it covers the local days from startsAt's up to, not including, endsAt's.
    bool allDay = false;
    QString location{};
    QString feedName{};

    [[nodiscard]] static CalendarEvent fromJson(const boost::json::value& json);

    [[nodiscard]] Argb colour() const;

    bool operator==(const CalendarEvent&) const = default;
};

} // namespace orvel
