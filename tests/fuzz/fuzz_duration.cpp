// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Arbitrary text through parseDuration: it returns or raises one of its three messages,
// and every length it accepts within a week reads back through formatDuration.
#include "models/schedule/duration.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const std::optional<int> minutes = parseDuration(text);
        if (!minutes) {
            if (!text.trimmed().isEmpty())
                std::abort();
            return 0;
        }
        static_cast<void>(spokenDuration(*minutes));
        if (*minutes >= 1 && *minutes <= 10080 && parseDuration(formatDuration(minutes)) != minutes)
            std::abort();
    } catch (const DurationFormatError& error) {
        const QString message = error.message();
        if (message != QStringLiteral("A task takes more than no time at all.")
            && message != QStringLiteral("That is longer than a week. Split it into smaller tasks.")
            && message != QStringLiteral("Could not read \"") + text + QStringLiteral("\" as a length of time."))
            std::abort();
    }
    return 0;
}
