// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "core/time_text.h"

#include <cstdint>
#include <string_view>

namespace orvel::server {

// An IANA zone name ("America/Los_Angeles", "UTC") of the zone database.
[[nodiscard]] bool knownTimeZone(std::string_view name);

// The wall-clock date and time of an instant in the named zone; the service's own zone for an
// empty or unknown name.
[[nodiscard]] LocalMoment localMomentIn(std::int64_t epoch, std::string_view zone);

} // namespace orvel::server
