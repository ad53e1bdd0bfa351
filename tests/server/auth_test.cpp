// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace orvel::servertest {
namespace {

using boost::json::object;

// The sign-up reply also acts as a login: its access token goes onto the same client and has to
// fetch the very user that the reply described, matched by id.
TEST(Auth, SignUpAnswersTokensAndTheUserForm)
{
    auto &server = sharedServer();
    TestClient api(server.host(), server.port());
    // The server is shared with other tests and refuses a taken e-mail address or user name, so a
    // fixed name here could make the outcome depend on what ran before.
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
    // The request sent neither setting, so these two lines pin the defaults of a new account: week
    // start 0 and no weekend.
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
    // The whole address is put in capitals, the domain included. The cast to unsigned char is
    // needed because toupper has undefined behaviour for negative values, which a plain char can
    // hold.
    std::string upperEmail = a.email;
    for (char &c : upperEmail) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    TestClient api(server.host(), server.port());
    // The three logins all travel in the "email" field, which accepts a user name as well. The
    // braces build a list of string copies that lives as long as the loop, so the reference stays
    // valid.
    for (const std::string &login : {a.email, a.username, upperEmail}) {
        auto reply = api.post("/api/auth/token/", object{{"email", login}, {"password", a.password}});
        ASSERT_EQ(reply.status, 200) << login << ": " << describe(reply);
        EXPECT_EQ(reply.object().at("user").as_object().at("id"), a.id);
    }
    // The name is a valid one here, so the 401 can only come from the password.
    auto wrong = api.post("/api/auth/token/", object{{"email", a.username}, {"password", "not the password"}});
    EXPECT_EQ(wrong.status, 401);
    EXPECT_FALSE(text(wrong.object(), "detail").empty());
}

// Each body is posted to the sign-up route, and the keys of the 400 answer are collected in the
// order they arrive. That list is compared whole, so an additional key, a missing key or a changed
// order fails the case.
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
    // One fresh name serves all the cases because none of them may create an account. If a case
    // were accepted, the name would be taken and later cases would report "username" too.
    const std::string fresh = uniqueName("fresh");
    const std::string strong = "plum orbit canyon";
    // Apart from the last two, each case has one bad field and keeps the others valid. The
    // other-case name replaces the five letters of "taken" by capitals, so it relies on the user
    // name starting with the word given to newPerson. "1234567" fails with seven characters, while
    // "12345678" has eight and is refused for its pattern. "everything wrong" sends the password
    // first, which shows that the order of the answer does not follow the request.
    const Case cases[] = {
        {"short user name", {{"email", fresh + "@example.com"}, {"username", "ab"}, {"password", strong}},
         {"username"}},
        {"user name taken in another case",
         {{"email", fresh + "@example.com"}, {"username", "TAKEN" + taken.account.username.substr(5)},
          {"password", strong}},
         {"username"}},
        {"e-mail taken", {{"email", taken.account.email}, {"username", fresh}, {"password", strong}}, {"email"}},
        {"bad e-mail", {{"email", "no-at-sign"}, {"username", fresh}, {"password", strong}}, {"email"}},
        {"short password", {{"email", fresh + "@example.com"}, {"username", fresh}, {"password", "1234567"}},
         {"password"}},
        // Common, systematic, blank or built from the user name: refused by the dictionary check.
        {"a common word", {{"email", fresh + "@example.com"}, {"username", fresh}, {"password", "password"}},
         {"password"}},
        {"digits in a row", {{"email", fresh + "@example.com"}, {"username", fresh}, {"password", "12345678"}},
         {"password"}},
        {"eight spaces", {{"email", fresh + "@example.com"}, {"username", fresh}, {"password", "        "}},
         {"password"}},
        {"the user name", {{"email", fresh + "@example.com"}, {"username", fresh}, {"password", fresh + "!"}},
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
        // Each key has to hold a non-empty array that starts with a string, so a client can show
        // the first message for a field without further checks.
        for (const auto &[k, v] : body) {
            keys.emplace_back(k);
            ASSERT_TRUE(v.is_array() && !v.as_array().empty() && v.as_array()[0].is_string()) << c.what;
        }
        EXPECT_EQ(keys, c.keys) << c.what;
    }
    // This pins the wording of the message, which the loop above leaves open. The password has ten
    // characters, so its length is not the reason for the refusal.
    auto weak = api.post("/api/auth/register/",
                         object{{"email", fresh + "@example.com"}, {"username", fresh}, {"password", "qwertyuiop"}});
    EXPECT_EQ(weak.object().at("password").as_array()[0], "Choose a password that is harder to guess.");
}

TEST(Auth, ProfileChangesAreCheckedAndKept)
{
    auto &server = sharedServer();
    auto person = newPerson(server, "profile");
    // Week start 6 is the highest value accepted; 7 is among the refusals below. The changes are
    // read back with a separate GET, so an echo in the PATCH reply would not be enough.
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
    // Values are not converted: the string "1" is refused although the number 1 lies in the range,
    // and "yes" does not count as true.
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
    // Two of the refused requests tried to change the week start. It must still be the 6 stored
    // earlier, so a refusal leaves the profile as it was.
    EXPECT_EQ(person.api().get("/api/auth/me/").object().at("week_starts_on"), 6);
}

TEST(Auth, MissingOrUnknownTokensAreRefusedWith401AndADetail)
{
    auto &server = sharedServer();
    TestClient api(server.host(), server.port());
    auto none = api.get("/api/todos/");
    EXPECT_EQ(none.status, 401);
    EXPECT_FALSE(text(none.object(), "detail").empty());
    // A 401 has to name the scheme the client should use, which is what HTTP asks of this status.
    EXPECT_EQ(none.header("WWW-Authenticate"), "Bearer");

    api.token = "made-up-token";
    EXPECT_EQ(api.get("/api/todos/").status, 401);

    // A bare httplib client is used to send an Authorization scheme other than Bearer. Its result
    // is false when no answer came back, so it is checked before it is dereferenced.
    httplib::Client raw(server.host(), server.port());
    auto basic = raw.Get("/api/auth/me/", {{"Authorization", "Basic dXNlcjpwYXNz"}});
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->status, 401);
}

