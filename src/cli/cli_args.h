// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

namespace orvel {

enum class CliCommand {
    Help,
    Login,
    Register,
    Logout,
    Whoami,
    List,
    Groups,
    Add,
    Edit,
    Done,
    Reopen,
    Delete,
    Reschedule,
    Week,
    Plan,
    Now,
    Invitations,
    Accept,
    Decline,
};

enum class CliFilter { All, Today, Active, Completed };

// The task fields of add and edit. Absent means "not given"; for edit that leaves the
// service's value as it is. The clear flags exist for edit only.
struct CliTaskOptions {
    std::optional<QString> title; // trimmed, never blank
    std::optional<QString> notes; // trimmed
    std::optional<std::int64_t> group;
    std::optional<int> priority;
    std::optional<QDate> due;
    std::optional<QString> time; // HH:MM, zero-padded
    // Minutes read through parseDuration; a blank --estimate gives an absent value with
    // estimateGiven set (no estimate for add, a cleared one for edit).
    std::optional<int> estimate;
    bool estimateGiven = false;
    std::optional<QList<QDateTime>> reminders; // local times, ascending, no duplicates
    std::optional<bool> autoComplete;
    bool noGroup = false;
    bool noDue = false;
    bool noTime = false;
    bool noEstimate = false;

    bool operator==(const CliTaskOptions&) const = default;
};

// One command line, fully checked: every value is already in the form the command sends.
struct CliArgs {
    std::optional<QString> api;
    std::optional<QDateTime> now;
    CliCommand command = CliCommand::Help;
    bool json = false;

    // login: identifier; register: email, username, name; add: the title in task.title.
    QString identifier;
    QString email;
    QString username;
    QString name;

    // edit, done, reopen, delete, reschedule, accept, decline.
    std::int64_t id = 0;

    // list.
    std::optional<std::int64_t> group;
    CliFilter filter = CliFilter::All;

    // add, edit.
    CliTaskOptions task;

    // reschedule.
    QDateTime to;
    std::optional<int> minutes;

    // week, plan.
    std::optional<QDate> date;
    bool day = false;

    // plan: working hours as minutes of the day, the gap in minutes, and whether to apply.
    std::optional<std::pair<int, int>> hours;
    std::optional<int> gap;
    bool apply = false;

    bool operator==(const CliArgs&) const = default;
};

// Bad usage, with a message that names the offending argument.
struct CliUsageError {
    QString message;
};

// Reads the arguments after the program name. Global options may stand anywhere;
// "--" ends the options so that a title may begin with a dash.
[[nodiscard]] std::variant<CliArgs, CliUsageError> parseCliArgs(const QStringList& args);

// The text printed by --help and under every usage error.
[[nodiscard]] QString cliUsage();

} // namespace orvel
