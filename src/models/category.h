// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/colour.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

// A group of tasks; groups nest by parent.
struct Category {
    std::int64_t id = 0;
    QString name;
    QString color = QStringLiteral("#14b8a6");
    int todoCount = 0;
    std::optional<std::int64_t> parent;
    std::optional<QString> parentName;
    QString access = QStringLiteral("owner");
    bool isShared = false;
    int shareCount = 0;
    std::optional<QString> ownerName;

    [[nodiscard]] static Category fromJson(const boost::json::value& json);

    [[nodiscard]] bool canEdit() const;
    [[nodiscard]] bool isMine() const;
    [[nodiscard]] bool sharedWithMe() const;
    [[nodiscard]] Argb colorValue() const;
    // "Parent / Name" when the parent's name is known, else the name.
    [[nodiscard]] QString pathLabel() const;

    bool operator==(const Category&) const = default;
};

} // namespace orvel
