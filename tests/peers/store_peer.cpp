// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Another process on the shared store, as the widget or a second window would be: plain
// SQLite, no code of the application. `store_peer FILE touch` opens the file, reads and closes
// it. `store_peer FILE write` keeps it open and stores one text value for each line "KEY TEXT"
// of its standard input, answering "ok" for each, and closes at the end of the input.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool writeValue(sqlite3* db, const std::string& key, const std::string& value)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO shared_values (key, kind, value) VALUES (?1, 1, ?2) "
                           "ON CONFLICT (key) DO UPDATE SET kind = 1, value = excluded.value",
                           -1, &statement, nullptr)
        != SQLITE_OK)
        return false;
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "touch") != 0 && std::strcmp(argv[2], "write") != 0)) {
        std::fputs("usage: store_peer FILE touch|write\n", stderr);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "store_peer: open: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    bool ok = sqlite3_exec(db, "PRAGMA journal_mode=WAL; SELECT count(*) FROM sqlite_master;", nullptr, nullptr,
                           nullptr)
        == SQLITE_OK;
    if (ok && std::strcmp(argv[2], "write") == 0) {
        char line[512];
        while (ok && std::fgets(line, sizeof line, stdin)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            const auto space = text.find(' ');
            ok = space != std::string::npos && writeValue(db, text.substr(0, space), text.substr(space + 1));
            std::puts(ok ? "ok" : "failed");
            std::fflush(stdout);
        }
    }
    if (!ok)
        std::fprintf(stderr, "store_peer: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return ok ? 0 : 1;
}
