// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/attachment.h"
#include "models/calendar_event.h"
#include "models/category.h"
#include "models/invitation.h"
#include "models/todo.h"
#include "models/user.h"
#include "services/api_client.h"
#include "services/share_service.h"
#include "services/todo_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvel {

class ApiClient;
class NotificationService;
class SettingsService;
class TaskCache;
class WidgetService;

// Why a change is refused while the service cannot be reached.
inline const QString offlineChangesText =
    QStringLiteral("You're offline. Changes are off until orvel reaches the server again.");

// Which tasks the list shows. The order binds: screens list the filters in this order.
enum class TodoFilter { all, today, active, completed };

// The signed-in user's tasks, groups, pending invitations and calendar events as the service
// last sent them, with the list filter, the selected group and the folded groups. Every
// change of its fields ends with changed().
//
// Ticking a task and deleting one change the list at once and are sent afterwards; every
// other change is sent first and followed by a full load(), and the operation finishes when
// that load has. After every successful load, tick and deletion the current task list goes
// to the reminder scheduler and the widget feed without waiting for them.
//
// Failures: load(), loadEvents() and toggle() never throw (load() sets error()); the other
// operations throw the service's failure (ApiException with a message for the user, or
// NetworkError) and then run no load.
class TodoProvider : public QObject {
    Q_OBJECT
public:
    using Today = std::function<QDate()>;
    using Now = std::function<QDateTime()>;

    // today gives the current local date for the "today" filter; the system date when empty.
    TodoProvider(ApiClient& api, NotificationService& notifications, WidgetService& widget,
                 SettingsService& settings, Today today = {}, QObject* parent = nullptr);
    // The current moment, for reminders that a move would put in the past; the system clock
    // when empty.
    void setClock(Now now) { m_now = std::move(now); }
    // Over the shared notification, widget and settings services.
    explicit TodoProvider(ApiClient& api, QObject* parent = nullptr);