// The requests go out one after another. Sending the old refresh token a second time stands for
// two callers that renew at nearly the same moment with the same token.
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

    // An unknown token is a failed sign-in and gives 401, while a body without the field is a
    // malformed request and gives 400.
    auto bad = api.post("/api/auth/token/refresh/", object{{"refresh", "nonsense"}});
    EXPECT_EQ(bad.status, 401);
    auto missing = api.post("/api/auth/token/refresh/", object{});
    EXPECT_EQ(missing.status, 400);
}

TEST(Auth, AUsedRefreshTokenOnceTheGraceTimeIsOverEndsTheWholeSession)
{
    // The grace time is a start-up option, so this test runs a server of its own. With 0, a
    // refresh token counts as used up as soon as it has been renewed.
    ServerProcess server({"--refresh-grace", "0"});
    TestClient api(server.host(), server.port());
    auto account = testkit::signUp(api, "graceless");
    auto first = api.post("/api/auth/token/refresh/", object{{"refresh", account.refresh}});
    ASSERT_EQ(first.status, 200);
    // The second renewal uses the token from the first, which builds a chain of sign-up token,
    // first pair, second pair. The reuse below has to reach the end of that chain.
    auto second = api.post("/api/auth/token/refresh/", object{{"refresh", text(first.object(), "refresh")}});
    ASSERT_EQ(second.status, 200);
    api.token = text(second.object(), "access");
    ASSERT_EQ(api.get("/api/auth/me/").status, 200);

    // The stolen copy of the first token comes back: it is refused, and every token renewed
    // from it, the holder's current pair included, stops working.
    auto again = api.post("/api/auth/token/refresh/", object{{"refresh", account.refresh}});
    EXPECT_EQ(again.status, 401);
    // The access token worked a moment ago and is refused now, so ending a session also covers
    // access tokens already handed out and does not wait for them to expire.
    EXPECT_EQ(api.get("/api/auth/me/").status, 401);
    EXPECT_EQ(api.post("/api/auth/token/refresh/", object{{"refresh", text(second.object(), "refresh")}}).status, 401);

    // Another login of the same account is another session and goes on.
    auto other = api.post("/api/auth/token/", object{{"email", account.email}, {"password", account.password}});
    ASSERT_EQ(other.status, 200);
    EXPECT_EQ(api.post("/api/auth/token/refresh/", object{{"refresh", text(other.object(), "refresh")}}).status, 200);
}

// Repeated use of a rotated token must answer the stored result of the first renewal, not a new
// pair each time. Both tokens are compared, so callers that raced each other end up holding the
// same pair.
TEST(Auth, WithinTheGraceTimeARotatedTokenGivesBackTheSamePair)
{
    auto &server = sharedServer();
    auto person = newPerson(server, "regrace");
    TestClient api(server.host(), server.port());
    auto first = api.post("/api/auth/token/refresh/", object{{"refresh", person.account.refresh}});
    ASSERT_EQ(first.status, 200) << describe(first);
    for (int i = 0; i < 4; ++i) {
        auto again = api.post("/api/auth/token/refresh/", object{{"refresh", person.account.refresh}});
        ASSERT_EQ(again.status, 200) << i;
        EXPECT_EQ(text(again.object(), "access"), text(first.object(), "access")) << i;
        EXPECT_EQ(text(again.object(), "refresh"), text(first.object(), "refresh")) << i;
    }
}

