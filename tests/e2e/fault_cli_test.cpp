// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// orvel-cli through a fault-injecting proxy to a real orvel-server: each command ends, in time,
// with exit status 1 and the text the user is shown, and sends no change twice.
#include "support/cli_process.h"
#include "support/fault_proxy.h"
#include "support/lists.h"
#include "support/server_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvel::test {
namespace {

// argsFor spells this name out for the login command, so the two have to be changed together.
const QString kAccount = QStringLiteral("cleo");
// Shared by the faults that leave the client without a usable answer. It must stand above kFaults,
// whose entries copy it during start-up.
const QString kUnreachable = QStringLiteral("Could not reach the server. Check your connection.");
// Kept short because each stalled case waits for the whole of it.
constexpr int kStallTimeoutMs = 300;

// Selects the arguments in argsFor and the special cases in the test body.
enum class Command { login, list, add, done, remove, reschedule };

struct CliFault {
    const char* name;
    Fault fault;
    QString text; // what the command prints after "orvel-cli: "
    // The proxy turns connections away, and the fault beside it is not used.
    bool closedPort = false;
    // The fault hits all requests, not just the one named by the command.
    bool everyCall = false;
    // Tells the test to use the short timeout, since such a run ends when the client gives up.
    [[nodiscard]] bool stalls() const { return fault.kind == Fault::Kind::stallBeforeHeaders; }
};

// What each fault must look like to the user. A JSON error answer has its detail shown word for
// word, while an HTML error page or garbled bytes give the general text. The 401 is sent to each
// call so that renewing the session fails as well; with a renewal that worked, the command could
// go on.
const CliFault kFaults[] = {
    {"closedPort", Fault::pass(), kUnreachable, true},
    {"stallBeforeHeaders", Fault::of(Fault::Kind::stallBeforeHeaders),
     QStringLiteral("The server took too long to answer.")},
    {"status500Json", Fault::json(500, R"({"detail":"The service is down for maintenance."})"),
     QStringLiteral("The service is down for maintenance.")},
    {"status502Html", Fault::html(502), kUnreachable},
    {"garble", Fault::of(Fault::Kind::garble), kUnreachable},
    {"dropAnswer", Fault::of(Fault::Kind::dropAnswer), kUnreachable},
    {"unauthorized", Fault::answer(401), QStringLiteral("Your session expired. Please log in again."), false, true},
};

// Pairs a command with the one request that matters for it. Some commands send others first, such
// as the load before a tick, and those must pass unharmed.
struct CommandCase {
    Command command;
    const char* name;
    QByteArray method; // of the request the fault hits
    // A regular expression, because the task id is not known until the test runs.
    QString path;
};

const CommandCase kCommands[] = {
    {Command::login, "login", "POST", QStringLiteral("/api/auth/token/")},
    {Command::list, "list", "GET", QStringLiteral("/api/todos/")},
    {Command::add, "add", "POST", QStringLiteral("/api/todos/")},
    {Command::done, "done", "PATCH", QStringLiteral("/api/todos/\\d+/")},
    {Command::remove, "delete", "DELETE", QStringLiteral("/api/todos/\\d+/")},
    {Command::reschedule, "reschedule", "PATCH", QStringLiteral("/api/todos/\\d+/")},
};

// GoogleTest finds this overload by the type's namespace and prints the short name in place of the
// raw bytes of the struct.
void PrintTo(const CliFault& harm, std::ostream* out)
{
    *out << harm.name;
}

void PrintTo(const CommandCase& command, std::ostream* out)
{
    *out << command.name;
}

// One server and one account serve the whole suite, as starting them for each case would be slow.
// Each case gets its own task and its own proxy. Preparing and cleaning up go straight to the
// server, so faults do not touch them.
class CliFaults : public ::testing::TestWithParam<std::tuple<CommandCase, CliFault>> {
protected:
    static void SetUpTestSuite()
    {
        s_server = new ServerFixture;
        // A missing server or program is not reported here. SetUp checks for it in each case and
        // skips or fails there, and s_cli stays null until then.
        if (!s_server->started() || CliProcess::binary().isEmpty())
            return;
        s_cli = new CliProcess(s_server->baseUrl());
        s_registered = s_cli->registerAccount(kAccount).code == 0;
        // Keeps a copy of the signed-in token file, from which SetUp restores it before each case.
        QFile tokens(s_cli->tokenFile(kAccount));
        if (tokens.open(QIODevice::ReadOnly))
            s_tokens = tokens.readAll();
    }

