// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "providers/todo_provider.h"

#include "platform/task_cache.h"
#include "services/api_exception.h"
#include "services/error_text.h"
#include "services/notification_service.h"
#include "services/settings_service.h"
#include "services/widget_service.h"

#include <QDebug>

#include <algorithm>

namespace orvel {

namespace {

// Runs a side task to its end without anyone waiting for it; whatever it throws is logged
// here so that it can never escape.
QCoro::Task<> detached(QCoro::Task<> task, QString what)
{
    try {
        co_await task;
    } catch (const std::exception& error) {
        qWarning().noquote() << what + QStringLiteral(" failed: ") + errorText(error);
    } catch (...) {
        qWarning().noquote() << what + QStringLiteral(" failed");
    }
}

// The answer after a failure carries an empty list, not a missing one. _load() therefore takes it
// as a change and empties the invitations shown, where a missing list would have left them alone.
QCoro::Task<wire::Revised<Invitation>> invitationsIfChangedOrNone(ShareService& shares, QByteArray tag)
{
    try {
        co_return co_await shares.fetchInvitationsIfChanged(std::move(tag));
    } catch (...) {
        // Pending invitations are a side show: their failure never fails a load. Without a
        // tag the next load reads them whole.
        co_return wire::Revised<Invitation>{QList<Invitation>{}, QByteArray()};
    }
}

// Helpers for the coroutines below, which keep lambdas out of their bodies (see auth_provider.cpp).
qsizetype positionOf(const QList<Todo>& todos, std::int64_t id)
{
    for (qsizetype i = 0; i < todos.size(); ++i) {
        if (todos.at(i).id == id) {
            return i;
        }
    }
    // Callers test for a negative result before they use it as an index.
    return -1;
}

void removeTodos(QList<Todo>& todos, std::int64_t id)
{
    todos.removeIf([id](const Todo& todo) { return todo.id == id; });
}

void removeInvitations(QList<Invitation>& invitations, std::int64_t id)
{
    invitations.removeIf([id](const Invitation& held) { return held.id == id; });
}

} // namespace

// today may be empty, in which case visibleTodos() asks the system for the date. The client is
// kept besides the two services because changesRefused() asks it whether the session has expired.
TodoProvider::TodoProvider(ApiClient& api, NotificationService& notifications, WidgetService& widget,
                           SettingsService& settings, Today today, QObject* parent)
    : QObject(parent)
    , m_todoService(api)
    , m_shareService(api)
    , m_notifications(notifications)
    , m_widget(widget)
    , m_settings(settings)
    , m_today(std::move(today))
    , m_api(&api)
{
    // The session ending turns changes off: the views hear it as a change of the store.
    connect(&api, &ApiClient::sessionEnded, this, &TodoProvider::changed);
}

TodoProvider::TodoProvider(ApiClient& api, QObject* parent)
    : TodoProvider(api, NotificationService::instance(), WidgetService::instance(), SettingsService::instance(), {},
                   parent)
{
}

QList<Todo> TodoProvider::visibleTodos() const
{
    if (m_filter == TodoFilter::all) {
        return m_todos;
    }
    // Read once for the whole pass, so that all tasks are held against the same day even if
    // midnight falls in between.
    const QDate today = m_today ? m_today() : QDate::currentDate();
    QList<Todo> visible;
    for (const Todo& todo : m_todos) {
        bool shown = false;
        switch (m_filter) {
        case TodoFilter::today:
            // Only the day itself counts: on 10 May an open task due on 9 May is left out here and
            // appears under the active filter.
            shown = !todo.completed && todo.dueDate == today;
            break;
        case TodoFilter::active:
            shown = !todo.completed;
            break;
        case TodoFilter::completed:
            shown = todo.completed;
            break;
        case TodoFilter::all:
            shown = true;
            break;
        }
        if (shown) {
            visible.append(todo);
        }
    }
    return visible;
}

// Counts the loaded tasks whatever setFilter() has chosen. A category filter does affect it, since
// the load then fetches that group only.
int TodoProvider::openCount() const
{
    return int(std::count_if(m_todos.cbegin(), m_todos.cend(), [](const Todo& todo) { return !todo.completed; }));
}

int TodoProvider::doneCount() const
{
    return int(m_todos.size()) - openCount();
}

// Also empty when a group is selected but its id is not among the loaded categories, so callers
// can't take an empty result to mean that no group is selected.
std::optional<Category> TodoProvider::activeCategory() const
{
    if (!m_categoryFilter) {
        return std::nullopt;
    }
    for (const Category& category : m_categories) {
        if (category.id == *m_categoryFilter) {
            return category;
        }
    }
    return std::nullopt;
}

void TodoProvider::setCache(TaskCache* cache)
{
    m_cache = cache;
}

bool TodoProvider::showCached()
{
    if (!m_cache || m_updatedAt)
        return false;
    std::optional<CachedTasks> copy = m_cache->storedForAccount();
    if (!copy)
        return false;
    m_todos = std::move(copy->todos);
    keptTodos() = m_todos;
    m_categories = std::move(copy->categories);
    m_events = std::move(copy->events);
    // The lists now come from the copy, so tags from earlier answers no longer describe them. A
    // load already under way can't store its tags either.
    forgetTags();
    // The time of the copy, not of this call. It also lets keepInCache() write from now on.
    m_updatedAt = copy->savedAt;
    m_fromCache = true;
    Q_EMIT changed();
    return true;
}

bool TodoProvider::offline() const
{
    // Working offline comes with the local copy: a store without one (a command-line run, a
    // test of the bare store) keeps raising each failure as it comes. With nothing shown yet,
    // one failure is enough: there is nothing on screen that a second try could keep fresh.
    const bool nothingShown = m_fromCache || !m_updatedAt;
    // After a successful load, one failed poll makes the count 1 and changes stay allowed; the
    // second makes it 2 and the store counts as offline. With the local copy on screen, the first
    // failure is enough.
    return m_cache != nullptr && m_unreachable >= (nothingShown ? 1 : 2);
}

std::optional<QString> TodoProvider::changesRefused() const
{
    // Asked first, so an expired session gives its own reason even when the service can't be
    // reached either.
    if (m_api->sessionExpired())
        return sessionExpiredText;
    if (offline())
        return offlineChangesText;
    return std::nullopt;
}

// Refuses for an expired session too, not only offline. Callers run it before they touch a list or
// send anything, so a refusal leaves nothing to undo.
void TodoProvider::refuseWhileOffline() const
{
    if (const std::optional<QString> why = changesRefused())
        throw ApiException(*why);
}

// Takes the failure of a change that was sent. Where the service could be reached it does nothing,
// and the caller has to report the failure itself. Callers emit changed() afterwards, because the
// raised count can switch offline() on.
void TodoProvider::cantReach(const std::exception_ptr& failure)
{
    if (!unreachable(failure))
        return;
    // A change that could not go out is proof enough: the band comes at once, not after polls.
    m_unreachable = std::max(m_unreachable, 2);
    Q_EMIT changeFailed(failureMessage(failure));
}

// Gives the full set of tasks last known for the account, which can be more than m_todos while a
// group is selected. It is read from the cache on first use and again when the account differs;
// without a cache or a copy it starts empty.
QList<Todo>& TodoProvider::keptTodos()
{
    // The copy is the signed-in account's: another account starts from its own.
    const std::optional<User> account = m_cache ? m_cache->account() : std::nullopt;
    // Two missing accounts count as the same owner, one missing account as a change. Comparing
    // has_value() first also guards the access to m_keptFor, which is reached only when both are
    // set.
    const bool sameOwner = account.has_value() == m_keptFor.has_value() && (!account || sameAccount(*account, *m_keptFor));
    if (!m_kept || !sameOwner) {
        m_keptFor = account;
        std::optional<CachedTasks> copy = m_cache ? m_cache->storedForAccount() : std::nullopt;
        m_kept = copy ? copy->todos : QList<Todo>{};
    }
    return *m_kept;
}

// Changes the copy in memory only; it reaches the cache with the next keepInCache().
void TodoProvider::keepTask(const Todo& todo)
{
    QList<Todo>& kept = keptTodos();
    const qsizetype position = positionOf(kept, todo.id);
    if (position >= 0)
        kept[position] = todo;
    else
        kept.append(todo);
}

void TodoProvider::forgetTask(std::int64_t id)
{
    removeTodos(keptTodos(), id);
}

// Merges a group's answer into the full set. If tasks 1 and 2 of group 5 and task 3 of group 6 are
// kept, an answer for group 5 with tasks 2 and 4 drops 1, replaces 2, adds 4 and leaves 3 alone.
void TodoProvider::keepGroupLoad(std::int64_t group, const QList<Todo>& fresh)
{
    QList<Todo>& kept = keptTodos();
    // The group's tasks that the answer no longer has are gone (or moved) at the service.
    kept.removeIf([group, &fresh](const Todo& todo) {
        return todo.category == group && positionOf(fresh, todo.id) < 0;
    });
    for (const Todo& todo : fresh)
        keepTask(todo);
}

void TodoProvider::keepInCache()
{
    // The kept set goes first because m_todos may hold a single group; saving that would lose the
    // other groups' tasks. Nothing is written before there is a time to save with the lists.
    if (m_cache && m_updatedAt)
        m_cache->save(m_kept ? *m_kept : m_todos, m_categories, m_events, *m_updatedAt);
}

// Call it after m_todos has its new content, since both tasks are given the list as it stands now.
// Neither is awaited, and their failures end in the log.
void TodoProvider::_handOff()
{
    detached(m_notifications.sync(m_todos), QStringLiteral("Reminder sync"));
    detached(m_widget.update(m_todos), QStringLiteral("Widget update"));
}

// An id that is no longer in the list changes nothing, so an answer can come back safely after a
// load has dropped the task.
void TodoProvider::replaceById(const Todo& todo)
{
    for (Todo& held : m_todos) {
        if (held.id == todo.id) {
            held = todo;
        }
    }
}

// Filters a fresh answer before it becomes m_todos, so that a load can't bring back a task whose
// delete is waiting, under way or just confirmed. Each held entry also takes over the answer's
// version and position, for cancelHeldDelete() to restore.
void TodoProvider::keepHeldOut(QList<Todo>& todos, quint64 loadSerial)
{
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        const qsizetype position = positionOf(todos, it.key());
        // A held task that the answer lacks is marked as unlisted, and cancelling the delete then
        // doesn't put it back on screen.
        it->listed = position >= 0;
        if (it->listed) {
            it->todo = todos.at(position);
            it->position = position;
        }
    }
    // Each entry holds the number of the newest load started when the delete was confirmed. If
    // that was 7, loads 6 and 7 may have been answered before the delete and are filtered; load 8
    // started afterwards, so its answer can be believed and the entry goes.
    for (auto it = m_deletedBefore.begin(); it != m_deletedBefore.end();) {
        if (loadSerial > it.value()) {
            it = m_deletedBefore.erase(it);
        } else {
            ++it;
        }
    }
    if (m_held.isEmpty() && m_deletedBefore.isEmpty()) {
        return;
    }
    todos.removeIf([this, loadSerial](const Todo& todo) {
        const auto deleted = m_deletedBefore.constFind(todo.id);
        return m_held.contains(todo.id) || (deleted != m_deletedBefore.cend() && loadSerial <= deleted.value());
    });
}

