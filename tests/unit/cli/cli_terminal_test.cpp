// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "cli/cli_args.h"
#include "cli/cli_runner.h"
#include "platform/memory_secure_store.h"
#include "support/await_task.h"
#include "support/scripted_peer.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::CannedResponse;

// A service that answers with a crafted title: it clears the screen, retitles the window, turns
// the text red and returns the carriage, in C0 (ESC, BEL, CR) and C1 (CSI) controls.
struct CraftedService {
    test::ScriptedPeer peer;
    MemorySecureStore secrets;
    QString out;
    QString err;

    // Both tokens are stored before a command runs, and the handler looks only at the request
    // target, so their values play no part in the answer.
    CraftedService()
    {
        secrets.setValue(kAccessTokenKey, QStringLiteral("acc"));
        secrets.setValue(kRefreshTokenKey, QStringLiteral("ref"));
        peer.setHandler([](const test::RecordedRequest& request) {
            if (request.target.startsWith("/api/todos/"))
                return CannedResponse::json(
                    200, R"([{"id":1,"title":"\u001b[2J\u001b]0;owned\u0007\u001b[31mPay\u009b0m\rnow\tat once"}])");
            return CannedResponse::json(200, "[]");
        });
    }

    // Appends the peer's address so that the command talks to the scripted service, then waits for
    // it and returns its exit code. Printed text gathers in out and err across calls, so a test
    // that needs a clean buffer takes a new CraftedService.
    int run(QStringList args)
    {
        args << QStringLiteral("--api") << peer.baseUrl();
        const auto parsed = parseCliArgs(args);
        // A failed expectation does not stop here, so arguments that do not parse also make
        // std::get below throw.
        EXPECT_TRUE(std::holds_alternative<CliArgs>(parsed));
        CliIo io;
        io.out = [this](const QString& text) { out += text; };
        io.err = [this](const QString& text) { err += text; };
        io.password = [] { return std::optional<QString>(); };
        return test::awaitTask(runCli(std::get<CliArgs>(parsed), secrets, io));
    }
};

TEST(CliTerminal, ControlCharactersFromTheServicePrintAsReplacementCharacters)
{
    CraftedService service;
    ASSERT_EQ(service.run({QStringLiteral("list")}), 0) << service.err.toStdString();
    for (const char16_t control : {u'\u001b', u'\u0007', u'\u009b', u'\r'})
        EXPECT_FALSE(service.out.contains(QChar(control))) << int(control);
    // Each control becomes one U+FFFD and the printable rest of its sequence stays: ESC [2J reads
    // as the mark and "[2J". BEL followed by ESC gives two marks in a row, and the tab passes
    // unchanged.
    EXPECT_TRUE(service.out.contains(
        QStringLiteral("\uFFFD[2J\uFFFD]0;owned\uFFFD\uFFFD[31mPay\uFFFD0m\uFFFDnow\tat once")))
        << service.out.toStdString();
}

TEST(CliTerminal, TheJsonFormCarriesTheTextAsSentEscapedByJson)
{
    CraftedService service;
    ASSERT_EQ(service.run({QStringLiteral("list"), QStringLiteral("--json")}), 0) << service.err.toStdString();
    EXPECT_FALSE(service.out.contains(QChar(u'\u001b')));
    EXPECT_TRUE(service.out.contains(QStringLiteral("\\u001b[2J"))) << service.out.toStdString();
    const boost::json::value answer = boost::json::parse(service.out.toStdString());
    EXPECT_EQ(QString::fromStdString(std::string(answer.at("tasks").at(0).at("title").as_string())),
              QStringLiteral("\u001b[2J\u001b]0;owned\u0007\u001b[31mPay\u009b0m\rnow\tat once"));
}

} // namespace
} // namespace orvel
