// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "cli/cli_args.h"


#include "config/app_config.h"
#include "models/iso_time.h"
#include "models/schedule/duration.h"
#include "models/schedule/week_scheduler.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>

namespace orvel {

namespace {

// One row of the command table. The parser finds the row by name and then holds the arguments
// against it: there must be exactly as many positionals as names listed, and each option must be
// listed or global.
struct CommandSpec {
    const char* name;
    CliCommand command;
    QStringList positionals; // names shown in messages, in order
    QStringList options;     // allowed options besides the global ones
};

// The options that add accepts. The edit command takes the same ones and more, so an option added
// here reaches both, but it also needs a branch in applyTaskOption and, if it takes a value, an
// entry in takesValue.
const QStringList& taskOptionNames()
{
    static const QStringList names{QStringLiteral("--notes"),    QStringLiteral("--group"),
                                   QStringLiteral("--priority"), QStringLiteral("--due"),
                                   QStringLiteral("--time"),     QStringLiteral("--estimate"),
                                   QStringLiteral("--remind"),   QStringLiteral("--auto-complete")};
    return names;
}

const QList<CommandSpec>& commandSpecs()
{
    // Built once, on first use, and constant afterwards. The parser keeps a pointer to one of its
    // rows, which relies on the list never changing.
    static const QList<CommandSpec> specs = [] {
        // Edit accepts 14 options: --title, the eight shared ones and five that clear or switch
        // off a field.
        const QStringList editOptions = QStringList{QStringLiteral("--title")} + taskOptionNames()
            + QStringList{QStringLiteral("--no-group"), QStringLiteral("--no-due"),
                          QStringLiteral("--no-time"), QStringLiteral("--no-estimate"),
                          QStringLiteral("--no-auto-complete")};
        const QStringList id{QStringLiteral("ID")};
        return QList<CommandSpec>{
            {"help", CliCommand::Help, {}, {}},
            {"login", CliCommand::Login, {QStringLiteral("IDENTIFIER")}, {}},
            {"register", CliCommand::Register,
             {QStringLiteral("EMAIL"), QStringLiteral("USERNAME"), QStringLiteral("NAME")}, {}},
            {"logout", CliCommand::Logout, {}, {}},
            {"whoami", CliCommand::Whoami, {}, {}},
            {"list", CliCommand::List, {},
             {QStringLiteral("--group"), QStringLiteral("--filter"), QStringLiteral("--json")}},
            {"groups", CliCommand::Groups, {}, {QStringLiteral("--json")}},
            {"add", CliCommand::Add, {QStringLiteral("TITLE")}, taskOptionNames()},
            {"edit", CliCommand::Edit, id, editOptions},
            {"done", CliCommand::Done, id, {}},
            {"reopen", CliCommand::Reopen, id, {}},
            {"delete", CliCommand::Delete, id, {}},
            {"reschedule", CliCommand::Reschedule, id,
             {QStringLiteral("--to"), QStringLiteral("--minutes")}},
            {"week", CliCommand::Week, {},
             {QStringLiteral("--date"), QStringLiteral("--day"), QStringLiteral("--json")}},
            {"plan", CliCommand::Plan, {},
             {QStringLiteral("--date"), QStringLiteral("--day"), QStringLiteral("--hours"), QStringLiteral("--gap"),
              QStringLiteral("--json"), QStringLiteral("--apply")}},
            {"now", CliCommand::Now, {}, {QStringLiteral("--json")}},
            {"invitations", CliCommand::Invitations, {}, {}},
            {"accept", CliCommand::Accept, id, {}},
            {"decline", CliCommand::Decline, id, {}},
        };
    }();
    return specs;
}

// Options that take a value; every other option is a switch.
bool takesValue(const QString& option)
{
    // An option with a value must be named here as well as in the command table. Left out, it
    // would count as a switch: its value would be taken for a positional, and the form with an
    // equals sign would be refused.
    static const QSet<QString> valued{
        QStringLiteral("--api"),   QStringLiteral("--now"),     QStringLiteral("--group"),
        QStringLiteral("--filter"), QStringLiteral("--title"),  QStringLiteral("--notes"),
        QStringLiteral("--priority"), QStringLiteral("--due"),  QStringLiteral("--time"),
        QStringLiteral("--estimate"), QStringLiteral("--remind"), QStringLiteral("--to"),
        QStringLiteral("--minutes"), QStringLiteral("--date"),  QStringLiteral("--hours"),
        QStringLiteral("--gap")};
    return valued.contains(option);
}

// Tells whether an option exists for some command or globally. It cannot ask whether the option
// fits the current command, since options may come before the command name; that check follows
// once all arguments are read.
bool isKnownOption(const QString& option)
{
    if (takesValue(option) || option == QLatin1String("--help"))
        return true;
    for (const CommandSpec& spec : commandSpecs()) {
        if (spec.options.contains(option))
            return true;
    }
    return false;
}

// Thrown by the reading functions with the finished message for the user, and turned into a
// CliUsageError in parseCliArgs. This lets the readers return plain values.
struct Fail {
    QString message;
};

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

std::int64_t readId(const QString& what, const QString& text)
{
    // At most 18 digits always fit in 64 bits, so the conversion cannot overflow. Signs are
    // refused by the pattern, and zero passes it but fails the test below.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (digits.match(text).hasMatch()) {
        const std::int64_t value = text.toLongLong();
        if (value > 0)
            return value;
    }
    throw Fail{QStringLiteral("%1 must be a positive whole number, not %2.").arg(what, quoted(text))};
}

int readWholeNumber(const QString& what, const QString& text, int low, int high)
{
    // Nine digits stay below the largest int, so toInt cannot overflow before the range is tested.
    // Leading zeros are accepted: 007 reads as 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (digits.match(text).hasMatch()) {
        const int value = text.toInt();
        if (value >= low && value <= high)
            return value;
    }
    // The user's text goes in last. Placed earlier, a sequence such as %4 inside it would be taken
    // as a placeholder by the next arg call.
    throw Fail{QStringLiteral("%1 must be a whole number from %2 to %3, not %4.")
                   .arg(what)
                   .arg(low)
                   .arg(high)
                   .arg(quoted(text))};
}

