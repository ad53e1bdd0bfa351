// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/options.h"

#include "store/groups.h"

#include <charconv>

namespace orvel::server {
namespace {

// Turns the argument list into a CommandLine for serving, for a calendar import, or for help and
// version. parseCommandLine walks the arguments once, sharing its index with the value lambda, so
// an option with a value uses up two entries. Numbers go through readNumber and the listen address
// through readListen; bad input ends in a UsageError whose text names the option. What depends on
// the whole command line, such as the required database path and the defaults derived from it or
// from the environment, is settled after the loop.
std::int64_t readNumber(const std::string &flag, const std::string &text, std::int64_t min, std::int64_t max)
{
    std::int64_t value = 0;
    // from_chars ignores the locale and stops at the first character that is not part of the
    // number. For "15s" it reads 15 and leaves end on the "s", so the comparison with the end of
    // the text refuses it. Empty text and overflow show up in ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        throw UsageError(flag + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max)
                         + ", not \"" + text + "\"");
    }
    return value;
}

void readListen(const std::string &text, ServeOptions &out)
{
    // The last colon separates the port, because an IPv6 host has colons of its own: "[::1]:8000"
    // splits into "[::1]" and "8000".
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        throw UsageError("--listen needs HOST:PORT, for example 127.0.0.1:8000");
    }
    std::string host = text.substr(0, colon);
    // The brackets only mark where an IPv6 address ends, so they are dropped and "[::1]" becomes
    // "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    out.host = host;
    // An empty port, as in "localhost:", is refused by readNumber. Port 0 is in range because it
    // asks for a free port.
    out.port = static_cast<int>(readNumber("--listen", text.substr(colon + 1), 0, 65535));
}

} // namespace

const char *usageText()
{
    // The defaults quoted here are typed by hand. They repeat ServeOptions and TokenPolicy (900 is
    // 15 * 60, 2592000 is 30 * 24 * 3600), so a changed default has to be changed here too.
    return "usage:\n"
           "  orvel-server --db PATH [--listen HOST:PORT] [--data-dir DIR] [--seed-demo] [--demo-password TEXT]\n"
           "               [--access-ttl SECONDS] [--refresh-ttl SECONDS] [--refresh-grace SECONDS]\n"
           "               [--max-upload-bytes N] [--public-url URL] [--workers N] [--request-timeout SECONDS]\n"
           "               [--login-delay-ms N] [--signups-per-hour N]\n"
           "  orvel-server import-ics --db PATH --user EMAIL --feed NAME [--colour #RRGGBB] [--replace] FILE.ics\n"
           "\n"
           "  --listen          address to serve on (default 127.0.0.1:8000; port 0 picks a free port)\n"
           "  --data-dir        where attached files are kept (default: beside the database)\n"
           "  --seed-demo       create demo accounts and data on first start and print the sign-in\n"
           "  --demo-password   password of the demo account (or ORVEL_DEMO_PASSWORD); random otherwise\n"
           "  --access-ttl      access token lifetime (default 900)\n"
           "  --refresh-ttl     refresh token lifetime (default 2592000)\n"
           "  --refresh-grace   how long a rotated refresh token still renews (default 10)\n"
           "  --max-upload-bytes  largest attachment accepted (default 26214400)\n"
           "  --login-delay-ms  wait after five failed logins on one account, doubled with each further\n"
           "                    failure up to 15 minutes (default 1000)\n"
           "  --signups-per-hour  accounts one client address may create in an hour (default 20)\n"
           "  --public-url      origin written into links, when clients reach the service elsewhere\n"
           "  --workers         requests served at the same time (default 16)\n"
           "  --request-timeout  how long a request may take to arrive, and a connection may sit idle\n"
           "                    between requests (default 5)\n"
           "  --replace         import-ics: replace the feed even when the file is cut off and holds\n"
           "                    fewer events than the feed has\n";
}

