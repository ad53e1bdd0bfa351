// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace orvel::server {

// A refusal answered as {"detail": "..."} with the given status.
class HttpError : public std::exception
{
public:
    HttpError(int status, std::string detail)
        : m_status(status)
        , m_detail(std::move(detail))
    {
    }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const std::string &detail() const { return m_detail; }
    // The pointer leads into m_detail, so it is valid only while this exception object lives.
    [[nodiscard]] const char *what() const noexcept override { return m_detail.c_str(); }

    // The braced returns here and below need the two-argument constructor to stay implicit;
    // marking it explicit would stop them from compiling.
    static HttpError notFound() { return {404, "Not found."}; }
    static HttpError readOnly() { return {403, "You can only view this. Ask the owner for edit access."}; }
    static HttpError ownerOnly() { return {403, "Only the owner can do that."}; }

private:
    int m_status;
    std::string m_detail;
};

// Field messages in the order they were found, answered with 400 as {"field": ["message"]}.
using FieldErrors = std::vector<std::pair<std::string, std::string>>;

// Shares only std::exception with HttpError, so a handler that catches HttpError does not catch
// this one.
class ValidationError : public std::exception
{
public:
    explicit ValidationError(FieldErrors errors)
        : m_errors(std::move(errors))
    {
    }
    // Shortcut for a single failure: the list gets exactly one pair, field first and message
    // second.
    ValidationError(std::string field, std::string message)
        : m_errors{{std::move(field), std::move(message)}}
    {
    }
    [[nodiscard]] const FieldErrors &errors() const { return m_errors; }
    // Fixed text without any field or message; those are reached through errors() alone.
    [[nodiscard]] const char *what() const noexcept override { return "validation failed"; }

private:
    FieldErrors m_errors;
};

} // namespace orvel::server