    static void TearDownTestSuite()
    {
        // The client goes before the server whose address it was given.
        delete s_cli;
        s_cli = nullptr;
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        // This comes first because s_cli is null without the program, and the lines below use it.
        if (CliProcess::binary().isEmpty())
            GTEST_SKIP() << "orvel-cli is not built (ORVEL_CLI_BIN is empty)";
        // A server that is not available skips the case; one that is available but did not start
        // is a failure.
        if (!s_server->available())
            GTEST_SKIP() << s_server->error().toStdString();
        ASSERT_TRUE(s_server->started()) << s_server->error().toStdString();
        ASSERT_TRUE(s_registered);
        // A failed renewal in an earlier case signed the token file out: sign it in again.
        QFile tokens(s_cli->tokenFile(kAccount));
        ASSERT_TRUE(tokens.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tokens.write(s_tokens);
        tokens.close();
        tokens.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // Added directly, before the proxy exists, so the task is there whatever the fault does.
        taskId = s_cli->add(kAccount, {QStringLiteral("Water the plants")});
        ASSERT_NE(taskId, 0);
        proxy = std::make_unique<FaultProxy>(s_server->baseUrl());
        // The proxied runs share the token file of the direct ones.
        proxied = std::make_unique<CliProcess>(proxy->baseUrl());
        // The proxied client has a token file of its own, so it must be copied after the restored
        // one is written. A session lost in the proxied run then leaves the direct client able to
        // clean up.
        QFile::copy(s_cli->tokenFile(kAccount), proxied->tokenFile(kAccount));
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, hence both checks. The result is
        // ignored, since a delete case may have removed the task already.
        if (taskId != 0 && s_cli)
            s_cli->run(kAccount, {QStringLiteral("delete"), QString::number(taskId)});
    }

    // Builds a valid command line for each case, so that a failure comes from the fault and not
    // from the arguments.
    [[nodiscard]] QStringList argsFor(Command command) const
    {
        const QString id = QString::number(taskId);
        switch (command) {
        case Command::login: return words({"login", "cleo"});
        case Command::list: return words({"list"});
        case Command::add: return words({"add", "Repot the fern"});
        case Command::done: return QStringList{QStringLiteral("done"), id};
        case Command::remove: return QStringList{QStringLiteral("delete"), id};
        case Command::reschedule:
            return QStringList{QStringLiteral("reschedule"), id, QStringLiteral("--to"), QStringLiteral("2025-06-04T09:05")};
        }
        // Not reached for the listed commands; it gives the function a value on each path.
        return {};
    }

    static inline ServerFixture* s_server = nullptr;
    static inline CliProcess* s_cli = nullptr; // straight to the service
    static inline bool s_registered = false;
    static inline QByteArray s_tokens;
    // Declared before proxied, so it is destroyed after it.
    std::unique_ptr<FaultProxy> proxy;
    std::unique_ptr<CliProcess> proxied;
    // Stays 0 until SetUp has added the task, which tells TearDown whether there is anything to
    // delete.
    std::int64_t taskId = 0;
};

// Sets up one fault, runs one command through the proxy and checks three things: exit status and
// text, the time taken, and how often the request got through to the service.
TEST_P(CliFaults, ExitsWithItsTextInTimeAndSendsNoChangeTwice)
{
    const auto& [command, harm] = GetParam();
    // The three ways exclude each other: refuse connections, harm each call, or harm the one
    // request that matches method and path.
    if (harm.closedPort)
        proxy->setRefusing(true);
    else if (harm.everyCall)
        proxy->always(harm.fault);
    else
        proxy->on(command.method, command.path, harm.fault);

    QElapsedTimer clock;
    clock.start();
    // Login reads the password from its input; the other commands get none.
    const QByteArray input = command.command == Command::login ? CliProcess::password + "\n" : QByteArray();
    const CliProcess::Result result =
        proxied->run(kAccount, argsFor(command.command), input,
                     {QStringLiteral("ORVEL_REQUEST_TIMEOUT_MS=%1").arg(harm.stalls() ? kStallTimeoutMs : 10000)});
    const qint64 took = clock.elapsed();
    proxy->setRefusing(false);

    // A read whose connection closed before any answer is sent once more by the transport, and
    // goes through; a change is never sent again.
    const bool resent = command.command == Command::list && harm.fault.kind == Fault::Kind::dropAnswer;
    if (resent) {
        EXPECT_EQ(result.code, 0) << result.err.toStdString();
    } else {
        EXPECT_EQ(result.code, 1) << result.out.toStdString();
        QString expected = QStringLiteral("orvel-cli: ") + harm.text + QLatin1Char('\n');
        // A tick that did not hold is told as such (the load before it went through).
        if (command.command == Command::done && !harm.closedPort && !harm.everyCall)
            expected = QStringLiteral("orvel-cli: Task #%1 was not changed: the service refused it or could not be "
                                      "reached.\n")
                           .arg(taskId);
        EXPECT_EQ(result.err, expected);
    }
    // Five seconds are allowed for starting and ending the process: the limit is 5300 ms for a
    // stall and 15000 ms otherwise.
    EXPECT_LT(took, (harm.stalls() ? kStallTimeoutMs : 10000) + 5000) << "the command outlived its timeout";
    // An upper limit and not an exact count, because a refused connection never reaches the
    // service.
    EXPECT_LE(proxy->forwarded(command.method, command.path), resent ? 2 : 1) << "the service got the request twice";
}

// Joins the two names, as in login_closedPort. GoogleTest accepts just letters, digits and
// underscores here and needs each name to be unique.
std::string caseName(const ::testing::TestParamInfo<CliFaults::ParamType>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// Six commands with seven faults make 42 cases.
INSTANTIATE_TEST_SUITE_P(EveryCommand, CliFaults,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kFaults)), caseName);

// With one request in three harmed at random (a fixed seed), a run of ordinary commands never
// crashes, never hangs and always ends in success or one of the known texts.
TEST(CliChaos, EveryRunEndsCleanlyUnderRandomHarm)
{
    if (CliProcess::binary().isEmpty())
        GTEST_SKIP() << "orvel-cli is not built (ORVEL_CLI_BIN is empty)";
    ServerFixture server;
    if (!server.available())
        GTEST_SKIP() << server.error().toStdString();
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    FaultProxy proxy(server.baseUrl());
    CliProcess cli(proxy.baseUrl());
    // Registering comes before the faults are switched on, so the run starts from a signed-in
    // account.
    ASSERT_EQ(cli.registerAccount(kAccount).code, 0);
    // The fixed seed repeats the same draws, which helps to reproduce a failure. The list also has
    // faults the table above leaves out, such as an answer cut short and a slow one.
    proxy.atRandom(20261215, 0.35,
                   {Fault::of(Fault::Kind::refuse), Fault::of(Fault::Kind::resetMidBody),
                    Fault::of(Fault::Kind::stallBeforeHeaders), Fault::of(Fault::Kind::truncate),
                    Fault::of(Fault::Kind::garble), Fault::of(Fault::Kind::dropAnswer), Fault::json(503, R"({"detail":"Back in five minutes."})"),
                    Fault::html(502), Fault::of(Fault::Kind::slow)});

    // The pattern is anchored at both ends and . does not match a line break, so exactly one line
    // of error text is accepted. The sentence about five minutes must match the 503 answer above.
    static const QRegularExpression known(
        QStringLiteral("^orvel-cli: (Could not reach the server\\. Check your connection\\.|The server took too long "
                       "to answer\\.|Back in five minutes\\.|Task #\\d+ was not changed: .*|There is no task #\\d+\\.)\n$"));
    const QStringList env{QStringLiteral("ORVEL_REQUEST_TIMEOUT_MS=%1").arg(kStallTimeoutMs)};
    static const QRegularExpression addedId(QStringLiteral("#(\\d+) "));
    for (int round = 0; round < 6; ++round) {
        const CliProcess::Result added = cli.run(kAccount, words({"add", "Sort the mail"}), {}, env);
        const auto match = addedId.match(added.out);
        // If the add failed there is no id to read. The commands still run, with 1, and may then
        // answer that there is no such task, which is a known text.
        const QString id = match.hasMatch() ? match.captured(1) : QStringLiteral("1");
        // The runs in braces are carried out from left to right, so the task is listed, ticked and
        // deleted in that order. Six rounds of four commands make 24 runs.
        for (const CliProcess::Result& result :
             {added, cli.run(kAccount, words({"list"}), {}, env),
              cli.run(kAccount, {QStringLiteral("done"), id}, {}, env),
              cli.run(kAccount, {QStringLiteral("delete"), id}, {}, env)}) {
            // A negative status marks a process that did not exit by itself. That ends the test at
            // once, while a wrong text below lets the other runs go on.
            ASSERT_GE(result.code, 0) << "orvel-cli crashed or hung: " << result.err.toStdString();
            if (result.code != 0) {
                // Status 2 would mean a usage error, which harm on the network must not cause.
                EXPECT_EQ(result.code, 1);
                EXPECT_TRUE(known.match(result.err).hasMatch()) << result.err.toStdString();
            }
        }
    }
}

} // namespace
} // namespace orvel::test
