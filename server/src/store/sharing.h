// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace orvel::server {

class Connection;

// What a share or a public link points at: one group (with everything below it) or one task.
struct ShareTarget {
    enum class Kind { Group, Task };
    Kind kind = Kind::Group;
    std::int64_t id = 0;

    [[nodiscard]] const char *column() const { return kind == Kind::Group ? "category_id" : "todo_id"; }
};

// People shares: "waiting" (no account holds it yet), "invited" (an account has the address, or
// claimed the invitation link, and has not answered) and "accepted". The owner sees "invited" as
// "waiting". A declined invitation deletes the share.
[[nodiscard]] boost::json::array shareList(Connection &conn, const ShareTarget &target, const std::string &baseUrl);
[[nodiscard]] std::optional<boost::json::object> shareJson(Connection &conn, std::int64_t shareId,
                                                           const std::string &baseUrl);

[[nodiscard]] std::optional<std::int64_t> findShareFor(Connection &conn, const ShareTarget &target,
                                                       std::string_view email);

// Creates a share for the address with an invitation link: an invitation to the account that has
// the address, if any, else a share waiting for someone to claim the link. Runs inside the caller's transaction.
std::int64_t createShare(Connection &conn, std::int64_t ownerId, const ShareTarget &target, const std::string &email,
                         const std::string &access, std::int64_t now);

// Invitations waiting for the user's answer, oldest first.
[[nodiscard]] boost::json::array invitationList(Connection &conn, std::int64_t userId);

// Stamps the time the user last looked at what was shared with them (at most once a minute).
void markSharesSeen(Connection &conn, std::int64_t userId, std::int64_t now);

[[nodiscard]] boost::json::array linkList(Connection &conn, const ShareTarget &target, const std::string &baseUrl);
[[nodiscard]] std::optional<boost::json::object> linkJson(Connection &conn, std::int64_t linkId,
                                                          const std::string &baseUrl);
[[nodiscard]] std::optional<std::int64_t> findLinkFor(Connection &conn, const ShareTarget &target);
std::int64_t createLink(Connection &conn, std::int64_t ownerId, const ShareTarget &target, std::int64_t now);

} // namespace orvel::server
