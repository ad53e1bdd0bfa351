// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "auth/login_backoff.h"

#include <algorithm>

namespace orvel::server {

LoginBackoff::LoginBackoff(BackoffPolicy policy)
    : m_policy(policy)
{
}

std::optional<LoginBackoff::Clock::duration> LoginBackoff::admit(const std::string &key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    // Forget idle keys now and then so that a stream of made-up names cannot grow the map forever.
    if (++m_admitted % 1024 == 0) {
        std::erase_if(m_entries, [&](const auto &item) { return now - item.second.last >= m_policy.forgetAfter; });
    }
    Entry &entry = m_entries[key];
    if (entry.failures > 0 && now - entry.last >= m_policy.forgetAfter) {
        entry = Entry{};
    }
    const int over = entry.failures - m_policy.freeFailures;
    if (over >= 0) {
        // Doubling stops at maxDelay; the shift is capped so that it cannot overflow.
        const auto factor = std::int64_t{1} << std::min(over, 30);
        const Clock::duration delay = std::min<Clock::duration>(m_policy.baseDelay * factor, m_policy.maxDelay);
        if (now - entry.last < delay) {
            return delay - (now - entry.last);
        }
    }
    ++entry.failures;
    entry.last = now;
    return std::nullopt;
}

void LoginBackoff::failed(const std::string &key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        it->second.last = std::max(it->second.last, now);
    }
}

void LoginBackoff::succeeded(const std::string &key)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(key);
}

} // namespace orvel::server
