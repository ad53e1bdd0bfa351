// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The rules of a drag on the planner grid: edge scrolling, the readout, the notice and the
// change that takes a move back.
#include "support/qt_printers.h"
#include "widgets/grid_drag.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

TEST(EdgeScroll, RestsFirstThenStartsSlowAndSpeedsUpGently)
{
    // Nothing during the rest, at any depth.
    EXPECT_EQ(edgeScrollTravel(edgeScrollRestTicks, edgeScrollZone), 0.0);
    EXPECT_EQ(edgeScrollStep(0, edgeScrollZone), 0.0);
    EXPECT_GT(edgeScrollStep(edgeScrollRestTicks, edgeScrollZone), 0.0);

    // The first 100 ms of scrolling move a few px: at 56 px an hour, a few minutes.
    const int tenth = 100 / edgeScrollTickMs;
    const double first = edgeScrollTravel(edgeScrollRestTicks + tenth, edgeScrollZone);
    EXPECT_LE(first, 5.0);
    EXPECT_GT(first, 0.0);

    // It speeds up step by step, never jumps, and levels off at the top speed.
    double last = edgeScrollStep(edgeScrollRestTicks, edgeScrollZone);
    EXPECT_LT(last, 1.0) << "the first step is under a pixel";
    for (int tick = edgeScrollRestTicks; tick < edgeScrollRestTicks + 400; ++tick) {
        const double step = edgeScrollStep(tick, edgeScrollZone);
        EXPECT_GE(step, last) << "tick " << tick;
        EXPECT_LE(step - last, 0.1) << "tick " << tick;
        last = step;
    }
    EXPECT_DOUBLE_EQ(last, edgeScrollMaxSpeed * edgeScrollTickMs / 1000.0);

    // A pointer just inside the zone goes slower than one at the very edge.
    EXPECT_LT(edgeScrollStep(100, 1), edgeScrollStep(100, edgeScrollZone));
    EXPECT_EQ(edgeScrollStep(100, 0), 0.0);
}

TEST(DragTexts, ReadoutAndNotice)
{
    struct Case {
        double from;
        double to;
        bool stretching;
        const char* readout;
    };
    const Case cases[] = {
        {600, 660, false, "10:00 - 11:00"},
        {540, 630, true, "09:00 - 10:30 \u00b7 1h 30m"},
        {1410, 1440, false, "23:30 - 24:00"},
        {600, 605, true, "10:00 - 10:05 \u00b7 5m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dragReadout(c.from, c.to, c.stretching), QString::fromUtf8(c.readout));

    EXPECT_EQ(movedNotice(QDateTime(QDate(2025, 3, 6), QTime(14, 0))), QStringLiteral("Moved to Thu 14:00"));
    EXPECT_EQ(movedNotice(QDateTime(QDate(2025, 3, 6), QTime(14, 0)), false), QStringLiteral("Moved to Thu"));
}

TEST(SkippedTime, TheHourTheClocksSkipIsKnownAndNamed)
{
    // The tests run in Europe/Berlin: on Sunday 30 March 2025 the clocks go from 02:00 to 03:00.
    const QDate spring(2025, 3, 30);
    EXPECT_TRUE(clocksSkip(spring, 2 * 60));
    EXPECT_TRUE(clocksSkip(spring, 2 * 60 + 45));
    EXPECT_FALSE(clocksSkip(spring, 1 * 60 + 59));
    EXPECT_FALSE(clocksSkip(spring, 3 * 60));
    EXPECT_FALSE(clocksSkip(spring.addDays(1), 2 * 60));
    EXPECT_EQ(skippedHour(spring), 2);
    EXPECT_EQ(skippedHour(QDate(2025, 10, 26)), std::nullopt) << "an hour that occurs twice is not skipped";
    EXPECT_EQ(skippedHour(spring.addDays(-1)), std::nullopt);
    EXPECT_EQ(skippedTimeNotice(spring), QStringLiteral("That time does not exist on Sun 30 Mar: the clocks go forward"));
}

TEST(RestoreChanges, PutsBackWhatWasThereAndClearsWhatWasNot)
{
    Todo full;
    full.id = 4;
    full.dueDate = QDate(2025, 3, 4);
    full.dueTime = QStringLiteral("11:00:00");
    full.estimatedMinutes = 45;
    full.reminders = {Reminder{1, QDateTime(QDate(2025, 3, 4), QTime(10, 0))},
                      Reminder{2, QDateTime(QDate(2025, 3, 4), QTime(10, 45))}};
    const TodoChanges back = restoreChanges(full);
    EXPECT_EQ(back.dueDate, QDate(2025, 3, 4));
    EXPECT_EQ(back.dueTime, QStringLiteral("11:00:00"));
    EXPECT_EQ(back.estimatedMinutes, 45);
    EXPECT_FALSE(back.clearDueDate || back.clearDueTime || back.clearEstimate);
    ASSERT_TRUE(back.reminderTimes.has_value());
    EXPECT_EQ(*back.reminderTimes, (QList<QDateTime>{QDateTime(QDate(2025, 3, 4), QTime(10, 0)),
                                                    QDateTime(QDate(2025, 3, 4), QTime(10, 45))}));
    // Nothing else is touched.
    EXPECT_FALSE(back.title || back.notes || back.priority || back.completed || back.categoryId);

    Todo bare;
    bare.id = 5;
    const TodoChanges cleared = restoreChanges(bare);
    EXPECT_TRUE(cleared.clearDueDate);
    EXPECT_TRUE(cleared.clearDueTime);
    EXPECT_TRUE(cleared.clearEstimate);
    EXPECT_FALSE(cleared.dueDate || cleared.dueTime || cleared.estimatedMinutes);
    ASSERT_TRUE(cleared.reminderTimes.has_value()) << "an empty list takes away reminders the move added";
    EXPECT_TRUE(cleared.reminderTimes->isEmpty());
}

} // namespace
