// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QCoro/QCoroTask>

#include <optional>

namespace orvel {

// A newer build the user could move to. This client has no update channel yet, so the
// record carries nothing and is never made.
struct AvailableUpdate {
};

// Where the application would learn of a newer build. One shared instance, no state.
class UpdateService {
public:
    [[nodiscard]] static UpdateService& instance();

    // Completes at once with no update.
    QCoro::Task<std::optional<AvailableUpdate>> check();

private:
    UpdateService() = default;
};

} // namespace orvel
