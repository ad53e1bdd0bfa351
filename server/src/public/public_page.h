// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvel::server {

struct PublicTask {
    std::string title;
    std::string notes;
    std::string groupName; // empty when it is the page's own group or none
    std::string priorityLabel;
    std::optional<std::string> dueDate; // YYYY-MM-DD
    std::optional<std::string> dueTime; // HH:MM:SS
    bool completed = false;
};

struct PublicPageModel {
    bool isGroup = true;
    std::string title;     // the group's name or the task's title
    std::string ownerName;
    std::vector<PublicTask> tasks;
};

// Read-only HTML pages. Every text that came from a user is escaped.
[[nodiscard]] std::string renderPublicPage(const PublicPageModel &page);
[[nodiscard]] std::string renderInvitePage(const std::string &ownerName, const std::string &targetName,
                                           bool isGroup,
                                           bool claimed = false);
[[nodiscard]] std::string renderGonePage();

// Headers for every page: no scripts, no framing, no referrer, no caching.
[[nodiscard]] const char *publicPageSecurityPolicy();

} // namespace orvel::server
