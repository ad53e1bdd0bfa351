// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "cli/cli_runner.h"

#include "cli/cli_output.h"
#include "config/app_config.h"
#include "models/schedule/now_slice.h"
#include "models/schedule/week_plan.h"
#include "models/schedule/week_scheduler.h"
#include "platform/file_secure_store.h"
#include "platform/memory_notification_scheduler.h"
#include "platform/memory_shared_store.h"
#include "providers/auth_provider.h"
#include "providers/todo_provider.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "services/error_text.h"
#include "services/notification_service.h"
#include "services/settings_service.h"
#include "services/widget_service.h"

#include <QNetworkAccessManager>

#include <algorithm>

namespace orvel {

namespace {

// A failure of the command itself, with its message and exit status.
struct CliFailure {
    QString message;
    int status = kCliRefused;
};

TodoFilter todoFilterOf(CliFilter filter)
{
    switch (filter) {
    case CliFilter::All:
        return TodoFilter::all;
    case CliFilter::Today:
        return TodoFilter::today;
    case CliFilter::Active:
        return TodoFilter::active;
    case CliFilter::Completed:
        return TodoFilter::completed;
    }
    return TodoFilter::all;
}

class Runner {
public:
    // io prints text for people; json prints the JSON form, which escapes on its own.
    Runner(const CliArgs& args, SecureStore& store, const CliIo& io, std::function<void(const QString&)> json)
        : m_args(args)
        , m_io(io)
        , m_json(std::move(json))
        , m_now(args.now.value_or(QDateTime::currentDateTime()))
        , m_api(m_http, store)
        , m_auth(m_api)
        , m_authService(m_api)
        , m_settings(m_localStore)
        , m_notifications(m_scheduler, m_settings, [this] { return m_now; })
        , m_widget(m_localStore, m_settings, [this] { return m_now.date(); })
        , m_todos(m_api, m_notifications, m_widget, m_settings, [this] { return m_now.date(); })
    {
    }

    QCoro::Task<int> run()
    {
        switch (m_args.command) {
        case CliCommand::Help:
            m_io.out(cliUsage());
            co_return kCliOk;
        case CliCommand::Login:
        case CliCommand::Register:
            co_return co_await signIn();
        case CliCommand::Logout:
            co_await m_api.loadTokens();
            co_await m_auth.logout();
            m_io.out(QStringLiteral("Logged out.\n"));
            co_return kCliOk;
        default:
            break;
        }
        co_await requireSession();
        switch (m_args.command) {
        case CliCommand::Whoami:
            m_io.out(formatUser(co_await m_authService.me()));
            break;
        case CliCommand::List:
            co_await list();
            break;
        case CliCommand::Groups:
            co_await groups();
            break;
        case CliCommand::Add:
            co_await add();
            break;
        case CliCommand::Edit:
            co_await edit();
            break;
        case CliCommand::Done:
        case CliCommand::Reopen:
            co_await tick(m_args.command == CliCommand::Done);
            break;
        case CliCommand::Delete:
            co_await m_todos.deleteTodo(m_args.id);
            m_io.out(QStringLiteral("Deleted #%1.\n").arg(m_args.id));
            break;
        case CliCommand::Reschedule:
            co_await reschedule();
            break;
        case CliCommand::Week:
            co_await week();
            break;
        case CliCommand::Plan:
            co_return co_await plan();
        case CliCommand::Now:
            co_await now();
            break;
        case CliCommand::Invitations:
            co_await load();
            m_io.out(formatInvitations(m_todos.invitations()));
            break;
        case CliCommand::Accept:
        case CliCommand::Decline:
            co_await answer(m_args.command == CliCommand::Accept);
            break;
        default:
            break;
        }
        co_return kCliOk;
    }

private:
    QCoro::Task<int> signIn()
    {
        // The password is asked for before anything goes out, and never printed.
        const std::optional<QString> password = m_io.password();
        if (!password || password->isEmpty())
            throw CliFailure{QStringLiteral("No password given: type it on one line of standard input "
                                            "or set ORVEL_PASSWORD."),
                             kCliUsage};
        if (m_args.command == CliCommand::Login)
            co_await m_auth.login(m_args.identifier, *password);
        else
            co_await m_auth.registerUser(m_args.email, m_args.username, m_args.name, *password);
        m_io.out(QStringLiteral("Logged in as %1.\n").arg(m_auth.user()->displayName()));
        co_return kCliOk;
    }

