// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/todo_service.h"
#include "support/qt_printers.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <QTimeZone>

using orvel::TodoService;

namespace {

TEST(TodoServiceWire, ReminderTimesGoOutInUtcWithMillisecondsAndZ)
{
    struct Case {
        QDateTime time;
        const char* wire;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 5, 31), QTime(9, 30)), "2024-05-31T07:30:00.000Z"},      // Berlin summer
        {QDateTime(QDate(2025, 1, 15), QTime(9, 30, 5, 42)), "2025-01-15T08:30:05.042Z"}, // Berlin winter
        {QDateTime(QDate(2025, 1, 1), QTime(0, 30)), "2024-12-31T23:30:00.000Z"},       // crosses the year
        {QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc()), "2025-03-01T12:00:00.000Z"},
        {QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone(-5 * 3600)), "2025-03-01T17:00:00.000Z"},
    };
    QList<QDateTime> times;
    boost::json::array expected;
    for (const Case& c : cases) {
        times.append(c.time);
        expected.emplace_back(c.wire);
    }

    EXPECT_EQ(TodoService::_times(times), expected);
    EXPECT_TRUE(TodoService::_times({}).empty());
}

TEST(TodoServiceWire, DatesAreZeroPaddedFromTheirOwnFields)
{
    EXPECT_EQ(TodoService::_date(QDate(2025, 1, 5)), QStringLiteral("2025-01-05"));
    // The year is padded to four digits as well, so 987 goes out as 0987.
    EXPECT_EQ(TodoService::_date(QDate(987, 12, 31)), QStringLiteral("0987-12-31"));
}

} // namespace
