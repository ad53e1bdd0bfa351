// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvel::server {

[[nodiscard]] std::string trim(std::string_view text);
[[nodiscard]] std::string toLower(std::string_view text);

// Escapes the five characters that matter in HTML text and attribute values.
[[nodiscard]] std::string htmlEscape(std::string_view text);

// "512 B", "1.5 KB", "2.0 MB", "1.2 GB" (binary multiples).
[[nodiscard]] std::string sizeLabel(std::int64_t bytes);

// A plausible e-mail address: one "@", something before it, a dot inside the part after it,
// no white space or control characters.
[[nodiscard]] bool looksLikeEmail(std::string_view text);

// Number of Unicode code points of a UTF-8 text (bytes that do not start a sequence are skipped).
[[nodiscard]] std::size_t codePoints(std::string_view text);

// A single-line field as typed by a person, without control characters (C0, DEL, C1).
[[nodiscard]] std::string cleanLine(std::string_view text);

// Free text (notes): control characters removed except tab and newline (so CR LF becomes LF).
[[nodiscard]] std::string cleanMultiline(std::string_view text);

// Removes the characters that reorder text on screen (bidirectional embeddings, overrides,
// isolates and marks), so a file name shows the extension it really has.
[[nodiscard]] std::string withoutBidiControls(std::string_view text);

// The name shown for an account: its name, else its user name, else its e-mail address.
[[nodiscard]] std::string displayName(std::string_view name, std::string_view username, std::string_view email);

} // namespace orvel::server
