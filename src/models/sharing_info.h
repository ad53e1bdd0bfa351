// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/public_link.h"
#include "models/share.h"

#include <QList>

#include <optional>

namespace orvel {

// The sharing state of one task or group: its shares and its public link, if any.
struct SharingInfo {
    QList<Share> shares;
    std::optional<PublicLink> link;

    bool operator==(const SharingInfo&) const = default;
};

} // namespace orvel
