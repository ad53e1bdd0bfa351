// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Requests served from memory, without a socket: the path the route fuzzer drives.
#include "server_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace orvel::server {
namespace {

// Sets up a scratch folder for each test and options whose database and files directory lie inside
// it. A test builds its own ServerApp from those options and hands it raw request bytes through
// serveBytes, which returns the answer as one string, status line first. The app is a local of the
// test body, so it is destroyed before the fixture's destructor deletes the folder under it.
class InProcess : public ::testing::Test {
protected:
    InProcess()
    {
        // Creates the parent folder as well, which the database path on the next line needs.
        std::filesystem::create_directories(folder / "files");
        options.dbPath = (folder / "service.sqlite3").string();
        options.settings.dataDir = folder / "files";
        options.settings.publicUrl = "http://127.0.0.1:8000";
    }
    ~InProcess() override { std::filesystem::remove_all(folder); }

    // The process id keeps test programs running at the same time apart. Tests within one process
    // reuse the same path in turn, which works because the destructor removes it after each.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvel-in-process-" + std::to_string(::getpid()));
    ServeOptions options;
};

TEST_F(InProcess, AnswersThroughRoutingScreeningAndTheTokenCheck)
{
    ServerApp app(options);
    // One app serves all rows in order, so a refused request must not disturb the next one.
    const struct {
        std::string request;
        std::string statusLine;
        std::string bodyPart;
    } cases[] = {
        {"GET /api/todos/ HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 401", "Authentication credentials"},
        {"GET /api/todos/ HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer nope\r\n\r\n", "HTTP/1.1 401",
         "Your session has expired"},
        {"GET /api/nowhere/ HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404", "Not found."},
        {"POST /api/todos/ HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n{}",
         "HTTP/1.1 415", "Send the body as JSON"},
        {"POST /api/auth/register/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Content-Length: 7\r\n\r\n[1,2,3]",
         "HTTP/1.1 400", ""},
    };
    for (const auto &c : cases) {
        const std::string answer = app.serveBytes(c.request);
        // Only the prefix is compared: "HTTP/1.1 401" is 12 characters, and the reason phrase
        // after it may read as it likes.
        EXPECT_EQ(answer.substr(0, c.statusLine.size()), c.statusLine) << c.request << "\n" << answer;
        EXPECT_NE(answer.find(c.bodyPart), std::string::npos) << answer;
    }
}

TEST_F(InProcess, SignsUpAndUsesTheTokenItGets)
{
    ServerApp app(options);
    const std::string body = R"({"email":"ann@example.org","username":"ann","name":"Ann","password":"a long password"})";
    const std::string signUp = app.serveBytes("POST /api/auth/register/ HTTP/1.1\r\nHost: x\r\n"
                                              "Content-Type: application/json\r\nContent-Length: "
                                              + std::to_string(body.size()) + "\r\n\r\n" + body);
    // Fatal, because the token below is cut out of this answer.
    ASSERT_EQ(signUp.substr(0, 12), "HTTP/1.1 201") << signUp;
    const std::size_t at = signUp.find("\"access\":\"");
    ASSERT_NE(at, std::string::npos);
    // The marker "access":" is 10 characters long, so the token starts at at + 10 and runs to the
    // next quote. This relies on JSON written without spaces around the colon.
    const std::string token = signUp.substr(at + 10, signUp.find('"', at + 10) - at - 10);

    // Must go to the same app object that issued the token.
    const std::string me = app.serveBytes("GET /api/auth/me/ HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token
                                          + "\r\n\r\n");
    EXPECT_EQ(me.substr(0, 12), "HTTP/1.1 200") << me;
    EXPECT_NE(me.find("\"username\":\"ann\""), std::string::npos) << me;
}

} // namespace
} // namespace orvel::server
