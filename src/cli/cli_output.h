// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/category.h"
#include "models/invitation.h"
#include "models/schedule/now_slice.h"
#include "models/schedule/week_plan.h"
#include "models/schedule/week_scheduler.h"
#include "models/todo.h"
#include "models/user.h"

#include <boost/json/value.hpp>

#include <QDateTime>
#include <QList>
#include <QString>

namespace orvel {

// The printers of orvel-cli: plain aligned text for people and a stable JSON form for
// scripts (documented in README-cli.md). Every function is pure; text ends with a newline.

// Moments go out in ISO 8601 with the local offset ("2025-06-02T09:00:00+02:00"),
// calendar days as "2025-06-02".
[[nodiscard]] QString isoMoment(const QDateTime& moment);

// One group of the tree: its own tasks and, in total, those of every descendant too.
struct CliGroupNode {
    Category group;
    QList<CliGroupNode> children; // sorted by name, case folded
    int total = 0;
};

struct CliGroupTree {
    QList<CliGroupNode> own;    // groups the user owns
    QList<CliGroupNode> shared; // groups of other users, shared with the user
};

// Nests the groups by parent. A group whose parent is not in the list is a root; groups
// whose parent chain loops never become roots and are left out.
[[nodiscard]] CliGroupTree buildCliGroupTree(const QList<Category>& groups);

[[nodiscard]] QString formatUser(const User& user);
// A task past its deadline at now is marked "late" after its due time.
[[nodiscard]] QString formatTodoList(const QList<Todo>& todos, const QDateTime& now);
[[nodiscard]] QString formatGroups(const CliGroupTree& tree);
[[nodiscard]] QString formatInvitations(const QList<Invitation>& invitations);
// Per shown day the all-day tasks and the timed items with window, lane and title; then the
// undated tasks and what runs at now with the time it has left.
[[nodiscard]] QString formatWeek(const WeekPlan& plan, const QDateTime& now);
[[nodiscard]] QString formatNow(const QList<NowSlice>& slices);
// The proposal of plan for the shown days first..end: its summary, each move with where the
// task was and where it goes, and the tasks that found no place with the reason.
[[nodiscard]] QString formatPlan(const ScheduleProposal& proposal, const QDate& first, const QDate& end,
                                 const WorkingHours& hours, int gap);
// One line that names a task after a change: "#12 Write report (done)".
[[nodiscard]] QString formatTodoLine(const Todo& todo);

[[nodiscard]] boost::json::value todoJson(const Todo& todo);
[[nodiscard]] boost::json::value todoListJson(const QList<Todo>& todos);
[[nodiscard]] boost::json::value groupsJson(const CliGroupTree& tree);
[[nodiscard]] boost::json::value weekJson(const WeekPlan& plan, const QDateTime& now);
[[nodiscard]] boost::json::value planJson(const ScheduleProposal& proposal, const QDate& first, const QDate& end,
                                          const WorkingHours& hours, int gap);
[[nodiscard]] boost::json::value nowJson(const QList<NowSlice>& slices, const QDateTime& now);

// Text made safe for a terminal: every C0 control but tab and newline (ESC among them) and
// every C1 control becomes U+FFFD, so text from the service cannot drive the terminal.
[[nodiscard]] QString terminalText(const QString& text);

// The JSON text of a value followed by a newline; keys keep the order they were written in.
[[nodiscard]] QString jsonText(const boost::json::value& value);

} // namespace orvel
