// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include <sstream>

namespace orvel::servertest {
namespace {

using boost::json::object;

// Posts 9 bodies to each of 5 routes, 45 requests in all, to show that they share one way of
// refusing bad JSON.
TEST(Robustness, MalformedOrNonObjectJsonIs400WithADetail)
{
    auto person = newPerson(sharedServer(), "malformed");
    // Some of these are valid JSON but not an object, such as 42 and null. Others have text after
    // the object, bytes that are not UTF-8, or 100 nested arrays left open.
    const std::string bodies[] = {"{", "{\"title\": }", "[1, 2]", "\"a text\"", "42", "null",
                                  "{\"title\": \"a\"} trailing", "\xff\xfe", std::string(100, '[')};
    const char *paths[] = {"/api/todos/", "/api/categories/", "/api/shares/", "/api/auth/token/", "/api/auth/register/"};
    for (const char *path : paths) {
        for (const auto &body : bodies) {
            auto reply = person.api().send("POST", path, body);
            // Fatal, so that a wrong kind of answer is described before the next line tries to
            // read it as an object.
            ASSERT_EQ(reply.status, 400) << path << " " << body << ": " << describe(reply);
            EXPECT_FALSE(text(reply.object(), "detail").empty()) << path << " " << body;
        }
    }
    auto patched = person.api().send("PATCH", "/api/auth/me/", "{oops");
    EXPECT_EQ(patched.status, 400);
    // The account still works after all the refusals.
    EXPECT_EQ(person.api().get("/api/auth/me/").status, 200);
}

TEST(Robustness, AHugeJsonBodyIs413AndTheServerCarriesOn)
{
    auto person = newPerson(sharedServer(), "huge");
    // A well-formed object with a 2 MiB title, so its size is the only reason to refuse it.
    std::string big = "{\"title\": \"" + std::string(2 * 1024 * 1024, 'a') + "\"}";
    auto reply = person.api().send("POST", "/api/todos/", big);
    EXPECT_EQ(reply.status, 413);
    EXPECT_FALSE(text(reply.object(), "detail").empty());
    std::string beyondAnyLimit(40 * 1024 * 1024, ' ');
    EXPECT_EQ(person.api().send("POST", "/api/todos/", beyondAnyLimit).status, 413);
    // The same client must still be served after two bodies it was refused.
    EXPECT_EQ(person.api().get("/api/todos/").status, 200);
}

TEST(Robustness, UnknownAndForeignIdsAre404)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "idowner");
    auto other = newPerson(server, "idother");
    auto created = owner.api().post("/api/todos/", object{{"title", "mine"}});
    const std::string mine = "/api/todos/" + std::to_string(idOf(created)) + "/";
    const std::string paths[] = {"/api/todos/999999999/", "/api/todos/0/", "/api/todos/99999999999999999999999/", mine};
    for (const auto &path : paths) {
        EXPECT_EQ(other.api().get(path).status, 404) << path;
        EXPECT_EQ(other.api().patch(path, object{{"completed", true}}).status, 404) << path;
        EXPECT_EQ(other.api().del(path).status, 404) << path;
    }
    EXPECT_EQ(other.api().post("/api/invitations/999999/accept/", nullptr).status, 404);
    EXPECT_EQ(other.api().del("/api/attachments/999999/").status, 404);
    EXPECT_EQ(other.api().get("/api/shares/?todo=" + std::to_string(idOf(created))).status, 404);
    auto unknown = other.api().get("/api/nothing-here/");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_FALSE(text(unknown.object(), "detail").empty());
    EXPECT_EQ(owner.api().get(mine).object().at("completed"), false);
}

// Runs a separate server, since the exact request count at the end would be upset by requests from
// other tests.
TEST(Robustness, TheLogHasOneLinePerRequestAndNoSecrets)
{
    ServerProcess server;
    TestClient api(server.host(), server.port());
    auto account = testkit::signUp(api, "logged");
    auto group = api.post("/api/categories/", object{{"name", "G"}, {"color", nullptr}, {"parent", nullptr}});
    const std::string groupId = std::to_string(idOf(group));
    api.get("/api/todos/?category=" + groupId);
    auto link = api.post("/api/public-links/", object{{"category", idOf(group)}});
    const std::string url = text(link.object(), "url");
    api.getUrl(url);
    api.post("/api/auth/token/refresh/", object{{"refresh", account.refresh}});
    api.get("/api/auth/me/");
    // Puts the email and password in a form body. Its status is not checked; what matters is that
    // the password stays out of the log.
    api.send("POST", "/api/auth/token/", "email=" + account.email + "&password=" + account.password,
             "application/x-www-form-urlencoded");
    // Stopped before the log is read, so no more lines can be added while it is examined.
    server.stop();

    const std::string log = server.log();
    // The text after the last slash of the public URL is the link's token, which counts as a
    // secret like the password and both session tokens.
    for (const std::string &secret : {account.password, account.access, account.refresh,
                                      url.substr(url.rfind('/') + 1)}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "secret in log:\n" << log;
    }
    // The parameter's name is kept and its value left out, so the line ends in "category=" with
    // nothing behind it.
    EXPECT_NE(log.find("GET /api/todos/?category= 200 "), std::string::npos) << log;
    EXPECT_EQ(log.find("category=" + groupId), std::string::npos) << log;
    EXPECT_NE(log.find("POST /api/auth/register/ 201 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /p/<token> 200 "), std::string::npos) << log;
    std::istringstream lines(log);
    std::string line;
    int requests = 0;
    while (std::getline(lines, line)) {
        // Counts only lines that start with a method used here, which passes over anything else
        // the server logs.
        if (line.rfind("GET ", 0) == 0 || line.rfind("POST ", 0) == 0) {
            ++requests;
            EXPECT_EQ(line.substr(line.size() - 2), "ms") << line;
        }
    }
    EXPECT_EQ(requests, 8);
}

TEST(Robustness, SigtermStopsCleanlyAndKeepsEveryWrite)
{
    ServerProcess server;
    TestClient api(server.host(), server.port());
    auto account = testkit::signUp(api, "durable");
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(api.post("/api/todos/", object{{"title", "task " + std::to_string(i)}}).status, 201);
    }
    // Zero is the exit status of an orderly stop.
    EXPECT_EQ(server.stop(), 0);
    server.restart();
    TestClient again(server.host(), server.port());
    auto login = again.post("/api/auth/token/", object{{"email", account.email}, {"password", account.password}});
    ASSERT_EQ(login.status, 200);
    again.token = text(login.object(), "access");
    EXPECT_EQ(again.get("/api/todos/").array().size(), 5U);
}

} // namespace
} // namespace orvel::servertest
