// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "e2e/cli_fixture.h"

#include <QFile>

#include <sys/stat.h>

namespace orvel::test {
namespace {

using CliAccount = CliTest;

// Follows one account through its whole session. Nothing but the token file links the commands, so
// whoami after each step tells whether a session is there.
TEST_F(CliAccount, RegisterWhoamiLogoutAndLoginAgain)
{
    const auto registered = cli->registerAccount(QStringLiteral("kim"));
    ASSERT_EQ(registered.code, 0) << registered.err.toStdString();
    EXPECT_EQ(registered.out, QStringLiteral("Logged in as KIM.\n"));
    // The password is never echoed, neither on output nor on error.
    EXPECT_FALSE(registered.out.contains(QString::fromUtf8(CliProcess::password)));
    EXPECT_FALSE(registered.err.contains(QString::fromUtf8(CliProcess::password)));
    // The token file was made private from the start.
    struct stat info {};
    // The mask drops the file type bits and keeps the permissions; 0600 lets the owner read and
    // write and gives group and others nothing.
    ASSERT_EQ(::stat(QFile::encodeName(cli->tokenFile(QStringLiteral("kim"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const auto whoami = cli->run(QStringLiteral("kim"), args({"whoami"}));
    EXPECT_EQ(whoami.code, 0);
    EXPECT_TRUE(whoami.out.contains(QStringLiteral("kim@example.com"))) << whoami.out.toStdString();
    EXPECT_TRUE(whoami.out.contains(QStringLiteral("Monday")));

    EXPECT_EQ(cli->run(QStringLiteral("kim"), args({"logout"})).out, QStringLiteral("Logged out.\n"));
    const auto after = cli->run(QStringLiteral("kim"), args({"whoami"}));
    // Being logged out is exit code 1, not the 2 that bad usage gives.
    EXPECT_EQ(after.code, 1);
    EXPECT_EQ(after.err, QStringLiteral("orvel-cli: You are not logged in. Run: orvel-cli login IDENTIFIER\n"));

    // By user name, with the password from the environment this time.
    const auto login = cli->run(QStringLiteral("kim"), args({"login", "kim"}), {},
                                {QStringLiteral("ORVEL_PASSWORD=") + QString::fromUtf8(CliProcess::password)});
    EXPECT_EQ(login.code, 0) << login.err.toStdString();
    // A login that printed success without storing new tokens would fail here.
    EXPECT_EQ(cli->run(QStringLiteral("kim"), args({"whoami"})).code, 0);
}

// Exit code 1 stands for a request that was refused, 2 for a command that could not be carried out
// as given, such as a missing password or an unknown filter value.
TEST_F(CliAccount, RefusalsAndBadUsageHaveTheirExitCodes)
{
    ASSERT_EQ(cli->registerAccount(QStringLiteral("kim")).code, 0);
    struct Case {
        const char* name;
        QStringList args;
        QByteArray input;
        int code;
        // Left empty where the wording is not pinned down; the loop then checks only the program's
        // prefix.
        QString err;
    };
    // Each row has a single reason to fail. The taken user name, for one, comes with a new email
    // address and a valid password, so only the name can clash.
    const Case cases[] = {
        {"wrong password", args({"login", "kim"}), "not the password\n", 1,
         QStringLiteral("orvel-cli: No account matches that email or user name and password.\n")},
        {"no password", args({"login", "kim"}), "", 2,
         QStringLiteral("orvel-cli: No password given: type it on one line of standard input or set "
                        "ORVEL_PASSWORD.\n")},
        {"taken user name", args({"register", "other@example.com", "kim", "Other"}), CliProcess::password + "\n", 1,
         QStringLiteral("orvel-cli: That user name is taken.\n")},
        {"unknown task", args({"delete", "9999"}), {}, 1, {}},
        {"bad usage", args({"list", "--filter", "soon"}), {}, 2,
         QStringLiteral("orvel-cli: --filter must be all, today, active or completed, not \"soon\".\n"
                        "Run 'orvel-cli --help' for usage.\n")},
    };
    for (const Case& c : cases) {
        const auto result = cli->run(QStringLiteral("kim"), c.args, c.input);
        EXPECT_EQ(result.code, c.code) << c.name << ": " << result.err.toStdString();
        if (!c.err.isEmpty())
            EXPECT_EQ(result.err, c.err) << c.name;
        else
            EXPECT_TRUE(result.err.startsWith(QStringLiteral("orvel-cli: "))) << c.name;
        // Errors belong on standard error alone, so a script reading standard output gets nothing
        // from a failed command.
        EXPECT_TRUE(result.out.isEmpty()) << c.name << ": " << result.out.toStdString();
    }
    // None of the refusals above cost the session.
    EXPECT_EQ(cli->run(QStringLiteral("kim"), args({"whoami"})).code, 0);
}

TEST_F(CliAccount, UnreachableServiceKeepsTheSession)
{
    ASSERT_EQ(cli->registerAccount(QStringLiteral("kim")).code, 0);
    // Port 1 on this machine: nothing listens there.
    for (const char* command : {"list", "whoami", "week"}) {
        // `--api` points just this one command elsewhere; the account and its token file stay the
        // same.
        const auto result = cli->run(QStringLiteral("kim"), args({"--api", "http://127.0.0.1:1", command}));
        EXPECT_EQ(result.code, 1) << command;
        EXPECT_EQ(result.err, QStringLiteral("orvel-cli: Could not reach the server. Check your connection.\n"))
            << command;
    }
    // Without `--api` the command goes to the fixture's server again. It succeeds only if none of
    // the three failures above threw the tokens away.
    EXPECT_EQ(cli->run(QStringLiteral("kim"), args({"whoami"})).code, 0);

    // Plain http was accepted for the loopback address above, where the command got as far as
    // failing to connect and ended with 1. With another host the option itself is turned down,
    // hence 2 and a message that names `--api`.
    const auto insecure = cli->run(QStringLiteral("kim"), args({"--api", "http://tasks.example.com", "list"}));
    EXPECT_EQ(insecure.code, 2);
    EXPECT_TRUE(insecure.err.contains(QStringLiteral("--api: "))) << insecure.err.toStdString();
}

// The tokens in the file are still valid here; its permissions alone make the command stop.
TEST_F(CliAccount, TokenFileOpenToOthersIsRefused)
{
    ASSERT_EQ(cli->registerAccount(QStringLiteral("kim")).code, 0);
    const QString file = cli->tokenFile(QStringLiteral("kim"));
    // 0644 adds read access for group and others to the 0600 the file was created with.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    const auto result = cli->run(QStringLiteral("kim"), args({"whoami"}));
    EXPECT_EQ(result.code, 2);
    // The path stands in the message twice, and the one `arg` call fills both places.
    EXPECT_EQ(result.err, QStringLiteral("orvel-cli: The token file %1 can be read or changed by other users "
                                         "(mode 0644). Make it private with: chmod 600 %1\n")
                              .arg(file));
}

} // namespace
} // namespace orvel::test
