// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QCoro/QCoroTask>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <type_traits>

namespace orvel::test {

// Runs a task to its end in a nested event loop and returns its result, rethrowing what
// it threw (QCoro::waitFor would hang on a throwing task). A task that has not ended
// after the limit aborts the test program: nothing may outlive the frame it points into.
template<typename T>
T awaitTask(QCoro::Task<T>&& task, std::chrono::milliseconds limit = std::chrono::seconds(120))
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};

    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                result.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = runner();

    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        std::fputs("awaitTask: the task did not finish in time\n", stderr);
        std::abort();
    });
    watchdog.start(limit);
    if (!done)
        loop.exec();
    watchdog.stop();

    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

template<typename T>
T awaitTask(QCoro::Task<T>& task, std::chrono::milliseconds limit = std::chrono::seconds(120))
{
    return awaitTask(std::move(task), limit);
}

} // namespace orvel::test
