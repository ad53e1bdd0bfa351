// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/json_read.h"

#include "models/iso_time.h"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

#include <QDebug>

#include <array>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <string>

namespace orvel {

namespace {

// Turns JSON text into a value tree and reads typed fields out of its objects. A RecordReader
// points into the tree without owning it, so the tree must outlive the reader. Required keys go
// through lookup(), where null counts as a value of the wrong type; optional keys go through
// find(), where null counts as missing. Both move a shared position hint forward, which makes
// reading keys in document order cheap. Problems end in fail(), which throws RecordError;
// noteUnreadableRecord() logs the records that a caller chose to drop.
std::string_view kindName(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::null:
        return "null";
    case boost::json::kind::bool_:
        return "flag";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
        return "number";
    case boost::json::kind::double_:
        return "decimal number";
    case boost::json::kind::string:
        return "text";
    case boost::json::kind::array:
        return "list";
    case boost::json::kind::object:
        return "object";
    }
    return "unknown value";
}

// Short texts repeat across the records of one answer ("owner", "Medium", a group's name
// and colour, "09:00:00"). A small cache per thread hands out shared copies of them, so a
// list of thousands of tasks does not allocate each one anew.
class ShortTextCache {
public:
    QString get(std::string_view bytes)
    {
        // A slot's buffer holds maxBytes, so longer text must leave here; the memcpy below would
        // overrun it.
        if (bytes.size() > maxBytes)
            return convert(bytes);
        // Each text has exactly one possible slot. Two texts that share a slot simply replace each
        // other, which costs a conversion but gives no wrong result.
        Slot& slot = m_slots[hash(bytes) % slotCount];
        // The hash only picks the slot, so the bytes themselves must match. Comparing sizes first
        // keeps memcmp within the bytes that were stored.
        if (slot.size == bytes.size() && std::memcmp(slot.bytes.data(), bytes.data(), bytes.size()) == 0)
            return slot.text;
        // Converted before size and bytes change: if the conversion throws, the slot still
        // describes its old text.
        slot.text = convert(bytes);
        slot.size = bytes.size();
        std::memcpy(slot.bytes.data(), bytes.data(), bytes.size());
        return slot.text;
    }

private:
    static constexpr std::size_t maxBytes = 24;
    static constexpr std::size_t slotCount = 64;

    struct Slot {
        std::array<char, maxBytes> bytes{};
        // 25 is a size no cached text can have, so it marks an unfilled slot. With 0, an empty
        // text would match a slot that was never filled.
        std::size_t size = maxBytes + 1;
        QString text;
    };