    // Only the stored tokens are checked here. The session's own start-up check is not
    // used on purpose: it forgets the tokens on any failure, and a command line run while
    // the network is down must not sign the user out.
    QCoro::Task<> requireSession()
    {
        co_await m_api.loadTokens();
        if (!m_api.accessToken() && !m_api.refreshToken())
            throw CliFailure{QStringLiteral("You are not logged in. Run: orvel-cli login IDENTIFIER")};
    }

    QCoro::Task<> load()
    {
        co_await m_todos.load();
        if (m_todos.error())
            throw CliFailure{*m_todos.error()};
    }

    [[nodiscard]] Todo findTodo(std::int64_t id) const
    {
        const QList<Todo> todos = m_todos.todos();
        const auto found = std::find_if(todos.begin(), todos.end(), [&](const Todo& t) { return t.id == id; });
        if (found == todos.end())
            throw CliFailure{QStringLiteral("There is no task #%1.").arg(id)};
        return *found;
    }

    static void requireEditable(const Todo& todo)
    {
        if (!todo.canEdit())
            throw CliFailure{QStringLiteral("Task #%1 is shared with you for viewing only; it cannot be "
                                            "changed.")
                                 .arg(todo.id)};
    }

    QCoro::Task<> list()
    {
        m_todos.setFilter(todoFilterOf(m_args.filter));
        co_await m_todos.setCategoryFilter(m_args.group);
        if (m_todos.error())
            throw CliFailure{*m_todos.error()};
        const QList<Todo> visible = m_todos.visibleTodos();
        if (m_args.json)
            m_json(jsonText(todoListJson(visible)));
        else
            m_io.out(formatTodoList(visible, m_now));
    }

    QCoro::Task<> groups()
    {
        co_await load();
        const CliGroupTree tree = buildCliGroupTree(m_todos.categories());
        if (m_args.json)
            m_json(jsonText(groupsJson(tree)));
        else
            m_io.out(formatGroups(tree));
    }

    QCoro::Task<> add()
    {
        const CliTaskOptions& task = m_args.task;
        NewTodo todo;
        todo.title = task.title.value_or(QString());
        todo.notes = task.notes.value_or(QString());
        todo.categoryId = task.group;
        todo.priority = task.priority.value_or(2);
        todo.dueDate = task.due;
        todo.dueTime = task.time;
        todo.estimatedMinutes = task.estimate;
        todo.autoComplete = task.autoComplete.value_or(false);
        todo.reminderTimes = task.reminders.value_or(QList<QDateTime>{});
        const Todo added = co_await m_todos.addTodo(todo);
        m_io.out(QStringLiteral("Added ") + formatTodoLine(added));
    }

    QCoro::Task<> edit()
    {
        const CliTaskOptions& task = m_args.task;
        TodoChanges changes;
        changes.title = task.title;
        changes.notes = task.notes;
        changes.categoryId = task.group;
        changes.clearCategory = task.noGroup;
        changes.priority = task.priority;
        changes.dueDate = task.due;
        changes.clearDueDate = task.noDue;
        changes.dueTime = task.time;
        changes.clearDueTime = task.noTime;
        changes.estimatedMinutes = task.estimate;
        // A blank estimate reads as none, which for an edit removes it, as in the editor.
        changes.clearEstimate = task.noEstimate || (task.estimateGiven && !task.estimate);
        changes.autoComplete = task.autoComplete;
        changes.reminderTimes = task.reminders;
        const Todo saved = co_await m_todos.editTodo(m_args.id, changes);
        m_io.out(QStringLiteral("Saved ") + formatTodoLine(saved));
    }

