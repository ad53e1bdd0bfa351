// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/task_cache.h"

#include <boost/json.hpp>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr std::string_view kFormat = "orvel-task-cache";
constexpr std::int64_t kVersion = 1;
// Far beyond any real account; a bigger file is not ours to read whole into memory.
constexpr qint64 kLargestFile = 256LL * 1024 * 1024;

// The returned view points into holder, so holder must live, unchanged, for as long as the view is
// used. A view of a local std::string would dangle on return.
boost::json::string_view utf8(const QString& text, std::string& holder)
{
    holder = text.toStdString();
    return holder;
}

void put(boost::json::object& object, std::string_view key, const QString& text)
{
    std::string holder;
    // The JSON object copies the characters in this assignment, before holder goes out of scope.
    object[key] = utf8(text, holder);
}

void put(boost::json::object& object, std::string_view key, const std::optional<QString>& text)
{
    // An absent value leaves its key out instead of writing an empty string, so that absent and
    // empty stay distinct in the file.
    if (text)
        put(object, key, *text);
}

void put(boost::json::object& object, std::string_view key, const QDateTime& moment)
{
    // With its offset, so that it reads back as the same instant whatever the zone then.
    put(object, key, moment.toString(Qt::ISODateWithMs));
}

boost::json::value userJson(const User& user)
{
    boost::json::object object;
    // The id is written as 0 whatever the user; accounts are told apart by username and email, see
    // sameAccount().
    object["id"] = 0;
    put(object, "email", user.email);
    put(object, "username", user.username);
    put(object, "name", user.name);
    // Written one lower than the field: a weekStartsOn of 1 becomes 0 and 7 becomes 6.
    object["week_starts_on"] = user.weekStartsOn - 1;
    object["show_weekend"] = user.showWeekend;
    return object;
}

boost::json::value todoJson(const Todo& todo)
{
    boost::json::object object;
    object["id"] = todo.id;
    put(object, "title", todo.title);
    put(object, "notes", todo.notes);
    if (todo.category)
        object["category"] = *todo.category;
    put(object, "category_name", todo.categoryName);
    put(object, "category_color", todo.categoryColor);
    object["priority"] = todo.priority;
    put(object, "priority_label", todo.priorityLabel);
    if (todo.dueDate)
        put(object, "due_date", todo.dueDate->toString(Qt::ISODate));
    put(object, "due_time", todo.dueTime);
    object["completed"] = todo.completed;
    object["auto_complete"] = todo.autoComplete;
    if (todo.estimatedMinutes)
        object["estimated_minutes"] = *todo.estimatedMinutes;
    put(object, "access", todo.access);
    object["is_shared"] = todo.isShared;
    put(object, "owner_name", todo.ownerName);
    boost::json::array reminders;
    for (const Reminder& reminder : todo.reminders) {
        boost::json::object item;
        item["id"] = reminder.id;
        put(item, "remind_at", reminder.remindAt);
        reminders.push_back(std::move(item));
    }
    // Written even when empty, as [], unlike the optional fields above, whose keys are left out.
    object["reminders"] = std::move(reminders);
    boost::json::array attachments;
    for (const Attachment& attachment : todo.attachments) {
        boost::json::object item;
        item["id"] = attachment.id;
        put(item, "name", attachment.name);
        put(item, "size_label", attachment.sizeLabel);
        put(item, "content_type", attachment.contentType);
        put(item, "url", attachment.url);
        attachments.push_back(std::move(item));
    }
    object["attachments"] = std::move(attachments);
    return object;
}

boost::json::value categoryJson(const Category& category)
{
    boost::json::object object;
    object["id"] = category.id;
    put(object, "name", category.name);
    put(object, "color", category.color);
    object["todo_count"] = category.todoCount;
    if (category.parent)
        object["parent"] = *category.parent;
    put(object, "parent_name", category.parentName);
    put(object, "access", category.access);
    object["is_shared"] = category.isShared;
    object["share_count"] = category.shareCount;
    put(object, "owner_name", category.ownerName);
    return object;
}