    [[nodiscard]] const QList<Todo>& todos() const { return m_todos; }
    [[nodiscard]] const QList<Category>& categories() const { return m_categories; }
    [[nodiscard]] const QList<Invitation>& invitations() const { return m_invitations; }
    [[nodiscard]] const QList<CalendarEvent>& events() const { return m_events; }
    [[nodiscard]] bool loading() const { return m_loading; }
    // The message of the last failed load; cleared when a load starts.
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] TodoFilter filter() const { return m_filter; }
    // The selected group; nothing means all groups.
    [[nodiscard]] std::optional<std::int64_t> categoryFilter() const { return m_categoryFilter; }
    // Groups folded in the group tree.
    [[nodiscard]] const QList<std::int64_t>& collapsedGroups() const { return m_collapsedGroups; }

    // todos() through filter(), order kept. "today" keeps the open tasks due on today's date.
    [[nodiscard]] QList<Todo> visibleTodos() const;
    [[nodiscard]] int openCount() const;
    [[nodiscard]] int doneCount() const;
    // The selected group, when it is among categories().
    [[nodiscard]] std::optional<Category> activeCategory() const;

    // Working without the service. With a cache set, the copy there holds the last known state
    // of every task of the signed-in account: a load of all groups replaces it, a group's load
    // is merged into it, and every change the store makes lands in it. While offline() every
    // change is refused with offlineChangesText (toggle() quietly does nothing) until a load
    // succeeds.
    void setCache(TaskCache* cache);
    // Fills the lists from the cache's copy of the signed-in account, when no load has filled
    // them yet; true when it did.
    bool showCached();
    // The lists are the cache's copy and no load has succeeded since.
    [[nodiscard]] bool showingCached() const { return m_fromCache; }
    // The service could not be reached: by the first load while the cache's copy shows or
    // before anything has loaded, by two loads in a row otherwise, or by a tick or delete that
    // could not go out. A refusal by the service is an answer, not offline.
    [[nodiscard]] bool offline() const;
    // Why every change is refused now: the session has expired, or the store is offline.
    [[nodiscard]] std::optional<QString> changesRefused() const;
    // When the lists shown were loaded from the service.
    [[nodiscard]] std::optional<QDateTime> lastUpdated() const { return m_updatedAt; }

    // Reloads tasks (of the selected group), groups and invitations, the three requests at
    // once. A failed invitations request counts as no invitations; a failed task or group
    // request sets error() and keeps the previous lists. Overlapping loads are not merged:
    // the last to finish wins and the first to finish clears loading().
    QCoro::Task<> load();
    // The load of a poll: the same requests, each asking "only if changed" with the tag of the
    // list it holds, but no loading() flag. When the service answers that nothing changed it
    // keeps every list as it is and sends no changed(); nothing is kept or handed off either.
    // Does nothing while a load or another poll is under way.
    QCoro::Task<> poll();
    [[nodiscard]] bool polling() const { return m_polling; }
    // The next load reads every list whole: for another account signing in, whose lists a
    // tag of the last one must never stand for.
    void forgetVersions() { forgetTags(); }
    // Replaces events() with the service's events of the days from..to; none on failure.
    QCoro::Task<> loadEvents(QDate from, QDate to);
    // The days of the events() last loaded from the service, both included; none before.
    [[nodiscard]] std::optional<std::pair<QDate, QDate>> eventDays() const { return m_eventDays; }
    QCoro::Task<> loadCollapsedGroups();
    void setFilter(TodoFilter filter);
    // Selects a group (or none) and loads its tasks.
    QCoro::Task<> setCategoryFilter(std::optional<std::int64_t> id);
    // Folds or unfolds a group and stores the set without waiting.
    void toggleGroupExpanded(std::int64_t id);

    // Ticks a task off or on at once and sends it; a refusal quietly puts the task back, and a
    // failure to reach the service puts it back with changeFailed(). Does nothing for a task
    // the user may not change or one no longer in the list.
    QCoro::Task<> toggle(Todo todo);
    // Removes the task from the list at once, then deletes it at the service. On failure
    // it stays out of the list until the next load; when the service could not be reached,
    // changeFailed() says so and the store is offline at once.
    QCoro::Task<> deleteTodo(std::int64_t id);
    // A held delete: the task leaves every list (and the hand-off to reminders and the widget)
    // at once, but nothing goes to the service until sendHeldDelete(). While held, loads keep
    // the task out; cancelHeldDelete() puts it back where it was, in the copy the last load
    // sent, unless a load has shown it is no longer among the listed tasks. holdDelete() is
    // false for a task not in the list or already held, and while offline().
    bool holdDelete(std::int64_t id);
    [[nodiscard]] bool isHeld(std::int64_t id) const { return m_held.contains(id); }
    bool cancelHeldDelete(std::int64_t id);
    // Sends the held delete and ends the hold. A failure is raised to the caller; the task then
    // stays out until the next load, as after deleteTodo(). A load that was already under way
    // when the service deleted the task still keeps it out.
    QCoro::Task<> sendHeldDelete(std::int64_t id);
    // Moves the task's deadline to due (a local date-time; the time goes out as HH:MM) and,
    // when given, its estimate; then loads, unless reload is false (a caller that moves many
    // tasks loads once after the last). Does nothing for a task the user may not change.
    // A task that had a deadline keeps each reminder as far before the new one as it was
    // before the old one, and loses those that would fall in the past (the request then
    // carries the new reminder times).
    QCoro::Task<> reschedule(Todo todo, QDateTime due, std::optional<int> estimatedMinutes, bool reload = true);
    // Creates a task, then loads; gives the task as created.
    QCoro::Task<Todo> addTodo(NewTodo todo);
    // Changes a task (never its completed flag: that is toggle()), then loads.
    QCoro::Task<Todo> editTodo(std::int64_t id, TodoChanges changes);
    // Uploads a file, then loads. progress hears the upload's bytes sent against its total.
    QCoro::Task<> attach(std::int64_t todoId, QString filename, QByteArray bytes,
                         ApiClient::UploadProgress progress = {});
    QCoro::Task<> removeAttachment(std::int64_t id);
    // The attachment's bytes; nothing is stored.
    QCoro::Task<QByteArray> downloadAttachment(Attachment attachment);
    QCoro::Task<Category> addCategory(QString name, QString color, std::optional<std::int64_t> parent);
    // Both drop the invitation from the list at once; on failure it stays out until the next
    // load. Accepting then loads, so the shared tasks and groups appear.
    QCoro::Task<> acceptInvitation(Invitation invitation);
    QCoro::Task<> declineInvitation(Invitation invitation);

