// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include <thread>

namespace orvel::servertest {
namespace {

using boost::json::object;

TEST(Auth, SignUpAnswersTokensAndTheUserForm)
{
    auto &server = sharedServer();
    TestClient api(server.host(), server.port());
    const std::string name = uniqueName("kim");
    auto reply = api.post("/api/auth/register/",
                          object{{"email", name + "@example.com"}, {"username", name}, {"name", "Kim Lee"},
                                 {"password", "long enough"}});
    ASSERT_EQ(reply.status, 201) << describe(reply);
    auto body = reply.object();
    EXPECT_FALSE(text(body, "access").empty());
    EXPECT_FALSE(text(body, "refresh").empty());
    EXPECT_NE(text(body, "access"), text(body, "refresh"));
    const auto &user = body.at("user").as_object();
    EXPECT_EQ(text(user, "email"), name + "@example.com");
    EXPECT_EQ(text(user, "username"), name);
    EXPECT_EQ(text(user, "name"), "Kim Lee");
    EXPECT_EQ(user.at("week_starts_on"), 0);
    EXPECT_EQ(user.at("show_weekend"), false);

    api.token = text(body, "access");
    auto me = api.get("/api/auth/me/");
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.object().at("id"), user.at("id"));
}

TEST(Auth, LoginTakesAnEmailAddressOrAUserNameInAnyCase)
{
    auto &server = sharedServer();
    auto person = newPerson(server, "login");
    const auto &a = person.account;
    std::string upperEmail = a.email;
    for (char &c : upperEmail) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    TestClient api(server.host(), server.port());
    for (const std::string &login : {a.email, a.username, upperEmail}) {
        auto reply = api.post("/api/auth/token/", object{{"email", login}, {"password", a.password}});
        ASSERT_EQ(reply.status, 200) << login << ": " << describe(reply);
        EXPECT_EQ(reply.object().at("user").as_object().at("id"), a.id);
    }
    auto wrong = api.post("/api/auth/token/", object{{"email", a.username}, {"password", "not the password"}});
    EXPECT_EQ(wrong.status, 401);
    EXPECT_FALSE(text(wrong.object(), "detail").empty());
}

TEST(Auth, SignUpRefusalsNameTheFieldInUserNameEmailPasswordOrder)
{
    auto &server = sharedServer();
    auto taken = newPerson(server, "taken");
    TestClient api(server.host(), server.port());
    struct Case {
        const char *what;
        object body;
        std::vector<std::string> keys;
    };
    const std::string fresh = uniqueName("fresh");
    const Case cases[] = {
        {"short user name", {{"email", fresh + "@example.com"}, {"username", "ab"}, {"password", "12345678"}},
         {"username"}},
        {"user name taken in another case",
         {{"email", fresh + "@example.com"}, {"username", "TAKEN" + taken.account.username.substr(5)},
          {"password", "12345678"}},
         {"username"}},
        {"e-mail taken", {{"email", taken.account.email}, {"username", fresh}, {"password", "12345678"}}, {"email"}},
        {"bad e-mail", {{"email", "no-at-sign"}, {"username", fresh}, {"password", "12345678"}}, {"email"}},
        {"short password", {{"email", fresh + "@example.com"}, {"username", fresh}, {"password", "1234567"}},
         {"password"}},
        {"everything wrong", {{"password", "x"}, {"email", "bad"}, {"username", "a"}},
         {"username", "email", "password"}},
        {"wrong types", {{"email", 5}, {"username", true}, {"password", object{}}}, {"username", "email", "password"}},
    };
    for (const auto &c : cases) {
        auto reply = api.post("/api/auth/register/", c.body);
        ASSERT_EQ(reply.status, 400) << c.what << ": " << describe(reply);
        auto body = reply.object();
        std::vector<std::string> keys;
        for (const auto &[k, v] : body) {
            keys.emplace_back(k);
            ASSERT_TRUE(v.is_array() && !v.as_array().empty() && v.as_array()[0].is_string()) << c.what;
        }
        EXPECT_EQ(keys, c.keys) << c.what;
    }
}

TEST(Auth, ProfileChangesAreCheckedAndKept)
{
    auto &server = sharedServer();
    auto person = newPerson(server, "profile");
    auto ok = person.api().patch("/api/auth/me/", object{{"name", "Pat"}, {"week_starts_on", 6}, {"show_weekend", true}});
    ASSERT_EQ(ok.status, 200) << describe(ok);
    auto me = person.api().get("/api/auth/me/").object();
    EXPECT_EQ(text(me, "name"), "Pat");
    EXPECT_EQ(me.at("week_starts_on"), 6);
    EXPECT_EQ(me.at("show_weekend"), true);

    struct Case {
        object body;
        const char *field;
    };
    const Case bad[] = {
        {{{"week_starts_on", 7}}, "week_starts_on"},
        {{{"week_starts_on", "1"}}, "week_starts_on"},
        {{{"show_weekend", "yes"}}, "show_weekend"},
        {{{"username", "x"}}, "username"},
        {{{"email", "nope"}}, "email"},
    };
    for (const auto &c : bad) {
        auto reply = person.api().patch("/api/auth/me/", c.body);
        ASSERT_EQ(reply.status, 400) << c.field;
        EXPECT_TRUE(reply.object().contains(c.field)) << describe(reply);
    }
    EXPECT_EQ(person.api().get("/api/auth/me/").object().at("week_starts_on"), 6);
}

TEST(Auth, MissingOrUnknownTokensAreRefusedWith401AndADetail)
{
    auto &server = sharedServer();
    TestClient api(server.host(), server.port());
    auto none = api.get("/api/todos/");
    EXPECT_EQ(none.status, 401);
    EXPECT_FALSE(text(none.object(), "detail").empty());
    EXPECT_EQ(none.header("WWW-Authenticate"), "Bearer");

    api.token = "made-up-token";
    EXPECT_EQ(api.get("/api/todos/").status, 401);

    httplib::Client raw(server.host(), server.port());
    auto basic = raw.Get("/api/auth/me/", {{"Authorization", "Basic dXNlcjpwYXNz"}});
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->status, 401);
}

