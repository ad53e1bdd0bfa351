// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/public_link.h"
#include "models/share.h"

#include <QDateTime>
#include <QString>

namespace orvel::sharing {

// How long ago moment was, seen at now: "just now" under a minute (and for moments ahead of
// now), then whole minutes, hours and days ("5m ago", "1h ago", "29d ago"), then months of 30
// days ("2mo ago"). Counts are truncated.
[[nodiscard]] QString _ago(const QDateTime& moment, const QDateTime& now);

// The link's view count, "1 view" or "5 views", with " · last opened 1h ago" when known.
[[nodiscard]] QString viewCountText(const PublicLink& link, const QDateTime& now);

// What a person row says under the name: the invitation's state, when they last opened it,
// or else their address.
[[nodiscard]] QString statusLine(const Share& share, const QDateTime& now);

// The name a person row shows: the person's name, or the address when there is none.
[[nodiscard]] QString personName(const Share& share);

// The avatar letters of a share: the first two characters of its address in capitals.
[[nodiscard]] QString avatarLetters(const Share& share);

// The address typed into the invite row, trimmed; empty when it is no address at all
// (blank, or holding no at-sign).
[[nodiscard]] QString inviteAddress(const QString& typed);

// "read" shows as "Can view", "write" as "Can edit".
[[nodiscard]] QString accessLabel(const QString& access);

} // namespace orvel::sharing
