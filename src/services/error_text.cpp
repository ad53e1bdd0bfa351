// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/error_text.h"

#include "services/api_exception.h"
#include "services/network_error.h"

namespace orvel {

// Sorts a captured failure by rethrowing it and seeing which handler takes it: here to choose the
// user's text, in unreachable to recognise network trouble.
QString failureMessage(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& refused) {
        return refused.message();
    } catch (const RequestTimeout& slow) {
        return slow.description();
    } catch (...) {
        return networkFailureText;
    }
}

bool unreachable(const std::exception_ptr& failure)
{
    // Rethrowing a null pointer is undefined behaviour.
    if (!failure) {
        return false;
    }
    try {
        // RequestTimeout derives from NetworkError, so it counts too.
        std::rethrow_exception(failure);
    } catch (const NetworkError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace orvel
