// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace orvel::server {

class Connection;

// What one account may do with a group or a task. A share on a group reaches every sub-group
// below it; where several shares reach one thing, the widest wins.
enum class Access { None = 0, Read = 1, Write = 2, Owner = 3 };

[[nodiscard]] std::string_view accessName(Access access);

using AccessMap = std::unordered_map<std::int64_t, Access>;
using IdSet = std::unordered_set<std::int64_t>;

// Groups of other accounts reachable through the user's accepted shares, sub-groups included.
[[nodiscard]] AccessMap sharedGroupAccess(Connection &conn, std::int64_t userId);
// Single tasks of other accounts shared with the user and accepted.
[[nodiscard]] AccessMap sharedTaskAccess(Connection &conn, std::int64_t userId);

[[nodiscard]] Access groupAccess(Connection &conn, std::int64_t userId, std::int64_t groupId);
[[nodiscard]] Access taskAccess(Connection &conn, std::int64_t userId, std::int64_t taskId);

// Of the owner's own groups and tasks: those that someone else can see (a share in any state
// or a public link on them or on a group above them).
[[nodiscard]] IdSet exposedGroups(Connection &conn, std::int64_t ownerId);
[[nodiscard]] IdSet exposedTasks(Connection &conn, std::int64_t ownerId);

// Refusals: nothing visible is a 404 (never reveal that it exists), visible but read-only a 403.
void requireVisible(Access access);
void requireWrite(Access access);
void requireOwner(Access access);

} // namespace orvel::server