Q_SIGNALS:
    void changed();
    // A tick or a delete could not reach the service; message says so for the user.
    void changeFailed(const QString& message);

private:
    // The entity tag of a list as the service last sent it, and which list that was (the group
    // or the days asked for).
    struct ListTag {
        QString key;
        QByteArray tag;
        [[nodiscard]] QByteArray forKey(const QString& wanted) const { return wanted == key ? tag : QByteArray(); }
    };

    QCoro::Task<> _load(bool quiet);
    // The lists were changed here ahead of the service (or from the kept copy): the next load
    // reads each of them whole, and loads under way keep no tag.
    void forgetTags();
    // Hands the current list to the reminder scheduler and the widget feed, without waiting.
    void _handOff();
    void replaceById(const Todo& todo);
    // Throws the offline refusal while offline().
    void refuseWhileOffline() const;
    void keepInCache();
    // A failure that never reached the service turns the store offline at once.
    void cantReach(const std::exception_ptr& failure);
    // The copy of every task last known, and its upkeep.
    QList<Todo>& keptTodos();
    void keepTask(const Todo& todo);
    void forgetTask(std::int64_t id);
    void keepGroupLoad(std::int64_t group, const QList<Todo>& fresh);
    // Takes held and just-deleted tasks out of a load's answer.
    void keepHeldOut(QList<Todo>& todos, quint64 loadSerial);

    struct HeldDelete {
        Todo todo;
        qsizetype position = 0;
        // False once a load has answered without the task (another group, or gone elsewhere).
        bool listed = true;
        bool sending = false;
    };

    TodoService m_todoService;
    ShareService m_shareService;
    NotificationService& m_notifications;
    WidgetService& m_widget;
    SettingsService& m_settings;
    Today m_today;
    Now m_now;

    QList<Todo> m_todos;
    QList<Category> m_categories;
    QList<Invitation> m_invitations;
    QList<CalendarEvent> m_events;
    std::optional<std::pair<QDate, QDate>> m_eventDays;
    bool m_loading = false;
    std::optional<QString> m_error;
    TodoFilter m_filter = TodoFilter::all;
    std::optional<std::int64_t> m_categoryFilter;
    QList<std::int64_t> m_collapsedGroups;

    ApiClient* m_api;
    TaskCache* m_cache = nullptr;
    bool m_fromCache = false;
    std::optional<QList<Todo>> m_kept;
    std::optional<User> m_keptFor;
    int m_unreachable = 0;
    std::optional<QDateTime> m_updatedAt;
    QHash<std::int64_t, HeldDelete> m_held;
    // Loads are numbered as they start; a task deleted through a hold stays out of the answers
    // of loads numbered up to the one last started when the service confirmed the delete.
    quint64 m_loadSerial = 0;
    QHash<std::int64_t, quint64> m_deletedBefore;

    ListTag m_todosTag;
    ListTag m_categoriesTag;
    ListTag m_invitationsTag;
    ListTag m_eventsTag;
    quint64 m_tagEpoch = 0;
    bool m_polling = false;
};

} // namespace orvel
