// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <string_view>

namespace orvel::server {

// The IANA zone for a Windows time zone name ("W. Europe Standard Time" -> "Europe/Berlin"), as
// the Unicode CLDR maps them for the world as a whole; empty for names it does not know. Calendars
// exported from Windows programs often name these zones without describing them.
[[nodiscard]] std::string_view ianaZoneForWindowsName(std::string_view windowsName);

} // namespace orvel::server
