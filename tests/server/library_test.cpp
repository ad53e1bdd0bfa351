// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Pure pieces of the service, tested without HTTP (the program runs with TZ=UTC).
#include "auth/login_backoff.h"
#include "auth/login_limiter.h"
#include "core/options.h"
#include "core/time_text.h"

#include <gtest/gtest.h>

namespace orvel::server {
namespace {

// Checks that different spellings of one moment give the same epoch seconds and that malformed
// text gives an empty optional rather than a nearby time.
TEST(ParseIsoInstant, ReadsZonesOffsetsAndFractionsAndRefusesTheRest)
{
    constexpr std::int64_t base = 1736062200; // 2025-01-05T07:30:00Z
    // An offset is taken away from the wall time: 09:30+02:00 and 02:30-0500 both come to 07:30
    // UTC. Fractions are dropped, not rounded into the result. A bare date means midnight, 7 h 30
    // min (27000 s) before base. The refused rows cover a day the month lacks, hour 24, an offset
    // of 25 hours, a dot without digits and trailing text.
    const std::pair<const char *, std::optional<std::int64_t>> cases[] = {
        {"2025-01-05T07:30:00Z", base},
        {"2025-01-05T07:30:00.000Z", base},
        {"2025-01-05T07:30:00.123456Z", base},
        {"2025-01-05T09:30:00+02:00", base},
        {"2025-01-05T02:30:00-0500", base},
        {"2025-01-05T13:00:00+05:30", base},
        {"2025-01-05T08:30+01", base},
        {"2025-01-05 07:30:00z", base},
        {"2025-01-05T07:30:00", base}, // wall time in the service's zone, UTC here
        {"2025-01-05", base - 7 * 3600 - 30 * 60},
        {"2025-02-30T07:30:00Z", std::nullopt},
        {"2025-01-05T24:00:00Z", std::nullopt},
        {"2025-01-05T07:30:00+25:00", std::nullopt},
        {"2025-01-05T07:30:00.Z", std::nullopt},
        {"2025-01-05T07:30:00Zjunk", std::nullopt},
        {"tomorrow", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[input, expected] : cases) {
        EXPECT_EQ(parseIsoInstant(input), expected) << input;
    }
}

// Sends each text through parseIsoInstant and back through isoUtc. Because the result must equal
// the input exactly, a year written without its leading zeros fails here even if the epoch value
// is right.
TEST(IsoUtc, WritesEveryYearWithFourDigitsSoThatItReadsBack)
{
    // A calendar file may hold any year from 1 on; an early one once came out as "226-01-05…".
    for (const char *text : {"0001-01-01T00:00:00Z", "0226-01-05T01:30:00Z", "0999-12-31T23:59:59Z",
                             "1970-01-01T00:00:00Z", "2026-03-29T01:00:00Z", "9999-12-31T23:59:59Z"}) {
        const auto epoch = parseIsoInstant(text);
        // Fatal, since the next line dereferences the optional.
        ASSERT_TRUE(epoch.has_value()) << text;
        EXPECT_EQ(isoUtc(*epoch), text);
    }
}

TEST(NormalizeTime, AcceptsHoursAndMinutesWithOrWithoutSeconds)
{
    // Accepted input comes back as HH:MM:SS, with :00 added when seconds are absent. Hours need
    // two digits, so "9:30" is refused rather than padded, and 24:00, minute 60 and second 60 are
    // out of range.
    const std::pair<const char *, std::optional<std::string>> cases[] = {
        {"09:30", "09:30:00"}, {"23:59:59", "23:59:59"}, {"00:00", "00:00:00"}, {"9:30", std::nullopt},
        {"24:00", std::nullopt}, {"12:60", std::nullopt}, {"12:30:60", std::nullopt}, {"12-30", std::nullopt},
    };
    for (const auto &[input, expected] : cases) {
        EXPECT_EQ(normalizeTime(input), expected) << input;
    }
}

// The limiter takes the current time as an argument, so a minute passes here without any sleeping.
TEST(LoginLimiter, TheTenthFailureBlocksUntilItIsAMinuteOld)
{
    LoginLimiter limiter(10, std::chrono::minutes(1));
    // An hour past the clock's epoch, so that going back one minute from t0 still gives a positive
    // time.
    const auto t0 = LoginLimiter::Clock::time_point{} + std::chrono::hours(1);
    // Nine failures at t0 + 0 s to t0 + 8 s, one short of the limit of 10.
    for (int i = 0; i < 9; ++i) {
        limiter.recordFailure("k", t0 + std::chrono::seconds(i));
    }
    EXPECT_FALSE(limiter.blocked("k", t0 + std::chrono::seconds(9)));
    limiter.recordFailure("k", t0 + std::chrono::seconds(9));
    EXPECT_TRUE(limiter.blocked("k", t0 + std::chrono::seconds(10)));
    // Failures are counted per key; blocking "k" leaves "other" alone.
    EXPECT_FALSE(limiter.blocked("other", t0 + std::chrono::seconds(10)));
    EXPECT_TRUE(limiter.blocked("k", t0 + std::chrono::seconds(59)));
    // The minute counts from the earliest failure: at 60 s the one at t0 is exactly a minute old
    // while the tenth is only 51 s old, and the block is already gone.
    EXPECT_FALSE(limiter.blocked("k", t0 + std::chrono::seconds(60)));
}

// Drives the backoff with a made-up clock: admit returns the wait still owed, or nothing when an
// attempt may go ahead, and failed and succeeded report how the attempt ended.
TEST(LoginBackoff, DelaysDoubleAfterTheFreeFailuresStopAtTheCapAndAreForgotten)
{
    using namespace std::chrono_literals;
    // Two free failures, a first delay of 1 s, a cap of 4 s, and failures forgotten after an hour.
    LoginBackoff backoff(BackoffPolicy{2, 1000ms, 4000ms, 3600s});
    auto t = LoginBackoff::Clock::time_point{} + 1h;
    // Captures t by reference, so each call uses the time the test has moved on to. It also checks
    // that the attempt was allowed before it counts as failed.
    auto fail = [&] {
        ASSERT_FALSE(backoff.admit("k", t).has_value());
        backoff.failed("k", t);
    };
    fail();
    fail();
    struct Step {
        std::chrono::milliseconds wait; // the delay owed after the failures so far
    };
    // After 2 free failures: 1 s, then 2 s, then the 4 s cap for good.
    for (const auto &step : {Step{1000ms}, Step{2000ms}, Step{4000ms}, Step{4000ms}}) {
        auto owed = backoff.admit("k", t);
        ASSERT_TRUE(owed.has_value());
        EXPECT_EQ(*owed, step.wait);
        // One millisecond before the wait is over the key is still held back.
        EXPECT_EQ(backoff.admit("k", t + step.wait - 1ms).has_value(), true);
        // Moves exactly to the end of the wait, where fail() demands to be admitted, and that
        // failure sets up the next step's longer delay. The attempts fall at 0, 1, 3, 7 and 11 s
        // from the start.
        t += step.wait;
        fail();
    }
    EXPECT_FALSE(backoff.admit("other", t).has_value());
    // An hour of quiet forgives; so does a success.
    t += 3600s;
    fail();
    // This second failure at the same instant is what proves the count was reset: with the old
    // count kept, the failure before it would already owe a delay.
    fail();
    EXPECT_TRUE(backoff.admit("k", t).has_value());
    backoff.succeeded("k");
    // The time has not moved since the delay was owed, so only the success can have cleared it.
    EXPECT_FALSE(backoff.admit("k", t).has_value());
}

// The second argument of parseCommandLine carries the demo password from the environment, passed
// in so that the test need not touch real variables.
TEST(CommandLine, ReadsTheServeOptions)
{
    auto cmd = parseCommandLine({"--db", "x.sqlite", "--listen", "0.0.0.0:0", "--seed-demo", "--access-ttl", "60",
                                 "--max-upload-bytes", "1000"},
                                std::string("from-env"));
    EXPECT_EQ(cmd.kind, CommandLine::Kind::Serve);
    EXPECT_EQ(cmd.serve.host, "0.0.0.0");
    EXPECT_EQ(cmd.serve.port, 0);
    EXPECT_TRUE(cmd.serve.seedDemo);
    EXPECT_EQ(cmd.serve.demoPassword, "from-env");
    EXPECT_EQ(cmd.serve.settings.tokens.accessTtl, 60);
    EXPECT_EQ(cmd.serve.settings.maxUploadBytes, 1000);
    // With no directory option given, the data directory is the database path with ".files"
    // appended.
    EXPECT_EQ(cmd.serve.settings.dataDir, "x.sqlite.files");

    auto chosen = parseCommandLine({"--db", "x", "--demo-password", "given"}, std::string("from-env"));
    // A password on the command line wins over the one from the environment.
    EXPECT_EQ(chosen.serve.demoPassword, "given");

    auto limits = parseCommandLine({"--db", "x", "--login-delay-ms", "250", "--signups-per-hour", "3"}, std::nullopt);
    EXPECT_EQ(limits.serve.settings.logins.baseDelay, std::chrono::milliseconds(250));
    EXPECT_EQ(limits.serve.settings.signupsPerHour, 3);
    // The same two settings left out, to pin their defaults: 1000 ms and 20.
    auto defaults = parseCommandLine({"--db", "x"}, std::nullopt);
    EXPECT_EQ(defaults.serve.settings.logins.baseDelay, std::chrono::milliseconds(1000));
    EXPECT_EQ(defaults.serve.settings.signupsPerHour, 20);
}

TEST(CommandLine, RefusesMissingAndMalformedValues)
{
    // From the third row on each carries --db x, so a refusal there cannot come from a missing
    // database. 70000 is above the highest port, 65535, and the sixth row ends where a value
    // should follow.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--listen", "127.0.0.1:8000"},
        {"--db", "x", "--listen", "8000"},
        {"--db", "x", "--listen", "127.0.0.1:70000"},
        {"--db", "x", "--access-ttl", "-1"},
        {"--db", "x", "--access-ttl"},
        {"--db", "x", "--public-url", "ftp://host"},
        {"--db", "x", "--frobnicate"},
        {"--db", "x", "--login-delay-ms", "0"},
        {"--db", "x", "--signups-per-hour", "none"},
        {"import-ics", "--db", "x", "--user", "a@example.com", "file.ics"},
        {"import-ics", "--db", "x", "--user", "a@example.com", "--feed", "F", "--colour", "red", "file.ics"},
    };
    for (const auto &args : cases) {
        // The cast drops the result, as only the exception matters; the arguments are printed to
        // show which row was let through.
        EXPECT_THROW((void)parseCommandLine(args, std::nullopt), UsageError) << ::testing::PrintToString(args);
    }
}

} // namespace
} // namespace orvel::server
