// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "http/http_error.h"

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::server {

// The body of a JSON request as an object; anything else is a 400 with a readable "detail".
[[nodiscard]] boost::json::object parseJsonObject(std::string_view body);

// Typed reading of a request object. A value of the wrong JSON type records a message for its
// key (first message per key wins) and reads as absent; throwIfInvalid() then answers 400 with
// every message in the order the checks ran.
class JsonFields
{
public:
    explicit JsonFields(const boost::json::object &object);

    // The key is in the object (null counts).
    [[nodiscard]] bool has(std::string_view key) const;

    std::optional<std::string> text(std::string_view key);
    std::optional<std::int64_t> integer(std::string_view key);
    std::optional<bool> flag(std::string_view key);
    const boost::json::array *list(std::string_view key);

    void fail(std::string_view key, std::string message);
    [[nodiscard]] bool failed(std::string_view key) const;
    void throwIfInvalid() const;

private:
    const boost::json::value *find(std::string_view key) const;

    const boost::json::object &m_object;
    FieldErrors m_errors;
};

} // namespace orvel::server
