// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// orvel-server: the reference task service.
#include "core/options.h"
#include "core/secrets.h"
#include "core/time_text.h"
#include "db/database.h"
#include "ics/ics_import.h"
#include "seed/demo_seed.h"
#include "server_app.h"
#include "store/users.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using namespace orvel::server;

// Turns the command line into one of four outcomes: usage text, a version line, a one-off calendar
// import or a running server. main parses the arguments and passes the matching options to
// importIcs or serve, whose return value becomes the exit status. Both report expected failures on
// stderr and return 1, while exceptions end in main's handlers. The import writes a replacement
// feed as it reads and commits only after weighing the result against the old feed. The server
// blocks its stop signals before building the app, and closes the database once the run loop and
// the watcher thread have ended.
int importIcs(const ImportOptions &options)
{
    // With an error code the folder test returns false instead of throwing, so a missing path
    // falls through to the open below, where errno supplies the reason.
    std::error_code ec;
    if (std::filesystem::is_directory(options.file, ec)) {
        std::fprintf(stderr, "orvel-server: %s is a folder; give the path of an .ics file\n", options.file.c_str());
        return 1;
    }
    std::ifstream in(options.file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "orvel-server: cannot read %s: %s\n", options.file.c_str(), std::strerror(errno));
        return 1;
    }
    // readIcs gets a view of this string, so it has to stay alive and unchanged until the read
    // returns.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    initSecrets();
    // A mistyped path must not quietly make a new, empty database.
    Database db(options.dbPath, Database::Open::MustExist);
    auto conn = db.acquire();
    auto user = findUserByEmail(*conn, options.userEmail);
    if (!user) {
        std::fprintf(stderr, "orvel-server: no account has the address %s\n", options.userEmail.c_str());
        return 1;
    }
    const std::int64_t now = epochNow();
    // Recurring events are kept from a year back to two years ahead. Rows are written as they
    // are read; the feed changes only when the whole file has been read.
    FeedWriter writer(*conn, user->id, options.feedName, options.colour);
    // The sink runs during this call and fills the writer straight away. If the text holds no
    // calendar, the IcsError leaves before commit() and the old feed stays.
    IcsReport report = readIcs(text, now - 365LL * 86400, now + 730LL * 86400,
                               [&](const CalendarOccurrence &event) { writer.add(event); });
    // The first line is the "imported" one. Both loops below start at 1 because that line is true
    // only after the commit.
    auto lines = report.summaryLines();
    // A file cut short must not empty a good feed by accident.
    if (report.cutOff && writer.events() < writer.previousEvents() && !options.replace) {
        // Distinct UIDs are compared, not occurrences: 39 complete events from a cut-off file
        // against 40 stored end up here, while 40 would be committed.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::fprintf(stderr, "orvel-server: %s\n", lines[i].c_str());
        }
        std::fprintf(stderr,
                     "orvel-server: the file is cut off and holds %lld complete %s where \"%s\" has %lld; "
                     "the feed was kept (--replace replaces it anyway)\n",
                     static_cast<long long>(writer.events()), writer.events() == 1 ? "event" : "events",
                     options.feedName.c_str(), static_cast<long long>(writer.previousEvents()));
        // Returning without commit() drops the rows added so far. The writer is declared after the
        // connection, so it is destroyed first, while the connection is still held.
        return 1;
    }
    writer.commit();
    std::printf("%s into \"%s\" for %s\n", lines.front().c_str(), options.feedName.c_str(), user->email.c_str());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // rfind from position 0 is a prefix test. Skipped events belong to the result on stdout;
        // unknown zones and warnings go to stderr.
        if (lines[i].rfind("skipped ", 0) == 0) {
            std::printf("%s\n", lines[i].c_str());
        } else {
            std::fprintf(stderr, "orvel-server: %s\n", lines[i].c_str());
        }
    }
    return 0;
}

int serve(const ServeOptions &options)
{
    // Signals are taken by one thread with sigwait; every other thread inherits the block.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    ServerApp app(options);
    if (auto warning = app.db().exposureWarning()) {
        std::fprintf(stderr, "orvel-server: %s\n", warning->c_str());
    }
    if (options.seedDemo) {
        for (const auto &account : seedDemo(app.db(), options.demoPassword, epochNow())) {
            if (account.created) {
                std::printf("demo account: %s / %s\n", account.email.c_str(), account.password.c_str());
            } else {
                std::printf("demo account: %s (already set up; its password is unchanged)\n", account.email.c_str());
            }
        }
    }
    if (app.bind() < 0) {
        const int err = app.bindError();
        const std::string why = err == EADDRINUSE ? "address already in use"
                                : err != 0        ? std::strerror(err)
                                                  : "the address cannot be used";
        std::fprintf(stderr, "orvel-server: cannot listen on %s:%d: %s\n", options.host.c_str(), options.port,
                     why.c_str());
        return 1;
    }
    std::printf("orvel-server: listening on %s\n", app.baseUrl().c_str());
    // Stdout is usually fully buffered when it is a pipe or a file, so without the flush the
    // address could stay unseen while the server runs.
    std::fflush(stdout);

    std::atomic<bool> finished{false};
    std::thread signalWatcher([&] {
        // 200,000,000 ns is 0.2 seconds. The timeout lets the watcher notice `finished` when run()
        // returns without a signal.
        timespec wait{0, 200 * 1000 * 1000};
        while (!finished.load()) {
            int sig = sigtimedwait(&stopSignals, nullptr, &wait);
            if (sig == SIGINT || sig == SIGTERM) {
                std::fputs("orvel-server: stopping\n", stderr);
                app.stop();
                return;
            }
        }
    });
    app.run();
    // Must be set before the join; otherwise the watcher would keep waiting for a signal after
    // run() had returned by itself.
    finished = true;
    signalWatcher.join();
    app.db().close();
    std::fputs("orvel-server: stopped\n", stderr);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const char *envPassword = std::getenv("ORVEL_DEMO_PASSWORD");
    try {
        // An unset variable becomes nullopt because a std::string must not be built from a null
        // pointer.
        CommandLine cmd = parseCommandLine(args, envPassword ? std::optional<std::string>(envPassword) : std::nullopt);
        switch (cmd.kind) {
        case CommandLine::Kind::Help:
            std::fputs(usageText(), stdout);
            return 0;
        case CommandLine::Kind::Version:
            std::puts("orvel-server 0.1.0");
            return 0;
        case CommandLine::Kind::ImportIcs:
            return importIcs(cmd.import);
        case CommandLine::Kind::Serve:
            return serve(cmd.serve);
        }
    } catch (const UsageError &e) {
        // Bad arguments get the usage text and status 2, which lets a calling script tell them
        // from the status 1 of a failed run.
        std::fprintf(stderr, "orvel-server: %s\n\n%s", e.what(), usageText());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvel-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
