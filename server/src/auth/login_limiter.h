// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvel::server {

// Counts events per key (failed logins or sign-ups of a client address) over a sliding window.
// A key with `limit` events in the window is refused until the oldest one ages out.
class LoginLimiter
{
public:
    using Clock = std::chrono::steady_clock;

    explicit LoginLimiter(int limit = 10, Clock::duration window = std::chrono::minutes(1));

    [[nodiscard]] bool blocked(const std::string &key, Clock::time_point now);
    void recordFailure(const std::string &key, Clock::time_point now);
    // Counts an event unless the key is at its limit; checked and counted under one lock.
    [[nodiscard]] bool tryRecord(const std::string &key, Clock::time_point now);

private:
    void prune(std::deque<Clock::time_point> &times, Clock::time_point now) const;

    int m_limit;
    Clock::duration m_window;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::deque<Clock::time_point>> m_failures;
    std::size_t m_recorded = 0;
};

} // namespace orvel::server
