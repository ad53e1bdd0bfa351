// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstdint>

namespace orvel {

// Someone offers the user access to a task or group.
struct Invitation {
    std::int64_t id = 0;
    QString targetKind = QStringLiteral("list");
    QString targetName;
    QString access = QStringLiteral("read");
    QString fromName;
    QString fromEmail;

    [[nodiscard]] static Invitation fromJson(const boost::json::value& json);

    [[nodiscard]] bool canEdit() const;
    // "add and tick off tasks" or "view".
    [[nodiscard]] QString accessLabel() const;

    bool operator==(const Invitation&) const = default;
};

} // namespace orvel