boost::json::value eventJson(const CalendarEvent& event)
{
    boost::json::object object;
    object["id"] = 0;
    put(object, "summary", event.summary);
    put(object, "starts_at", event.startsAt);
    put(object, "ends_at", event.endsAt);
    put(object, "colour", event.colourHex);
    return object;
}

template <typename Record>
QList<Record> readList(const boost::json::object& root, std::string_view key)
{
    QList<Record> records;
    const boost::json::value* items = root.if_contains(key);
    // encodeCachedTasks() writes an empty list as [], so a missing key means a damaged file, not
    // an account without records. The exception makes decodeCachedTasks() give up the whole copy.
    if (!items || !items->is_array())
        throw std::runtime_error("the cache has no list " + std::string(key));
    records.reserve(qsizetype(items->get_array().size()));
    // An exception from one record passes straight through, so a partly filled list is never
    // returned.
    for (const boost::json::value& item : items->get_array())
        records.append(Record::fromJson(item));
    return records;
}

} // namespace

QByteArray encodeCachedTasks(const CachedTasks& tasks)
{
    boost::json::object root;
    root["format"] = kFormat;
    root["version"] = kVersion;
    std::string holder;
    // Converted to UTC first, so that the text names the same instant whatever zone the machine is
    // in when it is read.
    root["saved_at"] = utf8(tasks.savedAt.toUTC().toString(Qt::ISODateWithMs), holder);
    root["user"] = userJson(tasks.user);
    boost::json::array todos;
    todos.reserve(std::size_t(tasks.todos.size()));
    for (const Todo& todo : tasks.todos)
        todos.push_back(todoJson(todo));
    root["todos"] = std::move(todos);
    boost::json::array categories;
    for (const Category& category : tasks.categories)
        categories.push_back(categoryJson(category));
    root["categories"] = std::move(categories);
    boost::json::array events;
    for (const CalendarEvent& event : tasks.events)
        events.push_back(eventJson(event));
    root["events"] = std::move(events);
    const std::string text = boost::json::serialize(root);
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::optional<CachedTasks> decodeCachedTasks(const QByteArray& bytes)
{
    try {
        boost::json::error_code error;
        // This overload reports bad text through error instead of throwing. Empty bytes are an
        // incomplete text to the parser, so they end as nothing too.
        const boost::json::value json =
            boost::json::parse(boost::json::string_view(bytes.constData(), std::size_t(bytes.size())), error);
        if (error || !json.is_object())
            return std::nullopt;
        const boost::json::object& root = json.get_object();
        const boost::json::value* format = root.if_contains("format");
        const boost::json::value* version = root.if_contains("version");
        // Checked before any record is read, so that another layout never reaches the record
        // readers. The parser gives 1 as an int64, while "1" or 1.0 has another kind and is
        // refused.
        if (!format || !format->is_string() || format->get_string() != kFormat || !version || !version->is_int64()
            || version->get_int64() != kVersion)
            return std::nullopt;
        const boost::json::value* savedAt = root.if_contains("saved_at");
        const boost::json::value* user = root.if_contains("user");
        if (!savedAt || !savedAt->is_string() || !user)
            return std::nullopt;
        CachedTasks tasks;
        const boost::json::string& stamp = savedAt->get_string();
        tasks.savedAt = QDateTime::fromString(QString::fromUtf8(stamp.data(), qsizetype(stamp.size())),
                                              Qt::ISODateWithMs);
        if (!tasks.savedAt.isValid())
            return std::nullopt;
        tasks.user = User::fromJson(*user);
        tasks.todos = readList<Todo>(root, "todos");
        tasks.categories = readList<Category>(root, "categories");
        tasks.events = readList<CalendarEvent>(root, "events");
        return tasks;
    } catch (const std::exception&) {
        // Exceptions from readList() and the record readers end here, and the half-filled tasks
        // goes with them.
        return std::nullopt;
    }
}

bool sameAccount(const User& a, const User& b)
{
    // Both must match: a user whose email changed counts as another account, and setAccount() then
    // drops the stored copy.
    return a.username == b.username && a.email == b.email;
}

TaskCache::TaskCache(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_delay(new QTimer(this))
{
    // Single-shot, so that the timer is quiet after a write until the next save() starts it again.
    m_delay->setSingleShot(true);
    m_delay->setInterval(saveDelayMs);
    connect(m_delay, &QTimer::timeout, this, &TaskCache::startWrite);
    // One writer, so that saves land in the order they were made.
    m_writer.setMaxThreadCount(1);
}

TaskCache::~TaskCache()
{
    // A write job uses this object's lock and generation counter, so it has to finish before the
    // members are destroyed.
    flush();
}

QString TaskCache::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/orvel/offline/tasks.json");
}

const std::optional<CachedTasks>& TaskCache::stored()
{
    if (m_read)
        return m_stored;
    // Set before the attempt, so that a missing or refused file is not tried again on later calls.
    // save() and clear() set it too; otherwise a later read of the file could overwrite what they
    // put into m_stored.
    m_read = true;
    const QByteArray native = QFile::encodeName(m_path);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. The checks
    // below use this descriptor and not the path, so they describe the very file that is then
    // read.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return m_stored;
    struct stat info {};
    // Only a plain file of our own, which nobody else could have written into.
    const bool trusted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && info.st_size <= kLargestFile;
    QFile file;
    // With AutoCloseHandle the QFile closes the descriptor once open() has succeeded; in the
    // branch below that has not happened, so it is closed by hand.
    if (!trusted || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return m_stored;
    }
    m_stored = decodeCachedTasks(file.readAll());
    if (!m_stored)
        qDebug().noquote() << QStringLiteral("Offline copy ignored: ") + m_path + QStringLiteral(" does not read");
    return m_stored;
}

std::optional<CachedTasks> TaskCache::storedForAccount()
{
    const std::optional<CachedTasks>& copy = stored();
    // Without an account there is no match, so nothing is shown before setAccount() has been given
    // a user.
    if (!copy || !m_account || !sameAccount(copy->user, *m_account))
        return std::nullopt;
    return copy;
}

void TaskCache::setAccount(std::optional<User> user)
{
    // The same account may come with other settings, such as a new name. Only the user is
    // replaced; a waiting save and the stored copy stay.
    if (user && m_account && sameAccount(*user, *m_account)) {
        m_account = std::move(user);
        return;
    }
    m_account = std::move(user);
    // The waiting lists belong to the previous account and must not be written after the switch.
    m_pending.reset();
    m_delay->stop();
    // Another account's copy must never show; it goes at once, not at the next save.
    const std::optional<CachedTasks>& copy = stored();
    // With no user at all, any copy that was read goes as well. A file that did not decode yields
    // no copy, so it stays until a save replaces it.
    if (copy && (!m_account || !sameAccount(copy->user, *m_account)))
        clear();
}

void TaskCache::save(QList<Todo> todos, QList<Category> categories, QList<CalendarEvent> events, QDateTime savedAt)
{
    if (!m_account)
        return;
    // The same lists as the copy on record go unwritten: a poll that brings nothing new leaves
    // the file alone (its saving time then stays that of the last change).
    if (m_read && m_stored && m_stored->user == *m_account && m_stored->todos == todos
        && m_stored->categories == categories && m_stored->events == events)
        return;
    // The values follow the member order of CachedTasks, in which savedAt comes second, not last
    // as in the parameters.
    CachedTasks tasks{*m_account, std::move(savedAt), std::move(todos), std::move(categories), std::move(events)};
    m_read = true;
    // Copied before the move on the next line, which would leave tasks without its lists.
    m_stored = tasks;
    m_pending = std::move(tasks);
    writeLater();
}

void TaskCache::writeLater()
{
    // A running timer is not restarted, so a steady flow of saves cannot put the write off for
    // good. Saves at 0, 100 and 300 ms give one write at about 400 ms, with the lists of the last.
    if (!m_delay->isActive())
        m_delay->start();
}

void TaskCache::startWrite()
{
    // flush() can come here while the timer still runs; stopping it avoids a needless second call.
    m_delay->stop();
    if (!m_pending)
        return;
    CachedTasks tasks = *std::move(m_pending);
    // Moving out of an optional leaves it engaged, so without the reset the next call would write
    // the emptied value.
    m_pending.reset();
    // Taken here, on the caller's side, and not in the job: a clear() that comes while the job is
    // queued must make the two numbers differ.
    const quint64 generation = m_generation.load();
    const QString path = m_path;
    m_writer.start([this, tasks = std::move(tasks), generation, path] {
        // Lists are shared with the UI thread's copies and only read here.
        const QByteArray bytes = encodeCachedTasks(tasks);
        // The generation is compared with the lock held. If the job captured 4 and clear() has
        // made it 5, nothing is written; if the job got the lock first, clear() waits and then
        // removes the finished file.
        QMutexLocker lock(&m_fileLock);
        if (m_generation.load() != generation)
            return;
        try {
            // An exception must not leave the job, since the thread pool has no handler for it.
            writeFile(path, bytes);
        } catch (const std::exception& error) {
            qDebug().noquote() << QStringLiteral("Offline copy not saved: ") + QString::fromUtf8(error.what());
        }
    });
}

void TaskCache::flush()
{
    // Queued before the wait; the other way round the last save would still be on its way when
    // flush() returns.
    startWrite();
    m_writer.waitForDone();
}

void TaskCache::clear()
{
    m_pending.reset();
    m_delay->stop();
    // Counts as read, so that stored() answers with nothing instead of opening the file again.
    m_read = true;
    m_stored.reset();
    // Raised before the lock is taken, so that a job still waiting for the lock finds its number
    // outdated when it gets in.
    ++m_generation;
    QMutexLocker lock(&m_fileLock);
    QFile::remove(m_path);
    // An interrupted write can leave this file behind, with the same task data in it.
    QFile::remove(m_path + QStringLiteral(".new"));
}

void TaskCache::writeFile(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    const auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Only a newly created folder has its parent restricted too: for defaultPath() that is "orvel"
    // above "orvel/offline". The folder itself is set again on every write.
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create " + folder.toStdString());
        // The data folder above ours holds task texts too.
        const QString parent = QFileInfo(folder).absolutePath();
        QFile::setPermissions(parent, ownerOnlyFolder);
    }
    QFile::setPermissions(folder, ownerOnlyFolder);

    // Next to the target, so that the rename below stays within one file system, where it replaces
    // the old file in one step.
    const QString temporary = path + QStringLiteral(".new");
    const QByteArray native = QFile::encodeName(temporary);
    ::unlink(native.constData());
    // O_EXCL refuses a name that exists, which is why a leftover is unlinked first; otherwise one
    // interrupted write would make the later ones fail.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error(temporary.toStdString() + ": " + std::strerror(errno));
    // The umask may only have taken rights away; this makes sure of the rest.
    bool written = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    while (written && done < bytes.size()) {
        // One call may take only part of the data. If 4096 of 10000 bytes go through, done becomes
        // 4096 and the next call offers the remaining 5904.
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too, since repeating it could loop without end.
        written = n > 0;
        if (written)
            done += n;
    }
    // Flushed before the rename, so that the final name does not come to point at content still on
    // its way to the disk. The call stands first so that it runs even after a failed write.
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    // Until the rename succeeds the previous file is untouched, so a failure costs only the new
    // copy.
    if (!written || ::rename(native.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(native.constData());
        throw std::runtime_error(path.toStdString() + ": " + std::strerror(errno));
    }
}

} // namespace orvel