TEST(Auth, RefreshRotatesTheTokensAndConcurrentRenewalsAllSucceed)
{
    auto &server = sharedServer();
    auto person = newPerson(server, "rotate");
    TestClient api(server.host(), server.port());
    auto first = api.post("/api/auth/token/refresh/", object{{"refresh", person.account.refresh}});
    ASSERT_EQ(first.status, 200) << describe(first);
    auto pair = first.object();
    EXPECT_NE(text(pair, "refresh"), person.account.refresh);
    api.token = text(pair, "access");
    EXPECT_EQ(api.get("/api/auth/me/").status, 200);

    // A client that renews once per call sends the old token again right away: still accepted.
    auto second = api.post("/api/auth/token/refresh/", object{{"refresh", person.account.refresh}});
    EXPECT_EQ(second.status, 200);

    auto bad = api.post("/api/auth/token/refresh/", object{{"refresh", "nonsense"}});
    EXPECT_EQ(bad.status, 401);
    auto missing = api.post("/api/auth/token/refresh/", object{});
    EXPECT_EQ(missing.status, 400);
}

TEST(Auth, AUsedRefreshTokenIsDeadOnceTheGraceTimeIsOver)
{
    ServerProcess server({"--refresh-grace", "0"});
    TestClient api(server.host(), server.port());
    auto account = testkit::signUp(api, "graceless");
    auto first = api.post("/api/auth/token/refresh/", object{{"refresh", account.refresh}});
    ASSERT_EQ(first.status, 200);
    auto again = api.post("/api/auth/token/refresh/", object{{"refresh", account.refresh}});
    EXPECT_EQ(again.status, 401);
    auto next = api.post("/api/auth/token/refresh/", object{{"refresh", text(first.object(), "refresh")}});
    EXPECT_EQ(next.status, 200);
}

TEST(Auth, AnExpiredAccessTokenIs401AndTheRefreshTokenStillRenews)
{
    ServerProcess server({"--access-ttl", "0"});
    TestClient api(server.host(), server.port());
    auto account = testkit::signUp(api, "expiring");
    auto me = api.get("/api/auth/me/");
    EXPECT_EQ(me.status, 401);
    EXPECT_FALSE(text(me.object(), "detail").empty());
    auto renewed = api.post("/api/auth/token/refresh/", object{{"refresh", account.refresh}});
    EXPECT_EQ(renewed.status, 200);
}

TEST(Auth, TenFailedLoginsInAMinuteBlockTheAccountAndTheAddress)
{
    ServerProcess server;
    TestClient api(server.host(), server.port());
    auto account = testkit::signUp(api, "target");
    api.token.clear();
    for (int i = 0; i < 10; ++i) {
        auto reply = api.post("/api/auth/token/", object{{"email", account.email}, {"password", "guess " + std::to_string(i)}});
        ASSERT_EQ(reply.status, 401) << "attempt " << i;
    }
    auto blocked = api.post("/api/auth/token/", object{{"email", account.email}, {"password", account.password}});
    EXPECT_EQ(blocked.status, 429);
    EXPECT_FALSE(text(blocked.object(), "detail").empty());
    // The same address is blocked for other accounts too.
    auto other = api.post("/api/auth/token/", object{{"email", "someone-else"}, {"password", "whatever1"}});
    EXPECT_EQ(other.status, 429);
}

} // namespace
} // namespace orvel::servertest