TEST(Auth, AnExpiredAccessTokenIs401AndTheRefreshTokenStillRenews)
{
    // With a lifetime of 0 an access token has expired by its first use, so the test needs no
    // sleep. The lifetime of the refresh token is separate, which the renewal at the end relies
    // on.
    ServerProcess server({"--access-ttl", "0"});
    TestClient api(server.host(), server.port());
    auto account = testkit::signUp(api, "expiring");
    auto me = api.get("/api/auth/me/");
    EXPECT_EQ(me.status, 401);
    EXPECT_FALSE(text(me.object(), "detail").empty());
    auto renewed = api.post("/api/auth/token/refresh/", object{{"refresh", account.refresh}});
    EXPECT_EQ(renewed.status, 200);
}

// The name goes into the "email" field whether it is an address or a user name. The whole reply is
// returned and no token is stored on the client, so callers can check refusals and their headers.
Reply loginAs(TestClient &api, const std::string &name, const std::string &password)
{
    return api.post("/api/auth/token/", object{{"email", name}, {"password", password}});
}

TEST(LoginLimits, AParallelBurstOnOneAccountGetsNoMoreGuessesThanASlowSeries)
{
    // With a delay of a minute no wait can run out during the burst, so the number of judged
    // guesses does not depend on how fast the threads run.
    ServerProcess server({"--login-delay-ms", "60000"});
    TestClient api(server.host(), server.port());
    auto account = testkit::signUp(api, "burst");
    std::vector<std::thread> threads;
    // The vector has its full size before the first thread starts and is not resized afterwards.
    // Each thread writes only its own element, so no lock is needed.
    std::vector<int> statuses(48);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds only because the threads are joined before those
        // variables go away.
        threads.emplace_back([&, i] {
            TestClient own(server.host(), server.port());
            // Every name of the account draws on the same budget.
            const std::string &name = i % 2 == 0 ? account.email : account.username;
            statuses[i] = loginAs(own, name, "guess number " + std::to_string(i)).status;
        });
    }
    for (auto &t : threads) {
        t.join();
    }
    // Five guesses are judged and get 401; the other 43 of the 48 are turned away with 429. A
    // server that checked the count and recorded the failure in separate steps could let more
    // through.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 401), 5);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), 43);
    // Even the right password is refused during the wait. Otherwise the answer would still tell a
    // guesser which password is correct.
    auto refused = loginAs(api, account.email, account.password);
    EXPECT_EQ(refused.status, 429);
    EXPECT_FALSE(text(refused.object(), "detail").empty());
    EXPECT_FALSE(refused.header("Retry-After").empty());
    // Another account is not held back by this one.
    auto other = testkit::signUp(api, "bystander");
    EXPECT_EQ(loginAs(api, other.email, other.password).status, 200);
}

// The steps depend on real time. Five failures are free, the fifth starts a wait of 400 ms, and
// the next judged failure starts one of 800 ms.
TEST(LoginLimits, TheDelayGrowsWithEachFailureAndTheRightPasswordStillGetsInAfterIt)
{
    using namespace std::chrono_literals;
    ServerProcess server({"--login-delay-ms", "400"});
    TestClient api(server.host(), server.port());
    auto account = testkit::signUp(api, "patient");
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(loginAs(api, account.username, "wrong " + std::to_string(i)).status, 401) << i;
    }
    EXPECT_EQ(loginAs(api, account.username, "wrong again").status, 429);
    // 450 ms is just over the first wait of 400 ms, so the next guess is judged again and answers
    // 401 instead of 429.
    std::this_thread::sleep_for(450ms);
    EXPECT_EQ(loginAs(api, account.username, "wrong once more").status, 401);
    // The next wait is twice as long.
    std::this_thread::sleep_for(450ms);
    // Only 450 of the 800 ms have passed, so the right password is still held back. Slow requests
    // eat into the 350 ms that remain, which limits how far the sleeps can be shortened or moved.
    EXPECT_EQ(loginAs(api, account.username, account.password).status, 429);
    // Together the two sleeps make 850 ms, which is past the 800. The refused attempt in between
    // must not have started the wait anew, or this login would fail.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(loginAs(api, account.username, account.password).status, 200);
    // A success forgives the account.
    for (int i = 0; i < 5; ++i) {
        // Five more failures get 401 without a 429 among them, which shows that the success reset
        // the count and did not merely end the wait.
        EXPECT_EQ(loginAs(api, account.username, "wrong " + std::to_string(i)).status, 401) << i;
    }
}

