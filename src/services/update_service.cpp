// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/update_service.h"

namespace orvel {

UpdateService& UpdateService::instance()
{
    static UpdateService service;
    return service;
}

QCoro::Task<std::optional<AvailableUpdate>> UpdateService::check()
{
    co_return std::nullopt;
}

} // namespace orvel
