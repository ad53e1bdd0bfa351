// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/reminder.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A wall time in 2025 in the local zone, which the clock change row needs to be Berlin.
QDateTime local(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute));
}

} // namespace

TEST(ShiftedReminderTimes, KeepTheDistanceToTheDeadlineAndDropWhatWouldBePast)
{
    // The times before and after belong to the old and the new deadline, and now is the limit that
    // a shifted time must lie beyond to be kept.
    const struct {
        const char* name;
        QList<QDateTime> before;
        QDateTime oldDeadline;
        QDateTime newDeadline;
        QDateTime now;
        QList<QDateTime> after;
    } cases[] = {
        {"ten minutes before stays ten minutes before", {local(3, 4, 14, 50)}, local(3, 4, 15), local(3, 6, 9),
         local(3, 4, 12), {local(3, 6, 8, 50)}},
        {"one landing exactly on now goes, one after it stays", {local(3, 4, 13), local(3, 4, 14)}, local(3, 4, 15),
         local(3, 4, 13), local(3, 4, 11), {local(3, 4, 12)}},
        {"all in the past: none left", {local(3, 4, 14)}, local(3, 4, 15), local(3, 4, 9), local(3, 4, 12), {}},
        // Over the night the clocks go forward (30 March in Berlin), a reminder an hour before a
        // deadline stays an hour before it.
        {"across a change of the clocks", {local(3, 29, 23, 30)}, local(3, 30, 0, 30), local(3, 30, 3, 30),
         local(3, 1, 0), {local(3, 30, 1, 30)}},
        {"a reminder after the deadline stays after it", {local(3, 4, 16)}, local(3, 4, 15), local(3, 5, 15),
         local(3, 4, 12), {local(3, 5, 16)}},
    };
    // In the second row 13:00 is two hours before 15:00, so it shifts to 11:00, equals now and
    // goes, while 14:00 shifts to 12:00 and stays. In the clock change row an hour before 3:30 is
    // 1:30, as 2:00 to 3:00 does not exist that night.
    for (const auto& c : cases) {
        QList<Reminder> reminders;
        for (const QDateTime& time : c.before)
            reminders.append(Reminder{std::int64_t(reminders.size() + 1), time});
        EXPECT_EQ(shiftedReminderTimes(reminders, c.oldDeadline, c.newDeadline, c.now), c.after) << c.name;
    }
}
