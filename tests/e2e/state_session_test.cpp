// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The session model against a real orvel-server.
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/scripted_peer.h"
#include "support/server_fixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Follows the session model from start-up through sign-in, renewal, profile change and logout. The
// bootstrap tests with stored tokens sign an account up in one app state and hand its secrets to a
// second one, which plays the next start of the app. What bootstrap makes of those tokens depends
// on the server: it may accept them, refuse the expired access token or be gone. The case without
// tokens uses a scripted peer instead, so that requests can be counted.
const QDateTime kNow(QDate(2025, 3, 4), QTime(12, 0));

// Signs a new account up and leaves its tokens in app's secure store.
void signUp(AppState& app, const QString& who)
{
    // Goes past app.auth, whose status therefore does not change; the tokens reach app.secrets
    // through the api.
    AuthService auth(app.api);
    awaitTask(auth.registerUser(who + QStringLiteral("@example.com"), who.toUpper(),
                                QStringLiteral("correct horse battery"), who));
}

// Lets the event loop run for a while: the server's clock has to pass a token's expiry.
void letTimePass(int ms)
{
    QEventLoop loop;
    // Set before exec, and it can fire only once the loop runs, so the quit is not lost. Running a
    // loop instead of sleeping keeps Qt's events flowing meanwhile.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(StateSession, BootstrapWithoutTokensSendsNoRequest)
{
    ScriptedPeer peer;
    AppState app(peer.baseUrl(), kNow);
    QSignalSpy changed(&app.auth, &AuthProvider::changed);
    // Until bootstrap has run, the model claims neither a signed-in nor a signed-out state.
    EXPECT_EQ(app.auth.status(), AuthStatus::unknown);

    awaitTask(app.auth.bootstrap());

    EXPECT_EQ(app.auth.status(), AuthStatus::unauthenticated);
    // The empty secure store is enough to decide, so a first start works without a network.
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_EQ(changed.count(), 1);
}

TEST(StateSession, BootstrapWithStoredTokensSignsIn)
{
    ServerFixture server;
    if (!server.available()) {
        GTEST_SKIP() << server.error().toStdString();
    }
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    AppState first(server.baseUrl(), kNow);
    signUp(first, QStringLiteral("kim"));

    AppState next(server.baseUrl(), kNow);
    next.secrets = first.secrets;
    awaitTask(next.auth.bootstrap());

    EXPECT_EQ(next.auth.status(), AuthStatus::authenticated);
    // Being authenticated does not imply a user, as the test with the server down shows, so this
    // is asserted before the access below.
    ASSERT_TRUE(next.auth.user().has_value());
    EXPECT_EQ(next.auth.user()->username, QStringLiteral("kim"));
}

TEST(StateSession, BootstrapRenewsAnExpiredAccessToken)
{
    // The lifetime has to be short enough to run out within the 10000 ms limit of the wait below.
    ServerFixture server({QStringLiteral("--access-ttl"), QStringLiteral("2")});
    if (!server.available()) {
        GTEST_SKIP() << server.error().toStdString();
    }
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    AppState first(server.baseUrl(), kNow);
    signUp(first, QStringLiteral("kim"));
    const auto oldAccess = first.secrets.value(kAccessTokenKey);

    // Wait until the service itself refuses the stored access token.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Each round uses a new state holding the access token alone. With a refresh token as
        // well, the api would renew after the 401, the call would succeed and the wait would not
        // end.
        AppState probe(server.baseUrl(), kNow);
        probe.secrets.setValue(kAccessTokenKey, *oldAccess);
        // The token was written straight to the secure store, so the api has to read it from there
        // before the call.
        awaitTask(probe.api.loadTokens());
        try {
            awaitTask(AuthService(probe.api).me());
        } catch (const std::exception&) {
            break;
        }
        ASSERT_LT(waited.elapsed(), 10000) << "the access token never expired";
        // Pausing 250 ms between calls allows about 40 rounds before the limit.
        letTimePass(250);
    }

    AppState next(server.baseUrl(), kNow);
    next.secrets = first.secrets;
    // The stored access token now meets a 401, and the stored refresh token is used to get a new
    // one.
    awaitTask(next.auth.bootstrap());

    EXPECT_EQ(next.auth.status(), AuthStatus::authenticated);
    // The renewed token must also be in the secure store, or the next start would begin with the
    // expired one.
    EXPECT_NE(next.secrets.value(kAccessTokenKey), oldAccess);
    EXPECT_TRUE(next.secrets.contains(kRefreshTokenKey));
}

TEST(StateSession, BootstrapWithTheServerDownKeepsTheTokensAndTheSession)
{
    // Held by pointer so that the server can be ended in the middle of the test.
    auto server = std::make_unique<ServerFixture>();
    if (!server->available()) {
        GTEST_SKIP() << server->error().toStdString();
    }
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    // Taken while the fixture still exists; the next state needs the address after the reset.
    const QString base = server->baseUrl();
    AppState first(base, kNow);
    signUp(first, QStringLiteral("kim"));
    server.reset();

    AppState next(base, kNow);
    next.secrets = first.secrets;
    awaitTask(next.auth.bootstrap());

    // Not reaching the service says nothing about the session: the sign-in stays for later.
    EXPECT_EQ(next.auth.status(), AuthStatus::authenticated);
    // Authenticated without a user is a valid state, so code that reads the user has to check for
    // it even when signed in.
    EXPECT_FALSE(next.auth.user().has_value());
    EXPECT_EQ(next.secrets.value(kAccessTokenKey), first.secrets.value(kAccessTokenKey));
    EXPECT_EQ(next.secrets.value(kRefreshTokenKey), first.secrets.value(kRefreshTokenKey));
}

TEST(StateSession, LoginLogoutAndProfileRoundTrip)
{
    ServerFixture server;
    if (!server.available()) {
        GTEST_SKIP() << server.error().toStdString();
    }
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    AppState app(server.baseUrl(), kNow);
    // Registering through the session model signs in by itself, without a bootstrap. Here the user
    // name comes second and the password last, unlike in AuthService.
    awaitTask(app.auth.registerUser(QStringLiteral("ana@example.com"), QStringLiteral("ana"), QStringLiteral("Ana"),
                                    QStringLiteral("correct horse battery")));
    EXPECT_EQ(app.auth.status(), AuthStatus::authenticated);

    ProfileChanges sunday;
    sunday.weekStartsOn = 7;
    awaitTask(app.auth.updateProfile(sunday));
    EXPECT_EQ(app.auth.user()->weekStartsOn, 7);

    awaitTask(app.auth.logout());
    EXPECT_EQ(app.auth.status(), AuthStatus::unauthenticated);
    EXPECT_THROW(awaitTask(app.auth.login(QStringLiteral("ana"), QStringLiteral("wrong password!"))), ApiException);
    // The failed login must clear the flag although it left by an exception.
    EXPECT_FALSE(app.auth.busy());
    awaitTask(app.auth.login(QStringLiteral("ana"), QStringLiteral("correct horse battery")));
    // The value comes back with the new login, which shows that the service kept it across the
    // logout.
    EXPECT_EQ(app.auth.user()->weekStartsOn, 7);
}