    // The tick goes through the store's toggle, which ticks optimistically and rolls back a
    // refusal without a word; whether it held is read back from the store afterwards.
    QCoro::Task<> tick(bool done)
    {
        co_await load();
        const Todo todo = findTodo(m_args.id);
        requireEditable(todo);
        if (todo.completed == done) {
            m_io.out(formatTodoLine(todo).trimmed() + (done ? QStringLiteral(" is already done.\n")
                                                            : QStringLiteral(" is already open.\n")));
            co_return;
        }
        co_await m_todos.toggle(todo);
        const Todo after = findTodo(m_args.id);
        if (after.completed != done)
            throw CliFailure{QStringLiteral("Task #%1 was not changed: the service refused it or could not be "
                                            "reached.")
                                 .arg(m_args.id)};
        m_io.out(formatTodoLine(after));
    }

    QCoro::Task<> reschedule()
    {
        co_await load();
        const Todo todo = findTodo(m_args.id);
        // The store ignores a task that cannot be edited without a word; say why here.
        requireEditable(todo);
        co_await m_todos.reschedule(todo, m_args.to, m_args.minutes);
        const Todo after = findTodo(m_args.id);
        m_io.out(QStringLiteral("Moved ") + formatTodoLine(after));
    }

    QCoro::Task<> week()
    {
        const User user = co_await m_authService.me();
        co_await load();
        const QDateTime day(m_args.date.value_or(m_now.date()), QTime(0, 0));
        const int dayCount = m_args.day ? 1 : 7;
        const QDateTime first = m_args.day ? day : weekStartFor(day, user.weekStartsOn);
        // A day around the range, so that events crossing its edges are there to be placed.
        co_await m_todos.loadEvents(first.date().addDays(-1), first.date().addDays(dayCount));
        const WeekPlan plan =
            buildWeek(m_todos.visibleTodos(), first, m_todos.events(), m_now, dayCount, user.showWeekend);
        if (m_args.json)
            m_json(jsonText(weekJson(plan, m_now)));
        else
            m_io.out(formatWeek(plan, m_now));
    }

    // Proposes the plan of the week (or day) and, with --apply, moves the tasks one by one in
    // the proposal's order and loads once. A refused move is named; the others stay made.
    QCoro::Task<int> plan()
    {
        const User user = co_await m_authService.me();
        co_await load();
        const QDateTime day(m_args.date.value_or(m_now.date()), QTime(0, 0));
        const int dayCount = m_args.day ? 1 : 7;
        const QDateTime first = m_args.day ? day : weekStartFor(day, user.weekStartsOn);
        co_await m_todos.loadEvents(first.date().addDays(-1), first.date().addDays(dayCount));

        ScheduleInput input;
        // Every task counts, whatever group or filter another command chose.
        input.todos = m_todos.todos();
        input.events = m_todos.events();
        input.firstDay = first;
        input.dayCount = dayCount;
        input.showWeekend = user.showWeekend;
        input.now = m_now;
        if (m_args.hours)
            input.hours = WorkingHours{m_args.hours->first, m_args.hours->second};
        input.gapMinutes = m_args.gap.value_or(0);
        const ScheduleProposal proposal = planSchedule(input);
        const WeekPlan shown = buildWeek({}, first, {}, m_now, dayCount, user.showWeekend);
        const QDate firstShown = shown.first().date();
        const QDate lastShown = shown.end().date();

        QStringList refused;
        if (m_args.apply && !proposal.moves.isEmpty()) {
            for (const ScheduleMove& move : proposal.moves) {
                try {
                    co_await m_todos.reschedule(move.todo, move.to.deadline, std::nullopt, false);
                } catch (const ApiException& error) {
                    refused.append(QStringLiteral("#%1 %2 was not moved: %3")
                                       .arg(move.todo.id)
                                       .arg(move.todo.title, error.message()));
                }
            }
            co_await m_todos.load();
        }
        m_io.out(m_args.json ? jsonText(planJson(proposal, firstShown, lastShown, input.hours, input.gapMinutes))
                             : formatPlan(proposal, firstShown, lastShown, input.hours, input.gapMinutes));
        for (const QString& line : std::as_const(refused))
            m_io.err(QStringLiteral("orvel-cli: %1\n").arg(line));
        co_return refused.isEmpty() ? kCliOk : kCliRefused;
    }

