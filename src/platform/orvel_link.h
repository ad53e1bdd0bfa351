// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

#include <cstdint>
#include <variant>

namespace orvel {

// One orvel:// link as the desktop hands it over: `orvel://open?id=N` opens task N in the
// application, `orvel://toggle?id=N&token=T` ticks it off without a window when T is the
// desktop widget's token.
struct OrvelLink {
    enum class Verb { open, toggle };
    Verb verb = Verb::open;
    std::int64_t id = 0;
    QString token;

    bool operator==(const OrvelLink&) const = default;
};

// Why a link was refused, in words for the user.
struct LinkError {
    QString message;
};

// Reads a link strictly: the orvel scheme, one of the two verbs, no path, port, user or
// fragment, and exactly one query item `id` whose value is a positive decimal integer (digits
// only), besides at most one `token` on a toggle link. Anything else is refused with the
// reason. The token is read, not checked.
[[nodiscard]] std::variant<OrvelLink, LinkError> parseOrvelLink(const QString& text);

// The link that opens task id.
[[nodiscard]] QString openTaskLink(std::int64_t id);

} // namespace orvel
