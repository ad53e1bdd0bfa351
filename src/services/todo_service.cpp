// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/todo_service.h"

#include "models/json_read.h"
#include "services/api_client.h"
#include "services/wire.h"

#include <QUrl>

namespace orvel {

namespace {

// Builds the requests for tasks, groups, calendar events and attachments and decodes the answers
// into model objects. Reads come in two forms: a plain fetch, and an "if changed" variant that
// sends a tag and returns either a new list or none, together with the tag from the answer. Writes
// assemble a JSON object, with _date and _times fixing the text form of dates and reminders.
// Creating a task sends all its fields, while updating sends only those that changed. Nothing is
// cached or caught here, so callers keep the lists and tags and handle errors.
QString id(std::int64_t value)
{
    return QString::number(value);
}

} // namespace

TodoService::TodoService(ApiClient& api)
    : m_api(api)
{
}

// Zero-pads to the ISO form, so 5 March 2026 becomes "2026-03-05" whatever the locale. The date
// must be valid: an invalid QDate reports 0 for each part and would come out as "0000-00-00".
QString TodoService::_date(QDate date)
{
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

boost::json::array TodoService::_times(const QList<QDateTime>& times)
{
    // QDateTime holds milliseconds only, so the six-digit form for microseconds that the
    // service also reads never arises here.
    boost::json::array out;
    out.reserve(static_cast<std::size_t>(times.size()));
    // The conversion to UTC has to come before formatting, because the Z is a quoted literal and
    // not derived from the time. 14:30 at UTC+2 on 5 March 2026 is sent as
    // "2026-03-05T12:30:00.000Z".
    for (const QDateTime& time : times)
        out.emplace_back(wire::text(time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"))));
    return out;
}

QCoro::Task<QList<Todo>> TodoService::fetchTodos(std::optional<std::int64_t> categoryId)
{
    QString path = QStringLiteral("/todos/");
    // Without a group the path carries no filter; with group 3 it ends in "?category=3".
    if (categoryId)
        path += QStringLiteral("?category=") + id(*categoryId);
    co_return wire::readList<Todo>(co_await m_api.get(path), "tasks");
}

QCoro::Task<QList<Category>> TodoService::fetchCategories()
{
    co_return wire::readList<Category>(co_await m_api.get(QStringLiteral("/categories/")), "groups");
}

QCoro::Task<QList<CalendarEvent>> TodoService::fetchEvents(QDate from, QDate to)
{
    const boost::json::value answer = co_await m_api.get(QStringLiteral("/calendar-events/?from=") + _date(from)
                                                         + QStringLiteral("&to=") + _date(to));
    // The events are read from the "events" member of the answer object, which is why this goes
    // through RecordReader instead of wire::readList.
    co_return RecordReader(answer, "calendar answer").records<CalendarEvent>("events", "events");
}

QCoro::Task<wire::Revised<Todo>> TodoService::fetchTodosIfChanged(std::optional<std::int64_t> categoryId,
                                                                   QByteArray tag)
{
    // The path is built as in fetchTodos, so both ask for the same list. The tag should come from
    // an earlier answer for the same categoryId, since it describes that list and not another
    // group's.
    QString path = QStringLiteral("/todos/");
    if (categoryId)
        path += QStringLiteral("?category=") + id(*categoryId);
    ApiClient::Revision answer = co_await m_api.getRevision(path, std::move(tag));
    // Without a body the caller keeps the tasks it has. An empty list would instead mean that no
    // tasks are left, so the two must not be merged.
    if (!answer.body)
        co_return wire::Revised<Todo>{std::nullopt, std::move(answer.tag)};
    co_return wire::Revised<Todo>{wire::readList<Todo>(*answer.body, "tasks"), std::move(answer.tag)};
}

QCoro::Task<wire::Revised<Category>> TodoService::fetchCategoriesIfChanged(QByteArray tag)
{
    ApiClient::Revision answer = co_await m_api.getRevision(QStringLiteral("/categories/"), std::move(tag));
    if (!answer.body)
        co_return wire::Revised<Category>{std::nullopt, std::move(answer.tag)};
    co_return wire::Revised<Category>{wire::readList<Category>(*answer.body, "groups"), std::move(answer.tag)};
}

QCoro::Task<wire::Revised<CalendarEvent>> TodoService::fetchEventsIfChanged(QDate from, QDate to, QByteArray tag)
{
    // The range is part of the path, so a tag belongs to one pair of dates; moving to another
    // range calls for the tag of that range.
    ApiClient::Revision answer = co_await m_api.getRevision(
        QStringLiteral("/calendar-events/?from=") + _date(from) + QStringLiteral("&to=") + _date(to), std::move(tag));
    if (!answer.body)
        co_return wire::Revised<CalendarEvent>{std::nullopt, std::move(answer.tag)};
    co_return wire::Revised<CalendarEvent>{RecordReader(*answer.body, "calendar answer").list<CalendarEvent>("events"),
                                           std::move(answer.tag)};
}

QCoro::Task<Category> TodoService::createCategory(QString color, QString name, std::optional<std::int64_t> parent)
{
    boost::json::object body;
    body["name"] = wire::text(name);
    body["color"] = wire::text(color);
    // Both branches are spelled out as boost::json::value because an integer and nullptr share no
    // common type for the conditional operator. A group without a parent is sent with an explicit
    // null.
    body["parent"] = parent ? boost::json::value(*parent) : boost::json::value(nullptr);
    co_return Category::fromJson(co_await m_api.post(QStringLiteral("/categories/"), std::move(body)));
}

QCoro::Task<Todo> TodoService::createTodo(NewTodo todo)
{
    // All nine members are always present, and unset optionals are sent as null. updateTodo
    // differs: there a missing member and a null mean different things.
    boost::json::object body;
    body["title"] = wire::text(todo.title);
    body["notes"] = wire::text(todo.notes);
    body["category"] = todo.categoryId ? boost::json::value(*todo.categoryId) : boost::json::value(nullptr);
    body["priority"] = todo.priority;
    body["due_date"] = todo.dueDate ? boost::json::value(wire::text(_date(*todo.dueDate))) : boost::json::value(nullptr);
    // The time is passed on as the text it was given, whereas the date above is formatted by
    // _date.
    body["due_time"] = todo.dueTime ? boost::json::value(wire::text(*todo.dueTime)) : boost::json::value(nullptr);
    body["estimated_minutes"] =
        todo.estimatedMinutes ? boost::json::value(*todo.estimatedMinutes) : boost::json::value(nullptr);
    body["auto_complete"] = todo.autoComplete;
    body["reminder_times"] = _times(todo.reminderTimes);
    co_return Todo::fromJson(co_await m_api.post(QStringLiteral("/todos/"), std::move(body)));
}

QCoro::Task<Todo> TodoService::updateTodo(std::int64_t todoId, TodoChanges changes)
{
    // Each member has three possible states: left out when nothing is to change, null when the
    // field is to be cleared, and a value when it is to be set. Marking a task as done and nothing
    // else sends {"completed":true}.
    boost::json::object body;
    if (changes.title)
        body["title"] = wire::text(*changes.title);
    if (changes.notes)
        body["notes"] = wire::text(*changes.notes);
    // An empty categoryId already means "no change", so clearing needs its own flag. The flag wins
    // when both are given, and the same holds for the due date, due time and estimate below.
    if (changes.clearCategory)
        body["category"] = nullptr;
    else if (changes.categoryId)
        body["category"] = *changes.categoryId;
    if (changes.priority)
        body["priority"] = *changes.priority;
    if (changes.clearDueDate)
        body["due_date"] = nullptr;
    else if (changes.dueDate)
        body["due_date"] = wire::text(_date(*changes.dueDate));
    if (changes.clearDueTime)
        body["due_time"] = nullptr;
    else if (changes.dueTime)
        body["due_time"] = wire::text(*changes.dueTime);
    if (changes.clearEstimate)
        body["estimated_minutes"] = nullptr;
    else if (changes.estimatedMinutes)
        body["estimated_minutes"] = *changes.estimatedMinutes;
    if (changes.autoComplete)
        body["auto_complete"] = *changes.autoComplete;
    if (changes.completed)
        body["completed"] = *changes.completed;
    // Tests whether a list was given, not whether it has entries: an empty list is sent as [] and
    // replaces the reminders, while an absent one leaves them out of the request.
    if (changes.reminderTimes)
        body["reminder_times"] = _times(*changes.reminderTimes);
    // With no changes set, the request is still sent, with an empty object as its body.
    co_return Todo::fromJson(co_await m_api.patch(QStringLiteral("/todos/") + id(todoId) + QStringLiteral("/"),
                                                  std::move(body)));
}

QCoro::Task<> TodoService::deleteTodo(std::int64_t todoId)
{
    co_await m_api.del(QStringLiteral("/todos/") + id(todoId) + QStringLiteral("/"));
}

QCoro::Task<Attachment> TodoService::attach(std::int64_t todoId, QByteArray bytes, QString filename,
                                           ApiClient::UploadProgress progress)
{
    // The bytes, filename and progress callback are moved on to the upload, so a large file is not
    // copied again here.
    co_return Attachment::fromJson(co_await m_api.upload(QStringLiteral("/todos/") + id(todoId)
                                                             + QStringLiteral("/attachments/"),
                                                         std::move(bytes), std::move(filename), true,
                                                         std::move(progress)));
}

QCoro::Task<> TodoService::removeAttachment(std::int64_t attachmentId)
{
    // An attachment is addressed by its own id, not beneath its task as in attach, so the task id
    // is not needed.
    co_await m_api.del(QStringLiteral("/attachments/") + id(attachmentId) + QStringLiteral("/"));
}

QCoro::Task<QByteArray> TodoService::downloadAttachment(Attachment attachment)
{
    // The address comes from the attachment record itself, so this passes a whole QUrl where the
    // other calls pass a path.
    co_return co_await m_api.fetchBytes(QUrl(attachment.url));
}

} // namespace orvel