CommandLine parseCommandLine(const std::vector<std::string> &args, const std::optional<std::string> &envDemoPassword)
{
    CommandLine cmd;
    std::size_t i = 0;
    // The subcommand counts only as the first argument; further along, the serve branches would
    // refuse it as an unknown option.
    if (!args.empty() && args[0] == "import-ics") {
        cmd.kind = CommandLine::Kind::ImportIcs;
        i = 1;
    }
    // Advances the loop's own index, so the loop's next step lands after the value. The next entry
    // is taken as it is, even when it begins with a dash.
    auto value = [&](const std::string &flag) -> std::string {
        if (i + 1 >= args.size()) {
            throw UsageError(flag + " needs a value");
        }
        return args[++i];
    };
    std::vector<std::string> positional;
    std::optional<std::string> dataDir;
    for (; i < args.size(); ++i) {
        // The reference stays on the option's name while value() moves i, so error messages still
        // name the right flag.
        const std::string &arg = args[i];
        // Help and version return at once and so need no --db, but a bad option standing before
        // them still throws.
        if (arg == "--help" || arg == "-h") {
            cmd.kind = CommandLine::Kind::Help;
            return cmd;
        }
        if (arg == "--version") {
            cmd.kind = CommandLine::Kind::Version;
            return cmd;
        }
        if (arg == "--db") {
            // Both option sets get the path, so the single check after the loop covers serving and
            // importing alike.
            cmd.serve.dbPath = cmd.import.dbPath = value(arg);
        } else if (cmd.kind == CommandLine::Kind::ImportIcs) {
            if (arg == "--user") {
                cmd.import.userEmail = value(arg);
            } else if (arg == "--feed") {
                cmd.import.feedName = value(arg);
            } else if (arg == "--replace") {
                cmd.import.replace = true;
            } else if (arg == "--colour" || arg == "--color") {
                auto colour = normalizeColor(value(arg));
                if (!colour) {
                    throw UsageError("--colour needs # and six hex digits, for example #8b5cf6");
                }
                cmd.import.colour = *colour;
            } else if (!arg.empty() && arg[0] == '-') {
                // Only arguments with a leading dash are refused here; anything else is collected,
                // and the number of files is checked after the loop.
                throw UsageError("unknown option " + arg);
            } else {
                positional.push_back(arg);
            }
        } else if (arg == "--listen") {
            readListen(value(arg), cmd.serve);
        } else if (arg == "--data-dir") {
            // Held back until the loop ends, because the default depends on --db, which may come
            // later.
            dataDir = value(arg);
        } else if (arg == "--seed-demo") {
            cmd.serve.seedDemo = true;
        } else if (arg == "--demo-password") {
            cmd.serve.demoPassword = value(arg);
        } else if (arg == "--access-ttl") {
            cmd.serve.settings.tokens.accessTtl = readNumber(arg, value(arg), 0, 365LL * 86400);
        } else if (arg == "--refresh-ttl") {
            cmd.serve.settings.tokens.refreshTtl = readNumber(arg, value(arg), 0, 3650LL * 86400);
        } else if (arg == "--refresh-grace") {
            cmd.serve.settings.tokens.refreshGrace = readNumber(arg, value(arg), 0, 3600);
        } else if (arg == "--login-delay-ms") {
            cmd.serve.settings.logins.baseDelay = std::chrono::milliseconds(readNumber(arg, value(arg), 1, 600000));
        } else if (arg == "--signups-per-hour") {
            cmd.serve.settings.signupsPerHour = static_cast<int>(readNumber(arg, value(arg), 1, 1000000));
        } else if (arg == "--max-upload-bytes") {
            // The LL suffix makes the product 64 bits wide; 4 GiB is 4294967296, which a 32-bit
            // int cannot hold.
            cmd.serve.settings.maxUploadBytes = readNumber(arg, value(arg), 1, 4LL * 1024 * 1024 * 1024);
        } else if (arg == "--workers") {
            cmd.serve.settings.connections.workers = static_cast<int>(readNumber(arg, value(arg), 1, 256));
        } else if (arg == "--request-timeout") {
            // One option sets both the limit for a request to arrive and the idle limit between
            // requests.
            const std::chrono::seconds limit(readNumber(arg, value(arg), 1, 300));
            cmd.serve.settings.connections.request = limit;
            cmd.serve.settings.connections.idle = limit;
        } else if (arg == "--public-url") {
            std::string url = value(arg);
            while (!url.empty() && url.back() == '/') {
                url.pop_back();
            }
            // rfind with position 0 can match only at the start, which makes it a prefix test; it
            // is case-sensitive.
            if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
                throw UsageError("--public-url needs an http:// or https:// origin");
            }
            cmd.serve.settings.publicUrl = url;
        } else {
            throw UsageError("unknown option " + arg);
        }
    }

    if (cmd.serve.dbPath.empty()) {
        throw UsageError("--db PATH is required");
    }
    if (cmd.kind == CommandLine::Kind::ImportIcs) {
        if (cmd.import.userEmail.empty() || cmd.import.feedName.empty() || positional.size() != 1) {
            throw UsageError("import-ics needs --user EMAIL, --feed NAME and one .ics file");
        }
        cmd.import.file = positional[0];
        return cmd;
    }
    // The command line wins over the environment. An empty variable counts as unset, while an
    // empty --demo-password is a set value and keeps the variable out.
    if (!cmd.serve.demoPassword && envDemoPassword && !envDemoPassword->empty()) {
        cmd.serve.demoPassword = envDemoPassword;
    }
    // The suffix is added to the whole path, so "orvel.db" gets the directory "orvel.db.files"
    // next to it.
    cmd.serve.settings.dataDir = dataDir ? std::filesystem::path(*dataDir)
                                         : std::filesystem::path(cmd.serve.dbPath + ".files");
    return cmd;
}

} // namespace orvel::server
