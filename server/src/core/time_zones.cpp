// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/time_zones.h"

#include <libical/ical.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace orvel::server {
namespace {

// libical loads its built-in zones lazily into shared tables.
std::mutex &zoneMutex()
{
    // A function-local static is built on the first call, and C++ guarantees that happens once
    // even when several threads get here together.
    static std::mutex mutex;
    return mutex;
}

bool plausibleName(std::string_view name)
{
    // Names too long, absolute or containing ".." are turned away before libical can use them in a
    // lookup. An empty name also fails, so knownTimeZone("") is false although localMomentIn()
    // accepts it.
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '_'
                  || c == '-' || c == '+';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool isUtc(std::string_view name)
{
    return name == "UTC" || name == "Etc/UTC" || name == "Etc/GMT" || name == "GMT";
}

// Caller holds zoneMutex().
icaltimezone *findZone(std::string_view name)
{
    if (isUtc(name)) {
        return icaltimezone_get_utc_timezone();
    }
    if (!plausibleName(name)) {
        return nullptr;
    }
    return icaltimezone_get_builtin_timezone(std::string(name).c_str());
}

} // namespace

bool knownTimeZone(std::string_view name)
{
    std::lock_guard lock(zoneMutex());
    return findZone(name) != nullptr;
}

LocalMoment localMomentIn(std::int64_t epoch, std::string_view zone)
{
    // This branch needs no lock, as libical is not touched.
    if (zone.empty()) {
        return localMoment(epoch);
    }
    icaltimetype t{};
    {
        std::lock_guard lock(zoneMutex());
        icaltimezone *found = findZone(zone);
        if (!found) {
            return localMoment(epoch);
        }
        // The conversion stays under the lock because it reads the shared zone tables; t is a
        // plain value, so the formatting below can run unlocked. Epoch 0 in "UTC" becomes
        // 1970-01-01 and 00:00:00.
        t = icaltime_from_timet_with_zone(static_cast<time_t>(epoch), 0, found);
    }
    char date[16];
    char time[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year, t.month, t.day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return {date, time};
}

} // namespace orvel::server
