// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/api_exception.h"
#include "services/error_text.h"
#include "services/network_error.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvel;

// Feeds each kind of failure to both functions, which sort it apart on their own. A timeout counts
// as unreachable but keeps its own sentence, while a refusal from the server is shown in the
// server's words.
TEST(ErrorText, UnreachableOnlyWhenNoUsableAnswerCame)
{
    struct Case {
        const char* kind;
        // A stored exception, so the table can hold any thrown type, even the plain int of the
        // last row.
        std::exception_ptr failure;
        bool unreachable;
        QString message;
    };
    const Case cases[] = {
        {"no connection", std::make_exception_ptr(NetworkError(QStringLiteral("Connection refused"))), true,
         networkFailureText},
        {"answer not JSON", std::make_exception_ptr(NetworkError(QStringLiteral("The answer (HTTP 502) is not JSON"))),
         true, networkFailureText},
        {"timeout", std::make_exception_ptr(RequestTimeout()), true,
         QStringLiteral("The server took too long to answer.")},
        {"refused 4xx", std::make_exception_ptr(ApiException(QStringLiteral("Title is required."))), false,
         QStringLiteral("Title is required.")},
        {"failed 5xx", std::make_exception_ptr(ApiException(QStringLiteral("Something went wrong (HTTP 500)."))), false,
         QStringLiteral("Something went wrong (HTTP 500).")},
        {"other exception", std::make_exception_ptr(std::runtime_error("bad record")), false, networkFailureText},
        {"other throw", std::make_exception_ptr(42), false, networkFailureText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Unknown failures get the network text yet do not count as unreachable, so the two
        // answers have to be checked separately.
        EXPECT_EQ(unreachable(c.failure), c.unreachable);
        EXPECT_EQ(failureMessage(c.failure), c.message);
    }
}

TEST(ErrorText, NoFailureIsNotUnreachable)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null has to be answered before
    // the failure is looked into.
    EXPECT_FALSE(unreachable(std::exception_ptr{}));
}
