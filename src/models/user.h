// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <boost/json/fwd.hpp>

#include <QString>

namespace orvel {

// The signed-in account. weekStartsOn runs 1 (Monday) to 7 (Sunday): the wire value plus one.
struct User {
    QString email;
    QString username;
    QString name;
    int weekStartsOn = 1;
    bool showWeekend = false;

    [[nodiscard]] static User fromJson(const boost::json::value& json);

    [[nodiscard]] QString displayName() const;
    [[nodiscard]] QString initials() const;

    bool operator==(const User&) const = default;
};

} // namespace orvel