// Gives no value for anything but a real calendar date in the full form. The pattern insists on
// two-digit months and days, so 2025-3-1 fails there, while 2025-02-30 passes the pattern and
// fails as a date.
std::optional<QDate> dateOf(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The hour may have one digit but the minute needs two: 9:05 is read as five past nine, 9:5 is
// refused. The pattern alone would let 24:00 and 12:75 through, so the ranges are tested
// afterwards.
std::optional<QTime> timeOf(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

QDate readDate(const QString& what, const QString& text)
{
    if (const auto date = dateOf(text))
        return *date;
    throw Fail{QStringLiteral("%1 must be a date as YYYY-MM-DD, not %2.").arg(what, quoted(text))};
}

QString readTime(const QString& what, const QString& text)
{
    // Formatting the parsed time again gives one spelling for all input, so 9:05 is stored as
    // 09:05.
    if (const auto time = timeOf(text))
        return time->toString(QStringLiteral("HH:mm"));
    throw Fail{QStringLiteral("%1 must be a time of day as HH:MM, not %2.").arg(what, quoted(text))};
}

// A local wall-clock moment. A moment that the clocks skip at a change to summer time
// does not exist here; it is refused rather than silently moved.
QDateTime readMoment(const QString& what, const QString& text)
{
    // Prepared up front because two different failures below report the same text.
    const QString form = QStringLiteral("%1 must be a local time as YYYY-MM-DDTHH:MM, not %2.")
                             .arg(what, quoted(text));
    // The text is cut at the first capital T, so 2025-03-01T09:30 splits into a date and a time. A
    // space or a small t in its place is refused.
    const qsizetype split = text.indexOf(QLatin1Char('T'));
    if (split < 0)
        throw Fail{form};
    const auto date = dateOf(text.left(split));
    const auto time = timeOf(text.mid(split + 1));
    if (!date || !time)
        throw Fail{form};
    // A wall time that occurs twice is its first occurrence, as everywhere else.
    const QDateTime moment = localDateTime(*date, *time);
    // The result is compared with what was asked for, because a skipped time can come back as a
    // valid but shifted one. If the clocks jump from 02:00 to 03:00, a request for 02:30 may
    // return 03:30, and the comparison catches it.
    if (!moment.isValid() || moment.date() != *date || moment.time() != *time)
        throw Fail{QStringLiteral("%1: %2 does not exist in local time (the clocks skip it).")
                       .arg(what, text)};
    return moment;
}

// Serves both --title and the TITLE of add, so the two follow one rule: outer blanks are dropped,
// and a title made of blanks alone is refused.
QString readTitle(const QString& what, const QString& text)
{
    const QString title = text.trimmed();
    if (title.isEmpty())
        throw Fail{QStringLiteral("%1: Give your task a title.").arg(what)};
    return title;
}

CliFilter readFilter(const QString& text)
{
    // Names must match exactly, including case, so Today is refused. The error message below
    // spells the names out by hand and has to be changed together with this table.
    static const std::array<std::pair<const char*, CliFilter>, 4> filters{{
        {"all", CliFilter::All},
        {"today", CliFilter::Today},
        {"active", CliFilter::Active},
        {"completed", CliFilter::Completed},
    }};
    for (const auto& [name, filter] : filters) {
        if (text == QLatin1String(name))
            return filter;
    }
    throw Fail{QStringLiteral("--filter must be all, today, active or completed, not %1.")
                   .arg(quoted(text))};
}

// An option as it was typed, before its value is converted. For a switch the value stays empty.
struct Option {
    QString name;
    QString value;
};

// Converts one add or edit option and stores it. The caller has already checked that the option
// belongs to the command; a name without a branch here would be dropped without a message.
void applyTaskOption(CliTaskOptions& task, const Option& option)
{
    const QString& name = option.name;
    const QString& value = option.value;
    if (name == QLatin1String("--title")) {
        task.title = readTitle(name, value);
    } else if (name == QLatin1String("--notes")) {
        // Unlike a title, notes may be blank; they are then stored as empty text.
        task.notes = value.trimmed();
    } else if (name == QLatin1String("--group")) {
        task.group = readId(name, value);
    } else if (name == QLatin1String("--priority")) {
        task.priority = readWholeNumber(name, value, 1, 3);
    } else if (name == QLatin1String("--due")) {
        task.due = readDate(name, value);
    } else if (name == QLatin1String("--time")) {
        task.time = readTime(name, value);
    } else if (name == QLatin1String("--estimate")) {
        // The duration parser throws its own error type, which parseCliArgs does not catch. It is
        // rewrapped here so that a bad estimate ends as an ordinary usage message.
        try {
            task.estimate = parseDuration(value);
        } catch (const DurationFormatError& error) {
            throw Fail{QStringLiteral("--estimate: %1").arg(error.message())};
        }
        // Noted separately, so that the use of the option is on record whatever value was parsed.
        task.estimateGiven = true;
    } else if (name == QLatin1String("--remind")) {
        // The list is created by the first --remind and extended by later ones. Without the option
        // it stays unset, which is different from an empty list.
        if (!task.reminders)
            task.reminders.emplace();
        task.reminders->append(readMoment(name, value));
    } else if (name == QLatin1String("--auto-complete")) {
        task.autoComplete = true;
    } else if (name == QLatin1String("--no-auto-complete")) {
        task.autoComplete = false;
    } else if (name == QLatin1String("--no-group")) {
        task.noGroup = true;
    } else if (name == QLatin1String("--no-due")) {
        task.noDue = true;
    } else if (name == QLatin1String("--no-time")) {
        task.noTime = true;
    } else if (name == QLatin1String("--no-estimate")) {
        task.noEstimate = true;
    }
}

// Refuses a pair of options that contradict each other, in whichever order they were typed.
void refuseTogether(const QList<Option>& options, const char* first, const char* second)
{
    const auto given = [&](const char* name) {
        return std::any_of(options.begin(), options.end(),
                           [&](const Option& o) { return o.name == QLatin1String(name); });
    };
    if (given(first) && given(second))
        throw Fail{QStringLiteral("%1 and %2 cannot be used together.")
                       .arg(QLatin1String(first), QLatin1String(second))};
}

// Works in three stages: sort the arguments into command, positionals and options, check these
// against the command's row, then convert the values. The checks cannot run during the first
// stage, because in "--json list" the option comes before the command it belongs to. Any failure
// leaves by throwing Fail.
CliArgs parse(const QStringList& args)
{
    CliArgs result;
    const CommandSpec* spec = nullptr;
    QStringList positionals;
    QList<Option> options;
    bool optionsEnded = false;

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A bare "--" is not an option, hence the length test. Words with a single dash, apart
        // from -h, count as ordinary arguments.
        const bool looksLikeOption = arg.startsWith(QLatin1String("--")) && arg.size() > 2;
        if (optionsEnded || !(looksLikeOption || arg == QLatin1String("-h"))) {
            // The first "--" ends the options and is itself dropped, so a title may begin with
            // dashes, as in: add -- "--fix the door". A second "--" is kept as an argument.
            if (arg == QLatin1String("--") && !optionsEnded) {
                optionsEnded = true;
                continue;
            }
            // The first ordinary argument has to be the command; those after it are its
            // positionals.
            if (!spec) {
                const auto found = std::find_if(
                    commandSpecs().begin(), commandSpecs().end(),
                    [&](const CommandSpec& s) { return arg == QLatin1String(s.name); });
                if (found == commandSpecs().end())
                    throw Fail{QStringLiteral("Unknown command %1.").arg(quoted(arg))};
                // The row lives in the static table, so the pointer stays good after the loop. It
                // remains null if no command was given.
                spec = &*found;
                result.command = spec->command;
            } else {
                positionals.append(arg);
            }
            continue;
        }
        // Help ends the parsing at once, so whatever follows is not looked at, but a mistake
        // before it has already been reported. "--help --bogus" asks for help, while "--bogus
        // --help" is an error.
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            result.command = CliCommand::Help;
            return result;
        }
        Option option;
        // Only the first equals sign separates name and value, so --notes=a=b gives the value a=b.
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        option.name = equals < 0 ? arg : arg.left(equals);
        if (!isKnownOption(option.name))
            throw Fail{QStringLiteral("Unknown option %1.").arg(option.name)};
        if (takesValue(option.name)) {
            if (equals >= 0) {
                option.value = arg.mid(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, even if it starts with
                // dashes: "--notes --json" makes --json the note. Advancing i keeps it from being
                // read a second time.
                option.value = args.at(++i);
            } else {
                throw Fail{QStringLiteral("%1 needs a value.").arg(option.name)};
            }
        } else if (equals >= 0) {
            throw Fail{QStringLiteral("%1 takes no value.").arg(option.name)};
        }
        options.append(option);
    }

    if (!spec)
        throw Fail{QStringLiteral("No command given.")};
    // The help command skips the checks below, so extra arguments and options that belong to other
    // commands are tolerated with it.
    if (spec->command == CliCommand::Help)
        return result;

    QSet<QString> seen;
    for (const Option& option : options) {
        // These two are accepted with every command, which is why no row of the table lists them.
        const bool global = option.name == QLatin1String("--api") || option.name == QLatin1String("--now");
        if (!global && !spec->options.contains(option.name))
            throw Fail{QStringLiteral("%1 is not an option of %2.")
                           .arg(option.name, QLatin1String(spec->name))};
        // Repeating is allowed only for --remind, whose moments are collected in a list. For the
        // others a second value would silently replace the first.
        if (option.name != QLatin1String("--remind") && seen.contains(option.name))
            throw Fail{QStringLiteral("%1 is given twice.").arg(option.name)};
        seen.insert(option.name);
    }
    // The --no- forms are listed for edit alone, and the loop above has refused them elsewhere, so
    // these checks can only fail for edit.
    refuseTogether(options, "--group", "--no-group");
    refuseTogether(options, "--due", "--no-due");
    refuseTogether(options, "--time", "--no-time");
    refuseTogether(options, "--estimate", "--no-estimate");
    refuseTogether(options, "--auto-complete", "--no-auto-complete");

    // The number of positionals given is also the index of the first missing name: register with
    // only an e-mail address reports that it needs USERNAME.
    if (positionals.size() < spec->positionals.size())
        throw Fail{QStringLiteral("%1 needs %2.")
                       .arg(QLatin1String(spec->name), spec->positionals.at(positionals.size()))};
    // The number expected is the index of the first surplus argument, so "done 4 5" complains
    // about 5.
    if (positionals.size() > spec->positionals.size())
        throw Fail{QStringLiteral("Unexpected argument %1 after %2.")
                       .arg(quoted(positionals.at(spec->positionals.size())),
                            QLatin1String(spec->name))};

    // Values are converted only after the structure has been accepted, so a misplaced option is
    // reported before a badly written value.
    for (const Option& option : options) {
        const QString& name = option.name;
        if (name == QLatin1String("--api")) {
            // The check returns a description of the problem, or nothing if the address is
            // acceptable. The address itself is stored as typed.
            if (const auto problem = AppConfig::checkBase(option.value))
                throw Fail{QStringLiteral("--api: %1").arg(*problem)};
            result.api = option.value;
        } else if (name == QLatin1String("--now")) {
            result.now = readMoment(name, option.value);
        } else if (name == QLatin1String("--json")) {
            result.json = true;
        } else if (spec->command == CliCommand::List && name == QLatin1String("--group")) {
            // Only list arrives here. For add and edit the same option falls through to
            // applyTaskOption and sets the group of the task instead.
            result.group = readId(name, option.value);
        } else if (name == QLatin1String("--filter")) {
            result.filter = readFilter(option.value);
        } else if (name == QLatin1String("--to")) {
            result.to = readMoment(name, option.value);
        } else if (name == QLatin1String("--minutes")) {
            result.minutes = readWholeNumber(name, option.value, 1, 1000000);
        } else if (name == QLatin1String("--date")) {
            result.date = readDate(name, option.value);
        } else if (name == QLatin1String("--day")) {
            result.day = true;
        } else if (name == QLatin1String("--hours")) {
            const auto hours = parseWorkingHours(option.value);
            if (!hours)
                throw Fail{QStringLiteral("--hours must be a span of the day as HH:MM-HH:MM that ends after it "
                                          "starts, not %1.")
                               .arg(quoted(option.value))};
            result.hours = std::pair(hours->start, hours->end);
        } else if (name == QLatin1String("--gap")) {
            result.gap = readWholeNumber(name, option.value, 0, 240);
        } else if (name == QLatin1String("--apply")) {
            result.apply = true;
        } else {
            // Everything not handled above is a task option, since the check against the table has
            // already removed names foreign to the command.
            applyTaskOption(result.task, option);
        }
    }

    // The number of positionals was matched with the table above, so the fixed indexes in these
    // cases are within range. A command that gains a positional needs a case here to have it read.
    switch (spec->command) {
    case CliCommand::Login:
        result.identifier = positionals.at(0).trimmed();
        if (result.identifier.isEmpty())
            throw Fail{QStringLiteral("IDENTIFIER must not be blank.")};
        break;
    case CliCommand::Register:
        result.email = positionals.at(0).trimmed();
        result.username = positionals.at(1).trimmed();
        result.name = positionals.at(2).trimmed();
        break;
    case CliCommand::Add:
        result.task.title = readTitle(QStringLiteral("TITLE"), positionals.at(0));
        break;
    // Invitations and tasks use the same reading of ids; they are kept apart only so that the
    // message names the right kind.
    case CliCommand::Accept:
    case CliCommand::Decline:
        result.id = readId(QStringLiteral("The invitation ID"), positionals.at(0));
        break;
    case CliCommand::Edit:
    case CliCommand::Done:
    case CliCommand::Reopen:
    case CliCommand::Delete:
    case CliCommand::Reschedule:
        result.id = readId(QStringLiteral("The task ID"), positionals.at(0));
        break;
    default:
        break;
    }

    // The command table cannot express a required option, so it is tested here. The field is
    // invalid unless --to was given, because readMoment refuses any moment that is not valid.
    if (spec->command == CliCommand::Reschedule && !result.to.isValid())
        throw Fail{QStringLiteral("reschedule needs --to YYYY-MM-DDTHH:MM.")};
    // The options are compared as a whole with an untouched set, so "edit 5" alone is refused, and
    // so is "edit 5" with only --api or --now, which are stored elsewhere.
    if (spec->command == CliCommand::Edit && result.task == CliTaskOptions{})
        throw Fail{QStringLiteral("edit needs at least one option to change.")};

    // Sorting has to come first, because std::unique removes equal entries only when they are
    // neighbours. Reminders at 18:00, 09:00 and 18:00 on one day become 09:00 and 18:00.
    if (result.task.reminders) {
        QList<QDateTime>& reminders = *result.task.reminders;
        std::sort(reminders.begin(), reminders.end());
        reminders.erase(std::unique(reminders.begin(), reminders.end()), reminders.end());
    }
    return result;
}

} // namespace

