// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvel::server {

struct BackoffPolicy {
    // Failures that cost nothing; after them each attempt waits for a delay that doubles with
    // every further failure, up to maxDelay. There is no lock: the owner can always try again
    // once the delay has passed, and one success forgives the account.
    int freeFailures = 5;
    std::chrono::milliseconds baseDelay{1000};
    std::chrono::milliseconds maxDelay{15 * 60 * 1000};
    // Failures this old are forgotten.
    std::chrono::milliseconds forgetAfter{60 * 60 * 1000};
};

// Password checks per account. An attempt is counted when it is let through, before its
// password is checked, so a burst of parallel guesses gets no more through than a slow series.
class LoginBackoff
{
public:
    using Clock = std::chrono::steady_clock;

    explicit LoginBackoff(BackoffPolicy policy = {});

    // Nothing when the attempt may go ahead (it is counted as failed until succeeded() is
    // called), else how long it still has to wait.
    [[nodiscard]] std::optional<Clock::duration> admit(const std::string &key, Clock::time_point now);
    // The outcome of an admitted attempt. The delay runs from the moment a failure is known, so
    // a slow password check does not eat into it.
    void failed(const std::string &key, Clock::time_point now);
    void succeeded(const std::string &key);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point last;
    };

    BackoffPolicy m_policy;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    std::size_t m_admitted = 0;
};

} // namespace orvel::server
