// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "auth/login_limiter.h"

namespace orvel::server {

LoginLimiter::LoginLimiter(int limit, Clock::duration window)
    : m_limit(limit)
    , m_window(window)
{
}

// Stops at the first event still inside the window, so it relies on events being appended in time
// order. With a window of one minute, an event at 0 s still counts at 59 s and is dropped at 60 s.
// The callers hold m_mutex.
void LoginLimiter::prune(std::deque<Clock::time_point> &times, Clock::time_point now) const
{
    while (!times.empty() && now - times.front() >= m_window) {
        times.pop_front();
    }
}

bool LoginLimiter::blocked(const std::string &key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    // A lookup with find() keeps a mere question about an unknown key from adding an entry to the
    // map.
    auto it = m_failures.find(key);
    if (it == m_failures.end()) {
        return false;
    }
    prune(it->second, now);
    return static_cast<int>(it->second.size()) >= m_limit;
}

bool LoginLimiter::tryRecord(const std::string &key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    auto &times = m_failures[key];
    prune(times, now);
    // A refused event is not stored, so repeated tries while at the limit do not push back the
    // moment the key is free again.
    if (static_cast<int>(times.size()) >= m_limit) {
        return false;
    }
    times.push_back(now);
    return true;
}

void LoginLimiter::recordFailure(const std::string &key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    auto &times = m_failures[key];
    prune(times, now);
    // Stored even at the limit, so the deque can outgrow m_limit.
    times.push_back(now);
    // Forget idle keys now and then so that a stream of made-up names cannot grow the map forever.
    if (++m_recorded % 1024 == 0) {
        for (auto it = m_failures.begin(); it != m_failures.end();) {
            prune(it->second, now);
            it = it->second.empty() ? m_failures.erase(it) : std::next(it);
        }
    }
}

} // namespace orvel::server
