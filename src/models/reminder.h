// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <boost/json/fwd.hpp>

#include <QDateTime>
#include <QString>

#include <QList>

#include <cstdint>

namespace orvel {

// One reminder time of a task.
struct Reminder {
    std::int64_t id = 0;
    QDateTime remindAt; // local time

    [[nodiscard]] static Reminder fromJson(const boost::json::value& json);

    // "1st reminder", "2nd reminder", ... and "Final reminder" for the last of count.
    [[nodiscard]] static QString labelFor(int index, int count);

    bool operator==(const Reminder&) const = default;
};

// The reminder times of a task whose deadline moves from oldDeadline to newDeadline: each
// stays as far before (or after) the deadline as it was, and one that would then fall at or
// before now is dropped. In the task's order.
[[nodiscard]] QList<QDateTime> shiftedReminderTimes(const QList<Reminder>& reminders, const QDateTime& oldDeadline,
                                                    const QDateTime& newDeadline, const QDateTime& now);

} // namespace orvel