// The boundary for errors: a Fail thrown at any depth of the parsing becomes a returned
// CliUsageError, so the caller has to look at which alternative it holds. Exceptions of other
// types pass through.
std::variant<CliArgs, CliUsageError> parseCliArgs(const QStringList& args)
{
    try {
        return parse(args);
    } catch (const Fail& fail) {
        return CliUsageError{fail.message};
    }
}

QString cliUsage()
{
    // Written by hand and not derived from the command table, so a change to a command, an option
    // or its accepted values has to be repeated here.
    return QStringLiteral(
        "Usage: orvel-cli [--api URL] [--now YYYY-MM-DDTHH:MM] COMMAND ...\n"
        "\n"
        "Commands:\n"
        "  login IDENTIFIER              sign in; the password is read from one line of\n"
        "                                standard input or from ORVEL_PASSWORD\n"
        "  register EMAIL USERNAME NAME  create an account and sign in (password likewise)\n"
        "  logout                        forget the stored tokens\n"
        "  whoami                        show the signed-in account\n"
        "  list [--group ID] [--filter all|today|active|completed] [--json]\n"
        "  groups [--json]               the group tree with task counts\n"
        "  add TITLE [--notes TEXT] [--group ID] [--priority 1|2|3] [--due YYYY-MM-DD]\n"
        "            [--time HH:MM] [--estimate TEXT] [--remind YYYY-MM-DDTHH:MM]...\n"
        "            [--auto-complete]\n"
        "  edit ID [--title TEXT] [the options of add] [--no-group] [--no-due]\n"
        "          [--no-time] [--no-estimate] [--no-auto-complete]\n"
        "  done ID | reopen ID | delete ID\n"
        "  reschedule ID --to YYYY-MM-DDTHH:MM [--minutes N]\n"
        "  week [--date YYYY-MM-DD] [--day] [--json]\n"
        "                                the week (or day) plan of tasks and events\n"
        "  plan [--date YYYY-MM-DD] [--day] [--hours HH:MM-HH:MM] [--gap MINUTES] [--json]\n"
        "       [--apply]                propose when the week's (or day's) work happens;\n"
        "                                --apply makes the proposed changes\n"
        "  now [--json]                  what runs over the next 18 hours\n"
        "  invitations | accept ID | decline ID\n"
        "\n"
        "Options:\n"
        "  --api URL     the service address (overrides ORVEL_API_BASE)\n"
        "  --now MOMENT  pin the current local time for list --filter today, week, plan\n"
        "                and now\n"
        "\n"
        "Times are local. ORVEL_TOKEN_FILE names a file (mode 0600) that keeps the sign-in\n"
        "tokens instead of the system keyring.\n"
        "Exit status: 0 success, 1 refused by the service or not reachable, 2 bad usage.\n");
}

} // namespace orvel
