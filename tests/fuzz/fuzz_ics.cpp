// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Arbitrary text through the calendar import as the import command runs it: read, expanded
// over a two-year window and written row by row into a feed. It either refuses with IcsError
// or hands over occurrences whose times read back as written, no more than the limit, and
// every one of them lands in the feed.
#include "core/time_text.h"
#include "db/database.h"
#include "ics/ics_import.h"
#include "store/users.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

using namespace orvel::server;

namespace {

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz_ics: %s\n", what);
        std::abort();
    }
}

// 2026-01-01T00:00:00Z and two years on.
constexpr std::int64_t kWindowStart = 1767225600;
constexpr std::int64_t kWindowEnd = kWindowStart + 730LL * 86400;
constexpr std::int64_t kLimit = 500;

struct Store {
    std::unique_ptr<Database> db;
    std::int64_t user = 0;
};

Store& store()
{
    static Store s = [] {
        const std::filesystem::path folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        const std::string path = (folder / ("orvel-fuzz-ics-" + std::to_string(::getpid()) + ".sqlite3")).string();
        std::filesystem::remove(path);
        Store made;
        made.db = std::make_unique<Database>(path);
        auto conn = made.db->acquire();
        made.user = createUser(*conn, NewUser{"fuzz@example.org", "fuzz", "Fuzz", "x"}, kWindowStart);
        return made;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Store& s = store();
    auto conn = s.db->acquire();

    std::int64_t handed = 0;
    IcsReport report;
    {
        FeedWriter writer(*conn, s.user, "Fuzzed", "#8b5cf6");
        try {
            report = readIcs(
                text, kWindowStart, kWindowEnd,
                [&](const CalendarOccurrence& o) {
                    // Single events are kept wherever they lie; repeats only inside the window.
                    require(parseIsoInstant(o.startsAt).has_value() && parseIsoInstant(o.endsAt).has_value(),
                            "an occurrence whose times do not read back");
                    ++handed;
                    writer.add(o);
                },
                kLimit);
        } catch (const IcsError& error) {
            require(error.what()[0] != '\0', "an empty refusal");
            require(handed == 0, "a refused file handed over occurrences");
            return 0;
        }
        require(handed <= kLimit, "more occurrences than the limit");
        require(report.occurrences == handed, "the report counts other occurrences than were handed over");
        require(writer.count() == handed, "the feed took other occurrences than were handed over");
        writer.commit();
    }
    require(!report.summaryLines().empty(), "no summary");

    auto rows = conn->query("SELECT COUNT(*) FROM events e JOIN feeds f ON f.id = e.feed_id "
                            "WHERE f.user_id = ?1 AND f.name = 'Fuzzed'",
                            s.user);
    require(rows.step() && rows.integer(0) == handed, "the feed holds other rows than were written");
    return 0;
}
