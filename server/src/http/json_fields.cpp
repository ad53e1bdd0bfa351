// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "http/json_fields.h"

#include <cmath>

namespace orvel::server {

// Turns a request body into a JSON object and reads typed values out of it by key. A body that
// cannot be used throws at once, while a bad field is only noted, so the caller must finish its
// reads with throwIfInvalid() or the mistakes go unanswered. Absent, null and mistyped values all
// come back empty; has() and failed() tell them apart. The reader keeps a reference to the object,
// which must outlive it.
boost::json::object parseJsonObject(std::string_view body)
{
    // The parser reports empty input as an error, so a request without a body is treated here as
    // an object without fields.
    if (body.empty()) {
        return {};
    }
    boost::system::error_code ec;
    boost::json::parse_options options;
    // Nesting deeper than this sets ec and ends in the 400 below.
    options.max_depth = 32;
    boost::json::value value = boost::json::parse(body, ec, {}, options);
    if (ec) {
        throw HttpError(400, "The request body is not valid JSON.");
    }
    if (!value.is_object()) {
        throw HttpError(400, "The request body must be a JSON object.");
    }
    return std::move(value.as_object());
}

JsonFields::JsonFields(const boost::json::object &object)
    : m_object(object)
{
}

const boost::json::value *JsonFields::find(std::string_view key) const
{
    return m_object.if_contains(key);
}

bool JsonFields::has(std::string_view key) const
{
    return find(key) != nullptr;
}

std::optional<std::string> JsonFields::text(std::string_view key)
{
    const auto *v = find(key);
    if (!v || v->is_null()) {
        return std::nullopt;
    }
    if (!v->is_string()) {
        fail(key, "Must be a text.");
        return std::nullopt;
    }
    return std::string(v->as_string());
}

std::optional<std::int64_t> JsonFields::integer(std::string_view key)
{
    const auto *v = find(key);
    if (!v || v->is_null()) {
        return std::nullopt;
    }
    if (v->is_int64()) {
        return v->as_int64();
    }
    // The check keeps the cast from overflowing: 9223372036854775808 is one too large and falls
    // through to the message.
    if (v->is_uint64() && v->as_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
        return static_cast<std::int64_t>(v->as_uint64());
    }
    // 3.0 is a whole number to most JSON writers.
    if (v->is_double()) {
        double d = v->as_double();
        // 3.0 passes and gives 3, while 3.5 differs from its floor and is refused. The bound lies
        // just under 2^53, where a double still holds each whole number exactly, and keeps the
        // cast in range.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) {
            return static_cast<std::int64_t>(d);
        }
    }
    fail(key, "Must be a whole number.");
    return std::nullopt;
}

std::optional<bool> JsonFields::flag(std::string_view key)
{
    const auto *v = find(key);
    if (!v || v->is_null()) {
        return std::nullopt;
    }
    if (!v->is_bool()) {
        fail(key, "Must be true or false.");
        return std::nullopt;
    }
    return v->as_bool();
}

const boost::json::array *JsonFields::list(std::string_view key)
{
    const auto *v = find(key);
    if (!v || v->is_null()) {
        return nullptr;
    }
    if (!v->is_array()) {
        fail(key, "Must be a list.");
        return nullptr;
    }
    // Points into the request object and is not a copy.
    return &v->as_array();
}

void JsonFields::fail(std::string_view key, std::string message)
{
    if (!failed(key)) {
        m_errors.emplace_back(std::string(key), std::move(message));
    }
}

bool JsonFields::failed(std::string_view key) const
{
    for (const auto &[k, m] : m_errors) {
        if (k == key) {
            return true;
        }
    }
    return false;
}

void JsonFields::throwIfInvalid() const
{
    if (!m_errors.empty()) {
        throw ValidationError(m_errors);
    }
}

} // namespace orvel::server
