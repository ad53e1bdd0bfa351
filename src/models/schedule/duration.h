// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace orvel {

// A length of time typed by the user that cannot be taken; message() is meant for them.
class DurationFormatError : public std::runtime_error {
public:
    explicit DurationFormatError(const QString& message);

    [[nodiscard]] QString message() const { return m_message; }

private:
    QString m_message;
};

// Reads an estimate typed in free form ("90", "1.5h", "1h 30m", "2 days") or as a clock
// ("1:30") into whole minutes. Blank text is no estimate. The free form must come to 1 to
// 10080 minutes (a week); the clock form is taken as it is. Throws DurationFormatError.
[[nodiscard]] std::optional<int> parseDuration(const QString& text);

// The compact form of a length: "1d 1h 30m", "45m"; empty for no estimate, 0 or less.
[[nodiscard]] QString formatDuration(std::optional<int> minutes);

// The length in words without days: "25 hours 30 minutes", "1 minute", "under a minute".
[[nodiscard]] QString spokenDuration(int minutes);

} // namespace orvel
