// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel::server {

// How answers travel: gzip at a fast level for clients that take it, and strong entity tags
// so that a client can ask "only if it changed" (If-None-Match) and be answered 304.

// Bodies smaller than this go out as they are: compressing them saves nothing worth the time.
inline constexpr std::size_t minCompressedBytes = 1024;

// Whether an Accept-Encoding value takes gzip: named (or "x-gzip", or "*") with a weight
// above zero. An explicit "gzip;q=0" refuses it even when "*" is offered.
[[nodiscard]] bool acceptsGzip(std::string_view acceptEncoding);

// The body as one gzip member at a fast level; nothing when zlib fails.
[[nodiscard]] std::optional<std::string> gzipFast(std::string_view body);

// The strong entity tag of a representation, quoted: a hash of its identity body, with
// "-gzip" inside the quotes for the gzip-coded one (a strong tag names exactly one form).
[[nodiscard]] std::string strongTag(std::string_view identityBody, bool gzipped);

// Whether an If-None-Match value names tag (weak comparison, as that header asks), or is "*".
[[nodiscard]] bool tagListMatches(std::string_view ifNoneMatch, std::string_view tag);

} // namespace orvel::server
