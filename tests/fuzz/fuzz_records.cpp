// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Arbitrary bytes through the JSON parser and every record reader: a record either reads
// or raises RecordError, and its derived values never fail. Bytes that are not JSON go to
// the date-time reader directly.
#include "models/attachment.h"
#include "models/calendar_event.h"
#include "models/category.h"
#include "models/invitation.h"
#include "models/iso_time.h"
#include "models/public_link.h"
#include "models/record_error.h"
#include "models/reminder.h"
#include "models/share.h"
#include "models/todo.h"
#include "models/user.h"

#include <boost/json/parse.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace orvel;

namespace {

// Parses the input as JSON and offers the value to every record type's fromJson, whatever shape it
// has. Each record that reads is passed to its use overload, which calls the derived getters and
// aborts on a broken rule; a RecordError is an accepted outcome. The entry point then reshapes the
// same value, as list items, as a task's nested lists and as an object with required fields filled
// in, so that more inputs get past the first checks.
void require(bool holds)
{
    if (!holds)
        std::abort();
}

void checkMoment(const QDateTime& moment)
{
    require(moment.isValid());
}

void use(const Todo& todo)
{
    if (const auto dueAt = todo.dueAt())
        checkMoment(*dueAt);
    static_cast<void>(todo.dueTimeParts());
    static_cast<void>(todo.dueTimeLabel());
    // The top byte must be set whatever colour the record carried: 0xFF336699 passes, 0x00336699
    // does not.
    require((todo.categoryColorValue() >> 24) == 0xFF);
    static_cast<void>(todo.canEdit());
    require(todo.copyWith(!todo.completed).completed != todo.completed);
    for (const Reminder& reminder : todo.reminders) {
        checkMoment(reminder.remindAt);
        require(reminder.remindAt.timeSpec() == Qt::LocalTime);
    }
    // Labels depend on both position and total, so every index is tried against the real count.
    for (qsizetype i = 0; i < todo.reminders.size(); ++i)
        require(!Reminder::labelFor(static_cast<int>(i), static_cast<int>(todo.reminders.size())).isEmpty());
}

void use(const Category& category)
{
    require((category.colorValue() >> 24) == 0xFF);
    static_cast<void>(category.pathLabel());
}

void use(const User& user)
{
    require(user.weekStartsOn >= 1 && user.weekStartsOn <= 7);
    // A user with an empty display name must therefore have empty initials.
    require(user.initials().size() <= user.displayName().size());
}

void use(const CalendarEvent& event)
{
    checkMoment(event.startsAt);
    checkMoment(event.endsAt);
    require(!event.summary.trimmed().isEmpty());
    require((event.colour() >> 24) == 0xFF);
}

void use(const Share& share)
{
    if (share.lastSeenAt)
        checkMoment(*share.lastSeenAt);
}

void use(const PublicLink& link)
{
    if (link.lastViewedAt)
        checkMoment(*link.lastViewedAt);
}

void use(const Invitation& invitation)
{
    static_cast<void>(invitation.accessLabel());
}

void use(const Reminder& reminder)
{
    checkMoment(reminder.remindAt);
}

// Checks nothing, but read<Attachment> needs an overload to call.
void use(const Attachment&) { }

// Only RecordError is caught, so an exception of another type escapes and ends the run as a crash.
// The use overloads must stay above this template: they lie outside the records' namespace, so
// lookup at the point of instantiation would not find later ones.
template <typename Record>
void read(const boost::json::value& value)
{
    try {
        use(Record::fromJson(value));
    } catch (const RecordError& error) {
        require(error.what()[0] != '\0');
    }
}

void readEvery(const boost::json::value& value)
{
    read<Todo>(value);
    read<Reminder>(value);
    read<Attachment>(value);
    read<Category>(value);
    read<User>(value);
    read<CalendarEvent>(value);
    read<Share>(value);
    read<PublicLink>(value);
    read<Invitation>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    boost::json::error_code error;
    // With an error code, malformed input is reported here instead of thrown.
    const boost::json::value value = boost::json::parse(text, error);
    if (error) {
        if (const auto moment = parseIsoDateTime(text))
            checkMoment(*moment);
        if (const auto moment = parseIsoDateTime(QStringView(QString::fromUtf8(text.data(), static_cast<qsizetype>(size)))))
            checkMoment(*moment);
        return 0;
    }

    readEvery(value);
    // The same value as a list answer, and as the lists inside a task.
    if (const boost::json::array* items = value.if_array()) {
        // Goes one level down: for [[1]] the inner array is read as a record, but the 1 inside it
        // is not.
        for (const boost::json::value& item : *items)
            readEvery(item);
    }
    // The value is wrapped whatever its kind, so the list fields also meet numbers, strings and
    // objects.
    const boost::json::value task = {{"id", 1}, {"title", "t"}, {"reminders", value}, {"attachments", value}};
    read<Todo>(task);
    if (const boost::json::object* fields = value.if_object()) {
        boost::json::object withDefaults = *fields;
        // emplace leaves an existing key alone, so fuzzed fields win: {"id": "x"} keeps "x" and
        // gains only the title, name and email.
        withDefaults.emplace("id", 1);
        withDefaults.emplace("title", "t");
        withDefaults.emplace("name", "n");
        withDefaults.emplace("email", "e");
        read<Todo>(withDefaults);
        read<Category>(withDefaults);
        read<Share>(withDefaults);
    }
    return 0;
}
