// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Small helpers the endpoint services share for writing bodies and reading answers.
#pragma once

#include "models/json_read.h"
#include "models/record_error.h"

#include <boost/json/array.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <string>

namespace orvel::wire {

[[nodiscard]] inline boost::json::string text(const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    return boost::json::string(boost::json::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// An answer that must be a list of records; anything else is a RecordError. A record of
// the list that cannot be read is left out and logged (readRecords).
template<typename Record>
[[nodiscard]] QList<Record> readList(const boost::json::value& answer, const char* what)
{
    const boost::json::array* items = answer.if_array();
    if (!items)
        throw RecordError(std::string("expected a list of ") + what);
    return readRecords<Record>(*items, what);
}

// A list read "only if changed": nothing when the service said the copy behind tag is still
// current, else the new list and the tag that names it (empty when the service sends none).
template<typename Record>
struct Revised {
    std::optional<QList<Record>> list;
    QByteArray tag;
};

} // namespace orvel::wire