    QCoro::Task<> now()
    {
        co_await load();
        const QList<NowSlice> slices = nowSlices(m_todos.todos(), m_now);
        if (m_args.json)
            m_json(jsonText(nowJson(slices, m_now)));
        else
            m_io.out(formatNow(slices));
    }

    QCoro::Task<> answer(bool accept)
    {
        co_await load();
        const QList<Invitation> invitations = m_todos.invitations();
        const auto found = std::find_if(invitations.begin(), invitations.end(),
                                        [&](const Invitation& i) { return i.id == m_args.id; });
        if (found == invitations.end())
            throw CliFailure{QStringLiteral("There is no pending invitation #%1.").arg(m_args.id)};
        if (accept) {
            co_await m_todos.acceptInvitation(*found);
            m_io.out(QStringLiteral("Accepted: you can now %1 %2.\n").arg(found->accessLabel(), found->targetName));
        } else {
            co_await m_todos.declineInvitation(*found);
            m_io.out(QStringLiteral("Declined #%1.\n").arg(m_args.id));
        }
    }

    const CliArgs& m_args;
    const CliIo& m_io;
    std::function<void(const QString&)> m_json;
    QDateTime m_now;
    QNetworkAccessManager m_http;
    ApiClient m_api;
    AuthProvider m_auth;
    AuthService m_authService;
    // The task store hands every new list to the reminder scheduler and the widget feed.
    // Those belong to the desktop session, which catches up on its own next load; a
    // command line run keeps them in memory so that it posts no notice and leaves no
    // half-written widget data behind when it exits.
    MemorySharedStore m_localStore;
    MemoryNotificationScheduler m_scheduler;
    SettingsService m_settings;
    NotificationService m_notifications;
    WidgetService m_widget;
    TodoProvider m_todos;
};

} // namespace

QCoro::Task<int> runCli(CliArgs args, SecureStore& store, CliIo raw)
{
    // Titles, names and messages from the service reach a terminal, where control characters
    // in them could move the cursor, recolour the screen or retitle the window.
    CliIo io = raw;
    io.out = [out = raw.out](const QString& text) { out(terminalText(text)); };
    io.err = [err = raw.err](const QString& text) { err(terminalText(text)); };
    if (args.api)
        AppConfig::setApiBase(*args.api);
    else if (const auto problem = AppConfig::checkBase(AppConfig::apiBase())) {
        io.err(QStringLiteral("orvel-cli: ORVEL_API_BASE: %1\n").arg(*problem));
        co_return kCliUsage;
    }

    Runner runner(args, store, io, raw.out);
    try {
        co_return co_await runner.run();
    } catch (const CliFailure& failure) {
        io.err(QStringLiteral("orvel-cli: %1\n").arg(failure.message));
        co_return failure.status;
    } catch (const ApiException& refused) {
        io.err(QStringLiteral("orvel-cli: %1\n").arg(refused.message()));
        co_return kCliRefused;
    } catch (const TokenFileError& error) {
        io.err(QStringLiteral("orvel-cli: %1\n").arg(error.message()));
        co_return kCliUsage;
    } catch (...) {
        // No connection, a broken one, a silent service, or an answer that cannot be read.
        io.err(QStringLiteral("orvel-cli: %1\n").arg(failureMessage(std::current_exception())));
        co_return kCliRefused;
    }
}

} // namespace orvel
