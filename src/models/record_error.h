// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <stdexcept>
#include <string>

namespace orvel {

// Raised when an answer of the service cannot be read into a record: a required key is
// missing, or a key holds a value of the wrong JSON type. Its text names the key.
// Deliberately not an ApiException: callers show their network text for it.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvel
