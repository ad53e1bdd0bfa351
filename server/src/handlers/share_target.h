// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "store/sharing.h"

#include <cstdint>
#include <string_view>

namespace orvel::server {

class Call;
class JsonFields;

// The group or task named by "?category=" or "?todo=" (the group wins when both are given).
[[nodiscard]] ShareTarget targetFromQuery(Call &call);
// The group or task named by "category" or "todo" in a body; nothing (with a message recorded)
// when neither is there.
[[nodiscard]] std::optional<ShareTarget> targetFromBody(JsonFields &fields);
// Only the owner manages sharing: others who can see the target get 403, strangers 404.
void requireTargetOwner(Call &call, const ShareTarget &target);

// The id in the path, once `sql` finds its row with the id as ?1 and the signed-in account as ?2.
// An unknown id and a row the account may not touch both answer the same 404, so nobody learns
// which shares and links other people have.
[[nodiscard]] std::int64_t pathRowFor(Call &call, std::string_view sql);

} // namespace orvel::server
