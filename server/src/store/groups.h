// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace orvel::server {

class Connection;

struct NewGroup {
    std::string name;
    std::string color; // #rrggbb
    std::optional<std::int64_t> parentId;
};

std::int64_t createGroup(Connection &conn, std::int64_t ownerId, const NewGroup &group, std::int64_t now);

// The viewer's own groups, then the groups shared with the viewer (sub-groups of a shared group
// included), each by name. "todo_count" counts the open tasks directly in the group.
[[nodiscard]] boost::json::array groupList(Connection &conn, std::int64_t viewer);
[[nodiscard]] std::optional<boost::json::object> groupJson(Connection &conn, std::int64_t viewer, std::int64_t id);

// "#14b8a6" from "#14B8A6"; nothing for anything that is not "#" and six hex digits.
[[nodiscard]] std::optional<std::string> normalizeColor(std::string_view text);

} // namespace orvel::server
