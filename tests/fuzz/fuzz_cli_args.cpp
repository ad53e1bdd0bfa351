// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Arbitrary command lines through the argument reader: the input split at NUL bytes is the
// list of arguments. A line either reads or gives a usage message; what reads holds only
// values in the form the commands send, and reading the same line twice gives the same.
#include "cli/cli_args.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <time.h>

using namespace orvel;

namespace {

// Feeds each input to parseCliArgs twice and aborts, which the fuzzer records as a crash, when the
// two results differ or break a rule. The bytes are first split into arguments. A usage error must
// carry a message, and a successful parse goes on to checkArgs, which checks the common values,
// hands the task options to checkTask and then applies the rules of the parsed command.
void require(bool holds)
{
    if (!holds)
        std::abort();
}

QStringList splitArguments(const std::uint8_t* data, std::size_t size)
{
    QStringList args;
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    // The bound includes the end so that empty arguments survive: "add\0x" gives "add" and "x",
    // "add\0" gives "add" and an empty string, and empty input gives one empty argument.
    while (begin <= end) {
        const char* stop = std::find(begin, end, '\0');
        args.append(QString::fromUtf8(begin, static_cast<qsizetype>(stop - begin)));
        begin = stop + 1;
    }
    return args;
}

bool isTrimmedText(const QString& text)
{
    return text == text.trimmed();
}

void checkTask(const CliTaskOptions& task)
{
    // Options are checked only when present. A title may not be empty, but notes may.
    if (task.title)
        require(!task.title->isEmpty() && isTrimmedText(*task.title));
    if (task.notes)
        require(isTrimmedText(*task.notes));
    if (task.group)
        require(*task.group > 0);
    if (task.priority)
        require(*task.priority >= 1 && *task.priority <= 3);
    if (task.due)
        require(task.due->isValid());
    if (task.time) {
        // Two digits are required on both sides: 09:05 and 23:59 match, 9:05 and 24:00 do not.
        static const QRegularExpression form(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
        require(form.match(*task.time).hasMatch());
    }
    // Holds in one direction only: estimateGiven may be set without an estimate.
    if (task.estimate)
        require(task.estimateGiven);
    if (task.reminders) {
        const QList<QDateTime>& reminders = *task.reminders;
        require(!reminders.isEmpty());
        for (qsizetype i = 0; i < reminders.size(); ++i) {
            require(reminders.at(i).isValid());
            // Strictly rising, so two equal reminders fail as well.
            if (i > 0)
                require(reminders.at(i - 1) < reminders.at(i));
        }
    }
}

void checkArgs(const CliArgs& args)
{
    if (args.now)
        require(args.now->isValid());
    if (args.group)
        require(*args.group > 0);
    checkTask(args.task);
    switch (args.command) {
    case CliCommand::Login:
        require(!args.identifier.isEmpty() && isTrimmedText(args.identifier));
        break;
    case CliCommand::Add:
        require(args.task.title.has_value());
        break;
    case CliCommand::Edit:
        // An edit must differ from the default options, so one that changes nothing may not parse.
        require(args.id > 0 && args.task != CliTaskOptions{});
        break;
    case CliCommand::Reschedule:
        require(args.id > 0 && args.to.isValid());
        if (args.minutes)
            require(*args.minutes >= 1 && *args.minutes <= 1000000);
        break;
    case CliCommand::Done:
    case CliCommand::Reopen:
    case CliCommand::Delete:
    case CliCommand::Accept:
    case CliCommand::Decline:
        require(args.id > 0);
        break;
    default:
        break;
    }
}

} // namespace

// The readers of local times only get interesting in a zone with clock changes.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The last argument overwrites a TZ already set, so results do not depend on the machine's
    // zone.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QStringList args = splitArguments(data, size);
    const auto first = parseCliArgs(args);
    const auto second = parseCliArgs(args);
    // Compared first, because std::get on the second result throws if it holds the other
    // alternative.
    require(first.index() == second.index());
    if (const auto* error = std::get_if<CliUsageError>(&first)) {
        require(!error->message.isEmpty());
        require(error->message == std::get<CliUsageError>(second).message);
        return 0;
    }
    const CliArgs& parsed = std::get<CliArgs>(first);
    require(parsed == std::get<CliArgs>(second));
    checkArgs(parsed);
    return 0;
}
