// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "store/sharing.h"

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

} // namespace orvel::server
