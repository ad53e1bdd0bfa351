// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "services/api_exception.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QString>

#include <exception>

namespace orvel::test {

// The message of the ApiException the task raises. A task that succeeds, or fails in
// another way, fails the calling test and gives an empty text.
template<typename T>
QString apiExceptionMessage(QCoro::Task<T>&& task)
{
    try {
        awaitTask(std::move(task));
    } catch (const ApiException& error) {
        return error.message();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "expected an ApiException, got: " << error.what();
        return {};
    }
    ADD_FAILURE() << "expected an ApiException, the call succeeded";
    return {};
}

} // namespace orvel::test
