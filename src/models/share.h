// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <boost/json/fwd.hpp>

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

// One person's access to a shared task or group.
struct Share {
    std::int64_t id = 0;
    QString email;
    QString access = QStringLiteral("read");
    QString status = QStringLiteral("waiting");
    std::optional<QString> person;
    QString inviteUrl;
    std::optional<QDateTime> lastSeenAt;

    [[nodiscard]] static Share fromJson(const boost::json::value& json);

    [[nodiscard]] bool isWaiting() const;
    [[nodiscard]] bool isInvited() const;

    bool operator==(const Share&) const = default;
};

} // namespace orvel