    static QString convert(std::string_view bytes)
    {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

    // FNV-1a over the bytes. The cast to unsigned char keeps a negative char from being
    // sign-extended into the upper bits, and the multiplication may wrap.
    static std::size_t hash(std::string_view bytes)
    {
        std::size_t h = 14695981039346656037ULL;
        for (const char c : bytes)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        return h;
    }

    std::array<Slot, slotCount> m_slots;
};

QString toQString(const boost::json::string& text)
{
    // One cache per thread needs no lock; its texts stay alive until the thread ends.
    thread_local ShortTextCache cache;
    return cache.get(std::string_view(text.data(), text.size()));
}

// Enough of an offending text to recognise it, never a whole document.
std::string excerpt(const boost::json::string& text)
{
    constexpr std::size_t limit = 40;
    if (text.size() <= limit)
        return std::string(text.data(), text.size());
    std::size_t cut = limit;
    // Steps back while the first byte left out is a continuation byte. With a three-byte character
    // at bytes 39 to 41, cut goes from 40 to 39 and the whole character is dropped.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U)
        --cut; // never split a UTF-8 sequence
    return std::string(text.data(), cut) + "...";
}

} // namespace

boost::json::value parseAnswer(std::string_view text, boost::system::error_code& error)
{
    // On a syntax error the code is set and the value returned is null, so error has to be checked
    // before the value is used.
    return boost::json::parse(boost::json::string_view(text.data(), text.size()), error,
                              boost::json::make_shared_resource<boost::json::monotonic_resource>());
}

RecordReader::RecordReader(const boost::json::value& json, const char* record)
    : m_object(json.if_object())
    , m_record(record)
{
    // Later methods dereference m_object unchecked and rely on this throw.
    if (m_object == nullptr)
        throw RecordError(std::string(m_record) + ": expected an object, got " + std::string(kindName(json)));
}

// Tries the expected position first, then searches. A hit by either path puts m_next just after
// the key found, so skipping some keys costs one search and then the order fits again. A missing
// key leaves m_next alone.
const boost::json::value* RecordReader::lookup(std::string_view key) const
{
    const boost::json::object& object = *m_object;
    if (m_next < object.size()) {
        const boost::json::key_value_pair& expected = object.begin()[m_next];
        if (expected.key() == key) {
            ++m_next;
            return &expected.value();
        }
    }
    const auto found = object.find(key);
    if (found == object.end())
        return nullptr;
    m_next = static_cast<std::size_t>(found - object.begin()) + 1;
    return &found->value();
}

const boost::json::value* RecordReader::find(std::string_view key) const
{
    const boost::json::value* value = lookup(key);
    if (value == nullptr || value->is_null())
        return nullptr;
    return value;
}

// Builds messages such as: PublicLink: "id" is missing.
void RecordReader::fail(std::string_view key, std::string_view problem) const
{
    std::string text(m_record);
    text += ": \"";
    text += key;
    text += "\" ";
    text += problem;
    throw RecordError(text);
}

void RecordReader::failWrongType(std::string_view key, std::string_view expected,
                                 const boost::json::value& value) const
{
    std::string problem = "must be ";
    problem += expected;
    problem += ", got ";
    problem += kindName(value);
    fail(key, problem);
}

// The index counts from 0. The inner message already names its own record and key, so nested lists
// read from the outside in.
void RecordReader::failItem(std::string_view key, std::size_t index, const char* inner) const
{
    fail(key, "item " + std::to_string(index) + ": " + inner);
}

// Accepts both integer kinds as long as the value fits a signed 64-bit integer. A number written
// as 5.0 is parsed as a double and is refused, although it is whole.
std::int64_t RecordReader::toInt64(std::string_view key, const boost::json::value& value) const
{
    if (const std::int64_t* number = value.if_int64())
        return *number;
    if (const std::uint64_t* number = value.if_uint64()) {
        if (*number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(*number);
        fail(key, "is out of range: " + std::to_string(*number));
    }
    failWrongType(key, "an integer", value);
}

std::int64_t RecordReader::requiredInt64(std::string_view key) const
{
    // Uses lookup() and not find(), so a null is reported as a wrong type and not as a missing
    // key.
    const boost::json::value* value = lookup(key);
    if (value == nullptr)
        fail(key, "is missing");
    return toInt64(key, *value);
}

QString RecordReader::requiredText(std::string_view key) const
{
    const boost::json::value* value = lookup(key);
    if (value == nullptr)
        fail(key, "is missing");
    const boost::json::string* text = value->if_string();
    if (text == nullptr)
        failWrongType(key, "text", *value);
    return toQString(*text);
}

QDateTime RecordReader::requiredDateTime(std::string_view key) const
{
    const boost::json::value* value = lookup(key);
    if (value == nullptr)
        fail(key, "is missing");
    const boost::json::string* text = value->if_string();
    if (text == nullptr)
        failWrongType(key, "a date-time text", *value);
    std::optional<QDateTime> moment = parseIsoDateTime(std::string_view(*text));
    if (!moment)
        fail(key, "must be an ISO-8601 date-time, got \"" + excerpt(*text) + "\"");
    return *std::move(moment);
}

std::optional<std::int64_t> RecordReader::optionalInt64(std::string_view key) const
{
    const boost::json::value* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    return toInt64(key, *value);
}

std::optional<int> RecordReader::optionalInt(std::string_view key) const
{
    const boost::json::value* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    const std::int64_t number = toInt64(key, *value);
    // Checked before narrowing, because the cast would silently change the value: 3000000000 fits
    // 64 bits but not an int of 32.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        fail(key, "is out of range: " + std::to_string(number));
    return static_cast<int>(number);
}

// Returns a pointer into the tree, so type checks and date parsing need no QString.
const boost::json::string* RecordReader::optionalString(std::string_view key) const
{
    const boost::json::value* value = find(key);
    if (value == nullptr)
        return nullptr;
    const boost::json::string* text = value->if_string();
    if (text == nullptr)
        failWrongType(key, "text", *value);
    return text;
}

std::optional<QString> RecordReader::optionalText(std::string_view key) const
{
    if (const boost::json::string* text = optionalString(key))
        return toQString(*text);
    return std::nullopt;
}

std::optional<bool> RecordReader::optionalFlag(std::string_view key) const
{
    const boost::json::value* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    const bool* flag = value->if_bool();
    if (flag == nullptr)
        failWrongType(key, "a flag", *value);
    return *flag;
}

std::optional<QDateTime> RecordReader::lenientDateTime(std::string_view key) const
{
    // A value that is not text still throws; only text that does not parse gives nothing, which
    // the caller cannot tell from a missing key.
    if (const boost::json::string* text = optionalString(key))
        return parseIsoDateTime(std::string_view(*text));
    return std::nullopt;
}

std::optional<QDate> RecordReader::lenientDay(std::string_view key) const
{
    if (const boost::json::string* text = optionalString(key))
        return parseIsoDay(std::string_view(*text));
    return std::nullopt;
}

const boost::json::array* RecordReader::optionalArray(std::string_view key) const
{
    const boost::json::value* value = find(key);
    if (value == nullptr)
        return nullptr;
    const boost::json::array* items = value->if_array();
    if (items == nullptr)
        failWrongType(key, "a list", *value);
    return items;
}

void RecordReader::checkRequiredInt(std::string_view key) const
{
    // Read just for the exception it may throw. The read also advances m_next past the key, so the
    // next key is found without a search.
    static_cast<void>(requiredInt64(key));
}

void RecordReader::checkInt(std::string_view key) const
{
    static_cast<void>(optionalInt64(key));
}

void RecordReader::checkText(std::string_view key) const
{
    static_cast<void>(optionalString(key));
}

void RecordReader::checkFlag(std::string_view key) const
{
    static_cast<void>(optionalFlag(key));
}

void noteUnreadableRecord(const char* what, const char* problem)
{
    // Polls bring the same answer back every few minutes; one line per problem is enough.
    // Past a few hundred distinct problems the rest are not logged at all.
    static std::mutex mutex;
    // Shared by all threads and guarded by the mutex above; it holds the lines after shortening
    // and cleaning, so problems that differ only beyond the cut count as one.
    static std::set<std::string> logged;
    constexpr std::size_t maxLogged = 256;
    std::string line = std::string("Left out one of the ") + what + ": " + problem;
    // The problem quotes what the service sent: no control characters into the log, and not
    // all of a long text.
    constexpr std::size_t maxLine = 300;
    if (line.size() > maxLine)
        line = line.substr(0, maxLine) + "...";
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    {
        const std::lock_guard lock(mutex);
        // The size test comes first, so a full set neither grows nor logs. insert() reports false
        // in second for a line already noted.
        if (logged.size() >= maxLogged || !logged.insert(line).second)
            return;
    }
    // Logged after the lock is released, so a slow message handler does not hold up other threads.
    qWarning().noquote() << QString::fromStdString(line);
}

} // namespace orvel
