// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/attachment.h"
#include "models/colour.h"
#include "models/reminder.h"

#include <boost/json/fwd.hpp>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace orvel {

// A task as the service sent it. A changed task is a new record (see copyWith).
// The reminder and attachment lists are implicitly shared between copies.
struct Todo {
    std::int64_t id = 0;
    QString title;
    QString notes;
    std::optional<std::int64_t> category;
    std::optional<QString> categoryName;
    std::optional<QString> categoryColor;
    int priority = 2;
    QString priorityLabel = QStringLiteral("Medium");
    std::optional<QDate> dueDate;   // a calendar day; its moment is local midnight
    std::optional<QString> dueTime; // HH:MM or HH:MM:SS as the service writes it
    bool completed = false;
    bool autoComplete = false;
    std::optional<int> estimatedMinutes;
    QString access = QStringLiteral("owner");
    bool isShared = false;
    std::optional<QString> ownerName;
    QList<Reminder> reminders;
    QList<Attachment> attachments;

    [[nodiscard]] static Todo fromJson(const boost::json::value& json);

    [[nodiscard]] bool canEdit() const;
    [[nodiscard]] bool isMine() const;
    // Local date-time of dueDate at the due time's hour and minute; absent without both.
    [[nodiscard]] std::optional<QDateTime> dueAt() const;
    // (hour, minute) of dueTime; absent when there is no due time or its hour does not read.
    [[nodiscard]] std::optional<std::pair<int, int>> dueTimeParts() const;
    // HH:MM: the first five characters of dueTime.
    [[nodiscard]] std::optional<QString> dueTimeLabel() const;
    [[nodiscard]] Argb categoryColorValue() const;

    [[nodiscard]] Todo copyWith(bool completedNow) const;

    bool operator==(const Todo&) const = default;
};

} // namespace orvel
