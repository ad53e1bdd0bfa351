// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

namespace orvel::server {

class Connection;

// Brings the schema to the newest version. Each step runs in its own transaction and records
// its number in PRAGMA user_version, so a database is never left half-migrated.
void migrate(Connection &conn);

// The newest schema version this build knows.
[[nodiscard]] int schemaVersion();

} // namespace orvel::server