TEST(LoginLimits, SignUpsAreLimitedPerClientAddress)
{
    // The limit is low and set on a separate server, so sign-ups by other tests neither use it up
    // nor run into it.
    ServerProcess server({"--signups-per-hour", "2"});
    TestClient api(server.host(), server.port());
    (void)testkit::signUp(api, "first");
    (void)testkit::signUp(api, "second");
    // The address, name and password are all acceptable, which leaves the limit as the only reason
    // to refuse.
    auto third = api.post("/api/auth/register/", object{{"email", "third@example.com"},
                                                        {"username", "third"},
                                                        {"password", "correct horse battery staple"}});
    EXPECT_EQ(third.status, 429);
    EXPECT_FALSE(text(third.object(), "detail").empty());
}

TEST(Sessions, LogoutEndsTheSessionAndEverythingRenewedFromIt)
{
    auto &server = sharedServer();
    auto person = newPerson(server, "leaver");
    TestClient api(server.host(), server.port());
    auto renewed = api.post("/api/auth/token/refresh/", object{{"refresh", person.account.refresh}});
    ASSERT_EQ(renewed.status, 200);
    TestClient other(server.host(), server.port());
    auto second = loginAs(other, person.account.email, person.account.password);
    ASSERT_EQ(second.status, 200);
    other.token = text(second.object(), "access");

    // The client carries no access token here: the refresh token in the body is what picks the
    // session. The renewed token is used, yet the tokens from before the renewal have to die as
    // well.
    EXPECT_EQ(api.post("/api/auth/logout/", object{{"refresh", text(renewed.object(), "refresh")}}).status, 204);
    for (const std::string &access : {person.account.access, std::string(text(renewed.object(), "access"))}) {
        api.token = access;
        EXPECT_EQ(api.get("/api/auth/me/").status, 401);
    }
    // The dead access token is removed first, so the 401 answers below speak about the refresh
    // tokens alone.
    api.token.clear();
    for (const std::string &refresh : {person.account.refresh, std::string(text(renewed.object(), "refresh"))}) {
        EXPECT_EQ(api.post("/api/auth/token/refresh/", object{{"refresh", refresh}}).status, 401);
    }
    // The other device stays signed in; logging out twice or with a made-up token is harmless.
    EXPECT_EQ(other.get("/api/auth/me/").status, 200);
    EXPECT_EQ(api.post("/api/auth/logout/", object{{"refresh", text(renewed.object(), "refresh")}}).status, 204);
    EXPECT_EQ(api.post("/api/auth/logout/", object{{"refresh", "made-up"}}).status, 204);
    EXPECT_EQ(api.post("/api/auth/logout/", object{}).status, 400);
}

TEST(Sessions, APasswordChangeNeedsTheCurrentPasswordAndEndsTheOtherSessions)
{
    auto &server = sharedServer();
    auto person = newPerson(server, "changer");
    TestClient other(server.host(), server.port());
    auto second = loginAs(other, person.account.email, person.account.password);
    ASSERT_EQ(second.status, 200);
    other.token = text(second.object(), "access");
    const std::string fresh = "amber quartz lantern";

    struct Case {
        const char *what;
        object body;
    };
    // These refusals are read through "detail", unlike the sign-up refusals, which are keyed by
    // field. Each body spoils one thing, so the weak and empty passwords come with the correct
    // current one.
    const Case refusals[] = {
        {"no current password", {{"password", fresh}}},
        {"wrong current password", {{"password", fresh}, {"current_password", "not it at all"}}},
        {"weak new password", {{"password", "password"}, {"current_password", person.account.password}}},
        {"empty new password", {{"password", ""}, {"current_password", person.account.password}}},
    };
    for (const auto &c : refusals) {
        auto reply = person.api().patch("/api/auth/me/", c.body);
        EXPECT_EQ(reply.status, 400) << c.what;
        EXPECT_FALSE(text(reply.object(), "detail").empty()) << c.what;
    }
    TestClient api(server.host(), server.port());
    // After the refusals the old password and the other session must both still work, so a refused
    // change has no side effects.
    EXPECT_EQ(loginAs(api, person.account.email, person.account.password).status, 200);
    EXPECT_EQ(other.get("/api/auth/me/").status, 200);

    auto changed = person.api().patch("/api/auth/me/", object{{"password", fresh},
                                                               {"current_password", person.account.password}});
    ASSERT_EQ(changed.status, 200) << describe(changed);
    // The session that made the change keeps its token, while the other one loses both its access
    // and its refresh token.
    EXPECT_EQ(person.api().get("/api/auth/me/").status, 200);
    EXPECT_EQ(other.get("/api/auth/me/").status, 401);
    EXPECT_EQ(api.post("/api/auth/token/refresh/", object{{"refresh", text(second.object(), "refresh")}}).status, 401);
    EXPECT_EQ(loginAs(api, person.account.email, person.account.password).status, 401);
    EXPECT_EQ(loginAs(api, person.account.email, fresh).status, 200);
}

} // namespace
} // namespace orvel::servertest