// Call it whenever a list is changed here. Without tags the next load reads the lists whole, and
// the new epoch stops a load already under way from storing tags for lists that have since
// changed.
void TodoProvider::forgetTags()
{
    m_todosTag = {};
    m_categoriesTag = {};
    m_invitationsTag = {};
    m_eventsTag = {};
    ++m_tagEpoch;
}

QCoro::Task<> TodoProvider::load()
{
    co_await _load(false);
}

QCoro::Task<> TodoProvider::poll()
{
    // A poll gives way to any load in progress. It needs a flag of its own, because a quiet load
    // never sets m_loading.
    if (m_loading || m_polling) {
        co_return;
    }
    m_polling = true;
    co_await _load(true);
    m_polling = false;
}

QCoro::Task<> TodoProvider::_load(bool quiet)
{
    // Numbers loads by their start, not by their answer; keepHeldOut() compares this number with
    // the moment a delete was confirmed.
    const quint64 serial = ++m_loadSerial;
    const quint64 epoch = m_tagEpoch;
    if (!quiet) {
        m_loading = true;
        m_error.reset();
        Q_EMIT changed();
    }
    // Copied because the filter can change while the requests are out, and the answer must be
    // filed under the group it was asked for.
    const std::optional<std::int64_t> group = m_categoryFilter;
    // Empty for all tasks, "5" for group 5, so that the tag of one selection is not sent for
    // another.
    const QString todosKey = group ? QString::number(*group) : QString();

    // All three are under way before the first answer is awaited.
    QCoro::Task<wire::Revised<Todo>> todosRequest
        = m_todoService.fetchTodosIfChanged(m_categoryFilter, m_todosTag.forKey(todosKey));
    QCoro::Task<wire::Revised<Category>> categoriesRequest
        = m_todoService.fetchCategoriesIfChanged(m_categoriesTag.forKey(QString()));
    QCoro::Task<wire::Revised<Invitation>> invitationsRequest
        = invitationsIfChangedOrNone(m_shareService, m_invitationsTag.forKey(QString()));

    std::exception_ptr failure;
    wire::Revised<Todo> todos;
    wire::Revised<Category> categories;
    try {
        todos = co_await todosRequest;
    } catch (...) {
        failure = std::current_exception();
    }
    // Has its own try block, so that the other requests are still awaited after the tasks have
    // failed. The first failure is the one reported.
    try {
        categories = co_await categoriesRequest;
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
    }
    // Needs no try block, as the helper turns every failure into an answer.
    wire::Revised<Invitation> invitations = co_await invitationsRequest;

    if (failure) {
        m_error = failureMessage(failure);
        // Counts failures to reach the service in a row; any other failure sets it back to 0. On
        // either kind the lists and tags stay as they were, even if one of the requests succeeded.
        m_unreachable = unreachable(failure) ? m_unreachable + 1 : 0;
    } else {
        const bool unchanged = !todos.list && !categories.list && !invitations.list;
        // Worked out before the fields below are reset. A poll that finds the lists unchanged must
        // still signal when it ends an error, an offline spell or the display of the local copy.
        const bool news = !unchanged || m_error || m_fromCache || m_unreachable > 0;
        if (todos.list) {
            keepHeldOut(*todos.list, serial);
            m_todos = std::move(*todos.list);
        }
        if (categories.list)
            m_categories = std::move(*categories.list);
        if (invitations.list)
            m_invitations = std::move(*invitations.list);
        // Lists changed here while this load was out are not what these tags name.
        if (epoch == m_tagEpoch) {
            m_todosTag = {todosKey, todos.tag};
            m_categoriesTag = {QString(), categories.tag};
            m_invitationsTag = {QString(), invitations.tag};
        }
        m_error.reset();
        m_unreachable = 0;
        m_fromCache = false;
        m_updatedAt = QDateTime::currentDateTime();
        if (!unchanged) {
            // The copy holds every task last known: a group's answer is merged into it.
            if (group)
                keepGroupLoad(*group, m_todos);
            else
                keptTodos() = m_todos;
            keepInCache();
            _handOff();
        }
        if (quiet && !news)
            co_return;
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> TodoProvider::loadEvents(QDate from, QDate to)
{
    const QString key = TodoService::_date(from) + QLatin1Char('/') + TodoService::_date(to);
    const quint64 epoch = m_tagEpoch;
    wire::Revised<CalendarEvent> answer;
    // Tells a failure from an answer of "not changed": both leave answer.list empty, but only the
    // second may keep the events as the service's.
    bool loaded = false;
    try {
        answer = co_await m_todoService.fetchEventsIfChanged(from, to, m_eventsTag.forKey(key));
        loaded = true;
    } catch (...) {
        answer = {};
    }
    // Offline, the kept events stay with the kept tasks.
    if (!loaded && offline()) {
        Q_EMIT changed();
        co_return;
    }
    if (loaded)
        m_eventDays = std::make_pair(from, to);
    else
        m_eventDays.reset();
    // The same days, not changed since: the events shown are the service's.
    if (loaded && !answer.list)
        co_return;
    // A failure that doesn't count as offline empties the calendar instead of leaving another
    // span's events on screen.
    m_events = loaded ? std::move(*answer.list) : QList<CalendarEvent>{};
    m_eventsTag = loaded && epoch == m_tagEpoch ? ListTag{key, answer.tag} : ListTag{};
    if (loaded)
        keepInCache();
    Q_EMIT changed();
}

QCoro::Task<> TodoProvider::loadCollapsedGroups()
{
    QList<std::int64_t> groups = co_await m_settings.collapsedGroups();
    m_collapsedGroups = std::move(groups);
    Q_EMIT changed();
}

// Needs no load: visibleTodos() applies the filter to the tasks already held. setCategoryFilter()
// differs, since the service does that selection.
void TodoProvider::setFilter(TodoFilter filter)
{
    m_filter = filter;
    Q_EMIT changed();
}

QCoro::Task<> TodoProvider::setCategoryFilter(std::optional<std::int64_t> id)
{
    m_categoryFilter = id;
    co_await load();
}

void TodoProvider::toggleGroupExpanded(std::int64_t id)
{
    // removeOne() reports whether the id was there, so one call both tests and unfolds: from 3 and
    // 5, toggling 5 leaves 3, and toggling it again adds 5 back.
    if (!m_collapsedGroups.removeOne(id)) {
        m_collapsedGroups.append(id);
    }
    Q_EMIT changed();
    detached(m_settings.setCollapsedGroups(m_collapsedGroups), QStringLiteral("Saving the folded groups"));
}

// Shows the new state at once and sends it afterwards. Unlike the other changes it never throws a
// refusal: a task that can't be edited, an offline store or an expired session simply ends the
// call.
QCoro::Task<> TodoProvider::toggle(Todo todo)
{
    if (!todo.canEdit() || changesRefused()) {
        co_return;
    }
    const qsizetype position = positionOf(m_todos, todo.id);
    if (position < 0) {
        co_return;
    }
    const bool completed = !todo.completed;
    m_todos[position] = todo.copyWith(completed);
    forgetTags();
    Q_EMIT changed();

    // The answer goes back by id: a load may have reordered or replaced the list meanwhile.
    bool confirmed = false;
    std::exception_ptr failure;
    try {
        TodoChanges change;
        change.completed = completed;
        Todo updated = co_await m_todoService.updateTodo(todo.id, change);
        replaceById(updated);
        keepTask(updated);
        confirmed = true;
    } catch (...) {
        failure = std::current_exception();
        // Puts back the task as the caller passed it in, undoing the change shown above.
        replaceById(todo);
    }
    if (confirmed) {
        keepInCache();
        _handOff();
    } else {
        cantReach(failure);
    }
    Q_EMIT changed();
}

// Takes the task off the screen first but leaves it in the kept copy until the service has
// confirmed. After a failure it isn't put back here; with the tags forgotten, the next load reads
// the whole list and shows it again if it still exists.
QCoro::Task<> TodoProvider::deleteTodo(std::int64_t id)
{
    refuseWhileOffline();
    removeTodos(m_todos, id);
    forgetTags();
    Q_EMIT changed();
    try {
        co_await m_todoService.deleteTodo(id);
    } catch (...) {
        // The service may have deleted it before the line broke: the next load tells.
        cantReach(std::current_exception());
        Q_EMIT changed();
        throw;
    }
    forgetTask(id);
    keepInCache();
    _handOff();
}

// Hides the task without sending anything. The caller must follow up with sendHeldDelete() or
// cancelHeldDelete(); until then loads keep the task out of the list.
bool TodoProvider::holdDelete(std::int64_t id)
{
    // Offline the delete could never be sent: holding it would only hide the task for a while.
    const qsizetype position = positionOf(m_todos, id);
    if (position < 0 || m_held.contains(id) || changesRefused()) {
        return false;
    }
    m_held.insert(id, HeldDelete{m_todos.at(position), position});
    m_todos.removeAt(position);
    Q_EMIT changed();
    _handOff();
    return true;
}

bool TodoProvider::cancelHeldDelete(std::int64_t id)
{
    const auto held = m_held.constFind(id);
    if (held == m_held.cend() || held->sending) {
        return false;
    }
    // Copied first, because erasing the entry ends the life of what held points to.
    const HeldDelete back = held.value();
    m_held.erase(held);
    if (back.listed && positionOf(m_todos, id) < 0) {
        // The list may have become shorter meanwhile: a task held from position 6 goes to the end,
        // position 4, of a list of four.
        m_todos.insert(std::min(back.position, m_todos.size()), back.todo);
    }
    forgetTags();
    // A load during the wait has stored its list without the held task, so the kept copy needs it
    // back too.
    keepTask(back.todo);
    keepInCache();
    Q_EMIT changed();
    _handOff();
    return true;
}

QCoro::Task<> TodoProvider::sendHeldDelete(std::int64_t id)
{
    const auto held = m_held.find(id);
    if (held == m_held.end() || held->sending) {
        co_return;
    }
    // From here on the delete can't be cancelled or sent a second time. The entry is looked up
    // again by id after the wait, as other calls may have changed m_held by then.
    held->sending = true;
    try {
        co_await m_todoService.deleteTodo(id);
    } catch (...) {
        m_held.remove(id);
        forgetTags();
        // The service may have deleted it before the line broke: the next load tells.
        cantReach(std::current_exception());
        Q_EMIT changed();
        throw;
    }
    m_held.remove(id);
    // Takes over from the m_held entry just removed: loads started up to now may still list the
    // task. No changed() follows, since the task left the screen when it was held.
    m_deletedBefore.insert(id, m_loadSerial);
    forgetTask(id);
    keepInCache();
    _handOff();
}

QCoro::Task<> TodoProvider::reschedule(Todo todo, QDateTime due, std::optional<int> estimatedMinutes, bool reload)
{
    if (!todo.canEdit()) {
        co_return;
    }
    refuseWhileOffline();
    const QDateTime local = due.toLocalTime();
    TodoChanges change;
    change.dueDate = local.date();
    // Padded to two digits with the seconds dropped: 9:05:40 local time is sent as "09:05".
    change.dueTime = QStringLiteral("%1:%2")
                         .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
                         .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
    change.estimatedMinutes = estimatedMinutes;
    // The reminders follow the deadline: ten minutes before stays ten minutes before.
    if (!todo.reminders.isEmpty()) {
        if (const std::optional<QDateTime> before = todo.dueAt()) {
            // A copy with the new deadline, so that dueAt() works out both moments by the same
            // rule. If they are equal, no reminder times are sent.
            Todo moved = todo;
            moved.dueDate = change.dueDate;
            moved.dueTime = change.dueTime;
            const std::optional<QDateTime> after = moved.dueAt();
            if (after && *after != *before) {
                change.reminderTimes =
                    shiftedReminderTimes(todo.reminders, *before, *after, m_now ? m_now() : QDateTime::currentDateTime());
            }
        }
    }
    co_await m_todoService.updateTodo(todo.id, change);
    // Without the reload the lists here keep the old deadline until a later load, because the
    // service's answer is not put into them.
    if (reload)
        co_await load();
}

QCoro::Task<Todo> TodoProvider::addTodo(NewTodo todo)
{
    refuseWhileOffline();
    Todo created = co_await m_todoService.createTodo(std::move(todo));
    // Kept before the load, which may fetch a selected group that the new task isn't in. A request
    // that fails in the load ends up in m_error, so the caller still gets the created task.
    keepTask(created);
    co_await load();
    co_return created;
}

QCoro::Task<Todo> TodoProvider::editTodo(std::int64_t id, TodoChanges changes)
{
    refuseWhileOffline();
    // Completion is not changed through an edit; toggle() is the way to do that.
    changes.completed.reset();
    Todo updated = co_await m_todoService.updateTodo(id, std::move(changes));
    // Kept before the load, so that a task moved out of the selected group is not lost.
    keepTask(updated);
    co_await load();
    co_return updated;
}

QCoro::Task<> TodoProvider::attach(std::int64_t todoId, QString filename, QByteArray bytes,
                                   ApiClient::UploadProgress progress)
{
    refuseWhileOffline();
    co_await m_todoService.attach(todoId, std::move(bytes), std::move(filename), std::move(progress));
    co_await load();
}

QCoro::Task<> TodoProvider::removeAttachment(std::int64_t id)
{
    refuseWhileOffline();
    co_await m_todoService.removeAttachment(id);
    co_await load();
}

// Changes nothing at the service, so it is not refused up front while offline; a failure goes to
// the caller.
QCoro::Task<QByteArray> TodoProvider::downloadAttachment(Attachment attachment)
{
    co_return co_await m_todoService.downloadAttachment(std::move(attachment));
}

QCoro::Task<Category> TodoProvider::addCategory(QString name, QString color, std::optional<std::int64_t> parent)
{
    refuseWhileOffline();
    Category created = co_await m_todoService.createCategory(std::move(color), std::move(name), parent);
    co_await load();
    co_return created;
}

QCoro::Task<> TodoProvider::acceptInvitation(Invitation invitation)
{
    refuseWhileOffline();
    removeInvitations(m_invitations, invitation.id);
    forgetTags();
    Q_EMIT changed();
    // If this throws, the load below is not reached, and the invitation stays off the screen until
    // a later load reads the list whole.
    co_await m_shareService.acceptInvitation(invitation.id);
    co_await load();
}

// Ends without a load, unlike accepting: the only list it affects has already been changed here.
QCoro::Task<> TodoProvider::declineInvitation(Invitation invitation)
{
    refuseWhileOffline();
    removeInvitations(m_invitations, invitation.id);
    forgetTags();
    Q_EMIT changed();
    co_await m_shareService.declineInvitation(invitation.id);
}

} // namespace orvel
