// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Boost.JSON's parser compiled here, so that the fuzzer sees inside it too.
#include <boost/json/src.hpp>
