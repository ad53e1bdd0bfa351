// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <chrono>
#include <cstdint>
#include <cstddef>

namespace orvel::server {

// How long and how slowly a client may talk before its connection is closed.
struct ConnectionLimits {
    int workers = 16;
    int backlog = 128;
    // A connection without a request in progress (new or between keep-alive requests) is closed
    // after this long.
    std::chrono::milliseconds idle{5000};
    // From the first byte of a request until its head and a small body are in.
    std::chrono::milliseconds request{5000};
    // A write that makes no progress for this long ends the connection.
    std::chrono::milliseconds writeStall{5000};
    // Large bodies (uploads) must keep up this rate after a short grace.
    std::int64_t minBodyBytesPerSecond = 32 * 1024;
    std::size_t keepAliveRequests = 1000;
};

} // namespace orvel::server
