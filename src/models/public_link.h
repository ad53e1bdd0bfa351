// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <boost/json/fwd.hpp>

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

// The read-only public link of a task or group.
struct PublicLink {
    std::int64_t id = 0;
    QString url;
    bool showCompleted = true;
    int viewCount = 0;
    std::optional<QDateTime> lastViewedAt;

    [[nodiscard]] static PublicLink fromJson(const boost::json::value& json);

    bool operator==(const PublicLink&) const = default;
};

} // namespace orvel
