// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/text.h"

#include <cstdio>

namespace orvel::server {

// Small text helpers that work on the bytes of UTF-8: trimming, lower-casing, escaping, labels,
// checks and the removal of unwanted characters. They keep no state and leave their input alone.
// cleanLine and cleanMultiline share withoutControls and differ only in whether tab and newline
// survive. The filters match multi-byte characters by their exact bytes and copy the rest through,
// malformed sequences included.
std::string trim(std::string_view text)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    // Stops at begin, so text made only of white space gives an empty string.
    while (end > begin && isSpace(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string toLower(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        // Only ASCII letters change; the bytes of other UTF-8 characters are left whole, and the
        // length stays the same.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string htmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    // A single pass, so the "&" of an entity just written is not escaped again. Input that is
    // already escaped is: "&lt;" becomes "&amp;lt;".
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string sizeLabel(std::int64_t bytes)
{
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    static constexpr const char *units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // Stops at the last unit to keep the index inside the table. 1536 bytes never enter the loop
    // and give "1.5 KB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %s", value, units[unit]);
    return buf;
}

bool looksLikeEmail(std::string_view text)
{
    // The limit counts bytes, not characters.
    if (text.size() > 254) {
        return false;
    }
    for (char c : text) {
        // char may be signed; without the cast, bytes of non-ASCII letters would be negative and
        // be refused as controls.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            return false;
        }
    }
    auto at = text.find('@');
    if (at == std::string_view::npos || at == 0 || text.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    auto domain = text.substr(at + 1);
    auto dot = domain.find('.');
    return dot != std::string_view::npos && dot > 0 && domain.back() != '.';
}

std::size_t codePoints(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text) {
        // Continuation bytes have the form 10xxxxxx and are not counted, so the two bytes C3 A9 of
        // "é" count once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

namespace {

// Length of the UTF-8 sequence at text[i] when it encodes a C1 control (U+0080..U+009F),
// else 0.
std::size_t c1ControlAt(std::string_view text, std::size_t i)
{
    if (static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size()) {
        auto next = static_cast<unsigned char>(text[i + 1]);
        if (next >= 0x80 && next <= 0x9F) {
            return 2;
        }
    }
    return 0;
}

std::string withoutControls(std::string_view text, bool multiline)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto u = static_cast<unsigned char>(text[i]);
        // Must come before the next test, which would drop tab and newline as C0 controls.
        if ((u == '\t' || u == '\n') && multiline) {
            out += text[i];
        } else if (u < 0x20 || u == 0x7f) {
            continue;
        } else if (std::size_t n = c1ControlAt(text, i)) {
            // Skips all but the last byte of the sequence; the loop's own step passes that one.
            i += n - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string cleanLine(std::string_view text)
{
    return withoutControls(text, false);
}

std::string cleanMultiline(std::string_view text)
{
    return withoutControls(text, true);
}

std::string withoutBidiControls(std::string_view text)
{
    // U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069 in UTF-8.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
        // The length is tested first, because b() reads ahead without a check of its own.
        if (i + 1 < text.size() && b(0) == 0xD8 && b(1) == 0x9C) {
            ++i;
            continue;
        }
        // The third byte decides: E2 80 AE (U+202E) goes, while E2 80 8D, the joiner used in
        // emoji, stays.
        if (i + 2 < text.size() && b(0) == 0xE2 && b(1) == 0x80
            && (b(2) == 0x8E || b(2) == 0x8F || (b(2) >= 0xAA && b(2) <= 0xAE))) {
            i += 2;
            continue;
        }
        if (i + 2 < text.size() && b(0) == 0xE2 && b(1) == 0x81 && b(2) >= 0xA6 && b(2) <= 0xA9) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string displayName(std::string_view name, std::string_view username, std::string_view email)
{
    // Only an empty name is passed over; one made of spaces is still used.
    if (!name.empty()) {
        return std::string(name);
    }
    if (!username.empty()) {
        return std::string(username);
    }
    return std::string(email);
}

} // namespace orvel::server
