// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "http/answer_coding.h"

#include "core/text.h"

#include <sodium.h>
#include <zlib.h>

#include <array>
#include <cstdlib>

namespace orvel::server {
namespace {

// Level 1: for JSON it keeps most of what level 6 saves at a fraction of the time.
constexpr int gzipLevel = 1;
// zlib's window bits plus 16 ask for the gzip wrapper instead of the zlib one.
constexpr int gzipWindowBits = 15 + 16;

// The weight of one Accept-Encoding element ("gzip;q=0.5"); 1 without one, 0 when unreadable.
double weightOf(std::string_view params)
{
    while (!params.empty()) {
        std::size_t semi = params.find(';');
        // With no semicolon left, find gives npos and substr takes the whole rest, so the last
        // parameter needs no special case.
        std::string_view param = params.substr(0, semi);
        params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
        std::string p = toLower(trim(param));
        // Other parameters are passed over. Searching for the equals sign, rather than expecting
        // it at index 1, also takes "q = 0.5".
        if (p.size() >= 2 && p[0] == 'q' && p.find('=') != std::string::npos) {
            std::string value = trim(std::string_view(p).substr(p.find('=') + 1));
            if (value.empty()) {
                return 0;
            }
            char *end = nullptr;
            double q = std::strtod(value.c_str(), &end);
            // The number must use up the whole value: "0.5" gives 0.5, while "0.5x" stops early
            // and gives 0. Negative values and NaN fail the comparison and give 0 too.
            return end == value.c_str() + value.size() && q > 0 ? q : 0;
        }
    }
    return 1;
}

std::string_view unquoted(std::string_view tag)
{
    // Only the weak prefix goes; the quotes stay. W/"ab" and "ab" both end as "ab" with its
    // quotes, which makes the comparison a weak one.
    if (tag.size() >= 2 && tag.substr(0, 2) == "W/") {
        tag.remove_prefix(2);
    }
    return tag;
}

} // namespace

bool acceptsGzip(std::string_view acceptEncoding)
{
    // Kept apart so that order does not matter: in "gzip;q=0, *" the wildcard sets only its own
    // weight, and the named one decides. An empty header sets neither and refuses gzip.
    std::optional<double> gzip;
    std::optional<double> any;
    while (!acceptEncoding.empty()) {
        std::size_t comma = acceptEncoding.find(',');
        std::string_view element = acceptEncoding.substr(0, comma);
        acceptEncoding = comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        std::size_t semi = element.find(';');
        std::string coding = toLower(trim(element.substr(0, semi)));
        double weight = weightOf(semi == std::string_view::npos ? std::string_view() : element.substr(semi + 1));
        if (coding == "gzip" || coding == "x-gzip") {
            gzip = weight;
        } else if (coding == "*") {
            any = weight;
        }
    }
    if (gzip) {
        return *gzip > 0;
    }
    return any && *any > 0;
}

std::optional<std::string> gzipFast(std::string_view body)
{
    z_stream stream{};
    if (deflateInit2(&stream, gzipLevel, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    // deflateBound gives the worst-case size for this stream, so one deflate call with Z_FINISH
    // has room to complete and no output loop is needed.
    std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
    // The cast only satisfies zlib's pointer type; deflate reads the input and does not write to
    // it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const std::size_t written = stream.total_out;
    // Stands before the status test so that zlib's memory is released on failure as well.
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        return std::nullopt;
    }
    out.resize(written);
    return out;
}

std::string strongTag(std::string_view identityBody, bool gzipped)
{
    std::array<unsigned char, 16> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char *>(identityBody.data()),
                       identityBody.size(), nullptr, 0);
    // Two hex digits for each of the 16 bytes plus the terminating zero that sodium_bin2hex
    // writes, 33 in all. With its quotes the tag is 34 characters long, or 39 with the suffix.
    std::array<char, 16 * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
    std::string tag = "\"";
    tag += hex.data();
    if (gzipped) {
        tag += "-gzip";
    }
    tag += '"';
    return tag;
}

bool tagListMatches(std::string_view ifNoneMatch, std::string_view tag)
{
    if (trim(ifNoneMatch) == "*") {
        return true;
    }
    const std::string_view wanted = unquoted(tag);
    while (!ifNoneMatch.empty()) {
        std::size_t comma = ifNoneMatch.find(',');
        std::string element = trim(ifNoneMatch.substr(0, comma));
        ifNoneMatch = comma == std::string_view::npos ? std::string_view() : ifNoneMatch.substr(comma + 1);
        // Stray commas leave empty elements, which are skipped.
        if (!element.empty() && unquoted(element) == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace orvel::server
