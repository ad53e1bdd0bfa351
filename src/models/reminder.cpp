// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/reminder.h"

#include "models/json_read.h"

#include <QTimeZone>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

namespace orvel {

namespace {

// The zone local time is read in: TZ when it is set; otherwise the system's zone, which the C
// library follows when it changes under a running app (a laptop taken to another zone).
// Looking the system's zone up asks the file system, so it is done at most once a second.
std::string localZone()
{
    if (const char* tz = std::getenv("TZ"))
        return std::string("TZ=") + tz;
    thread_local std::string system;
    thread_local std::chrono::steady_clock::time_point checked;
    const auto now = std::chrono::steady_clock::now();
    if (system.empty() || now - checked >= std::chrono::seconds(1)) {
        system = QTimeZone::systemTimeZoneId().toStdString();
        checked = now;
    }
    return system;
}

// The local form of a moment costs a call into the C library's time zone code; the reminders
// of one task list repeat their moments a great deal (the same times on the same days), so
// each thread keeps its last conversions, forgotten when the zone changes.
QDateTime localMoment(const QDateTime& moment)
{
    struct Slot {
        qint64 instant = 0;
        QDateTime local;
    };
    thread_local std::array<Slot, 4096> slots;
    thread_local std::string zone;
    if (moment.timeSpec() == Qt::LocalTime)
        return moment;
    if (std::string current = localZone(); current != zone) {
        zone = std::move(current);
        slots.fill(Slot{});
    }
    const qint64 instant = moment.toMSecsSinceEpoch();
    const auto minute = static_cast<quint64>(instant / 60'000);
    Slot& slot = slots[static_cast<std::size_t>((minute * 0x9E3779B97F4A7C15ULL) >> 52)];
    if (slot.instant != instant || !slot.local.isValid())
        slot = {instant, moment.toLocalTime()};
    return slot.local;
}

} // namespace

Reminder Reminder::fromJson(const boost::json::value& json)
{
    const RecordReader reader(json, "Reminder");
    Reminder reminder;
    reminder.id = reader.requiredInt64("id");
    reminder.remindAt = localMoment(reader.requiredDateTime("remind_at"));
    return reminder;
}

QString Reminder::labelFor(int index, int count)
{
    if (std::int64_t{index} >= std::int64_t{count} - 1)
        return QStringLiteral("Final reminder");
    const std::int64_t n = std::int64_t{index} + 1;
    const std::int64_t lastTwo = ((n % 100) + 100) % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (lastTwo % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(n) + QLatin1String(suffix) + QLatin1String(" reminder");
}

QList<QDateTime> shiftedReminderTimes(const QList<Reminder>& reminders, const QDateTime& oldDeadline,
                                      const QDateTime& newDeadline, const QDateTime& now)
{
    QList<QDateTime> times;
    for (const Reminder& reminder : reminders) {
        // The distance in milliseconds, so that a move across a change of the clocks keeps
        // the reminder as long before the deadline as it was.
        const QDateTime moved = newDeadline.addMSecs(oldDeadline.msecsTo(reminder.remindAt)).toLocalTime();
        if (moved.isValid() && moved > now)
            times.append(moved);
    }
    return times;
}

} // namespace orvel
