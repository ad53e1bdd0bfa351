// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/record_error.h"

#include <boost/json/array.hpp>
#include <boost/system/error_code.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvel {

// Parses a whole answer of the service. The value keeps all its parts in one arena that it
// owns (and that its copies share), so a list of thousands of records is read and dropped
// with a few allocations instead of one per text, list and object.
[[nodiscard]] boost::json::value parseAnswer(std::string_view text, boost::system::error_code& error);

// Reads the keys of one record object, so that every record applies the same rules:
// a required key must hold a value of its type; an optional key may be missing or null
// (nothing is returned) but never of another type; integers are JSON numbers without a
// fraction that fit the field. Every failure is a RecordError naming record and key.
class RecordReader {
public:
    // Throws unless json is an object. record names the record in messages ("Todo").
    RecordReader(const boost::json::value& json, const char* record);

    [[nodiscard]] std::int64_t requiredInt64(std::string_view key) const;
    [[nodiscard]] QString requiredText(std::string_view key) const;
    // An ISO-8601 date-time that must read.
    [[nodiscard]] QDateTime requiredDateTime(std::string_view key) const;

    [[nodiscard]] std::optional<std::int64_t> optionalInt64(std::string_view key) const;
    [[nodiscard]] std::optional<int> optionalInt(std::string_view key) const;
    [[nodiscard]] std::optional<QString> optionalText(std::string_view key) const;
    [[nodiscard]] std::optional<bool> optionalFlag(std::string_view key) const;
    // Text that must be present as text, but reads as nothing when it is not a date.
    [[nodiscard]] std::optional<QDateTime> lenientDateTime(std::string_view key) const;
    // As lenientDateTime, giving the local calendar day the text denotes.
    [[nodiscard]] std::optional<QDate> lenientDay(std::string_view key) const;

    // Keys that are type-checked but kept by no field.
    void checkRequiredInt(std::string_view key) const;
    void checkInt(std::string_view key) const;
    void checkText(std::string_view key) const;
    void checkFlag(std::string_view key) const;

    // A list of records in the order given; empty when missing or null.
    template <typename Record>
    [[nodiscard]] QList<Record> list(std::string_view key) const;
    // As list, but a record that cannot be read is left out (see readRecords) instead of
    // failing the whole list. For the lists an answer is made of, not for parts of one record.
    template <typename Record>
    [[nodiscard]] QList<Record> records(std::string_view key, const char* what) const;

private:
    // The value under key, null included; nullptr when the key is missing.
    [[nodiscard]] const boost::json::value* lookup(std::string_view key) const;
    // As lookup, but a null value counts as missing.
    [[nodiscard]] const boost::json::value* find(std::string_view key) const;
    [[nodiscard]] const boost::json::array* optionalArray(std::string_view key) const;
    [[nodiscard]] const boost::json::string* optionalString(std::string_view key) const;
    [[nodiscard]] std::int64_t toInt64(std::string_view key, const boost::json::value& value) const;
    [[noreturn]] void fail(std::string_view key, std::string_view problem) const;
    [[noreturn]] void failWrongType(std::string_view key, std::string_view expected,
                                    const boost::json::value& value) const;
    [[noreturn]] void failItem(std::string_view key, std::size_t index, const char* inner) const;

    const boost::json::object* m_object = nullptr;
    const char* m_record;
    // Where the next key is expected: records read their keys in the order the service
    // writes them, so most lookups hit here without searching.
    mutable std::size_t m_next = 0;
};

// Notes that one record of a list of `what` ("tasks", "events") could not be read and was
// left out. Each distinct problem is logged once, however often the same answer comes back.
void noteUnreadableRecord(const char* what, const char* problem);

// The records of a list in the order given. One record that cannot be read is left out and
// noted, so that a single bad record never hides all the others.
template <typename Record>
[[nodiscard]] QList<Record> readRecords(const boost::json::array& items, const char* what)
{
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(items.size()));
    for (const boost::json::value& item : items) {
        try {
            records.append(Record::fromJson(item));
        } catch (const RecordError& error) {
            noteUnreadableRecord(what, error.what());
        }
    }
    return records;
}

template <typename Record>
QList<Record> RecordReader::records(std::string_view key, const char* what) const
{
    const boost::json::array* items = optionalArray(key);
    if (items == nullptr)
        return {};
    return readRecords<Record>(*items, what);
}

template <typename Record>
QList<Record> RecordReader::list(std::string_view key) const
{
    QList<Record> records;
    const boost::json::array* items = optionalArray(key);
    if (items == nullptr)
        return records;
    records.reserve(static_cast<qsizetype>(items->size()));
    std::size_t index = 0;
    try {
        for (const boost::json::value& item : *items) {
            records.append(Record::fromJson(item));
            ++index;
        }
    } catch (const RecordError& error) {
        failItem(key, index, error.what());
    }
    return records;
}

} // namespace orvel
