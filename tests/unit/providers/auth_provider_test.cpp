// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/api_exception.h"
#include "services/network_error.h"
#include "support/api_failure.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/scripted_peer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// Drives the sign-in state through start, login, registration, logout and profile changes against
// a scripted local service. A test queues an answer for a path or installs a handler, runs one
// AuthProvider task to its end, and then looks at the status, the user, the stored tokens and the
// requests that arrived. The number of changed signals is checked too, so a missing or surplus
// notice fails. Answers have to be in place before the task that needs them is started.
const QByteArray kKim = R"({"id":1,"email":"kim@example.com","username":"kim","name":"Kim","week_starts_on":0})";
// Built from kKim, which must stay defined above it, since constants in one file are initialised
// from top to bottom.
const QByteArray kSignedIn = R"({"access":"acc-1","refresh":"ref-1","user":)" + kKim + "}";

// The order of the members matters: app needs the address of a running peer, and the spy needs
// app.auth. They are destroyed in reverse, so the spy goes before the object it watches.
struct Fixture {
    ScriptedPeer peer;
    AppState app{peer.baseUrl(), QDateTime(QDate(2025, 3, 4), QTime(12, 0))};
    QSignalSpy changed{&app.auth, &AuthProvider::changed};
};

} // namespace

TEST(AuthBootstrap, WithoutBothTokensSignsOutWithoutARequestOrClearing)
{
    // The first round has no token at all and the second an access token without its refresh
    // token; both count as signed out.
    for (bool accessOnly : {false, true}) {
        Fixture f;
        if (accessOnly) {
            f.app.secrets.setValue(kAccessTokenKey, QStringLiteral("acc"));
        }
        awaitTask(f.app.auth.bootstrap());

        EXPECT_EQ(f.app.auth.status(), AuthStatus::unauthenticated);
        EXPECT_TRUE(f.peer.requests().isEmpty());
        EXPECT_EQ(f.changed.count(), 1);
        // True in the second round and false in the first: the lone access token is still there,
        // which shows that this path does not clear the store.
        EXPECT_EQ(f.app.secrets.contains(kAccessTokenKey), accessOnly);
    }
}

TEST(AuthBootstrap, ValidTokensSignIn)
{
    Fixture f;
    f.app.storeTokens(QStringLiteral("acc"), QStringLiteral("ref"));
    f.peer.enqueue("/api/auth/me/", CannedResponse::json(200, kKim));

    awaitTask(f.app.auth.bootstrap());

    EXPECT_EQ(f.app.auth.status(), AuthStatus::authenticated);
    ASSERT_TRUE(f.app.auth.user().has_value());
    EXPECT_EQ(f.app.auth.user()->name, QStringLiteral("Kim"));
    EXPECT_EQ(f.changed.count(), 1);
}

TEST(AuthBootstrap, AnyFailureOfTheCheckClearsTheTokens)
{
    // Refused, no connection, unreadable answer.
    const CannedResponse answers[] = {CannedResponse::json(500, R"({"detail":"down"})"),
                                      CannedResponse::closeConnection(), CannedResponse::json(200, "[1,2]")};
    for (const auto& answer : answers) {
        Fixture f;
        f.app.storeTokens(QStringLiteral("acc"), QStringLiteral("ref"));
        // A handler answers however many requests the check makes, where a queued answer would
        // serve one. The answer is captured by copy so the handler does not depend on the loop
        // variable.
        f.peer.setHandler([answer](const RecordedRequest&) { return answer; });

        awaitTask(f.app.auth.bootstrap());

        // Holds for a dropped connection too, as no kept copy of an earlier session is set up here
        // that could stand in for the answer.
        EXPECT_EQ(f.app.auth.status(), AuthStatus::unauthenticated);
        EXPECT_FALSE(f.app.auth.user().has_value());
        EXPECT_FALSE(f.app.secrets.contains(kAccessTokenKey));
        EXPECT_FALSE(f.app.secrets.contains(kRefreshTokenKey));
        EXPECT_EQ(f.changed.count(), 1);
    }
}

TEST(AuthLogin, BusyWhileRunningThenSignedIn)
{
    Fixture f;
    f.peer.enqueue("/api/auth/token/", CannedResponse::json(200, kSignedIn));
    QList<bool> busyAtNotice;
    // Reads busy() at the moment of each signal. After the task has ended the flag is false again,
    // so a later look could not show that it had been set.
    QObject::connect(&f.app.auth, &AuthProvider::changed, &f.app.auth,
                     [&] { busyAtNotice.append(f.app.auth.busy()); });

    awaitTask(f.app.auth.login(QStringLiteral("kim"), QStringLiteral("secret-pass")));

    EXPECT_EQ(busyAtNotice, (QList<bool>{true, false}));
    EXPECT_EQ(f.app.auth.status(), AuthStatus::authenticated);
    EXPECT_EQ(f.app.auth.user()->username, QStringLiteral("kim"));
    EXPECT_EQ(f.app.secrets.value(kRefreshTokenKey), QStringLiteral("ref-1"));
}

TEST(AuthLogin, RefusalIsRaisedUnchangedAndLeavesTheSessionAlone)
{
    Fixture f;
    // Without tokens this ends signed out and gives the first of the three notices counted below;
    // the refused login adds one for going busy and one for finishing.
    awaitTask(f.app.auth.bootstrap());
    f.peer.enqueue("/api/auth/token/", CannedResponse::json(401, R"({"detail":"Wrong e-mail or password."})"));

    EXPECT_EQ(apiExceptionMessage(f.app.auth.login(QStringLiteral("kim"), QStringLiteral("nope-nope"))),
              QStringLiteral("Wrong e-mail or password."));
    EXPECT_FALSE(f.app.auth.busy());
    EXPECT_EQ(f.app.auth.status(), AuthStatus::unauthenticated);
    EXPECT_EQ(f.changed.count(), 3);

    f.peer.setHandler([](const RecordedRequest&) { return CannedResponse::closeConnection(); });
    // A lost connection surfaces as NetworkError, not as the API exception of a refusal, and
    // busy() must be cleared on this path as well.
    EXPECT_THROW(awaitTask(f.app.auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("kim"),
                                                   QStringLiteral("Kim"), QStringLiteral("long-enough"))),
                 NetworkError);
    EXPECT_FALSE(f.app.auth.busy());
}

TEST(AuthLogout, ForgetsTheTokensAndTellsTheService)
{
    Fixture f;
    f.app.storeTokens(QStringLiteral("acc"), QStringLiteral("ref"));
    f.peer.enqueue("/api/auth/me/", CannedResponse::json(200, kKim));
    awaitTask(f.app.auth.bootstrap());
    // Drops the request made by bootstrap(), so the front of the list below can be the logout
    // call.
    f.peer.clearRequests();

    awaitTask(f.app.auth.logout());

    EXPECT_EQ(f.app.auth.status(), AuthStatus::unauthenticated);
    EXPECT_FALSE(f.app.auth.user().has_value());
    EXPECT_FALSE(f.app.secrets.contains(kAccessTokenKey));
    QSignalSpy arrived(&f.peer, &ScriptedPeer::requestReceived);
    // logout() may finish before its request has reached the peer. The list is looked at first,
    // because a request that is already there would not signal again and the wait would run out
    // after 5 seconds.
    ASSERT_TRUE(!f.peer.requests().isEmpty() || arrived.wait(5000));
    EXPECT_EQ(f.peer.requests().front().target, "/api/auth/logout/");
}

TEST(AuthProfile, ReplacesTheUserWithTheAnswerOrChangesNothing)
{
    Fixture f;
    f.app.storeTokens(QStringLiteral("acc"), QStringLiteral("ref"));
    f.peer.enqueue("/api/auth/me/", CannedResponse::json(200, kKim));
    awaitTask(f.app.auth.bootstrap());
    f.changed.clear();

    f.peer.enqueue("/api/auth/me/", CannedResponse::json(200, R"({"id":1,"email":"kim@example.com","username":"kim",
                                                                   "name":"Kim","week_starts_on":6})"));
    ProfileChanges sunday;
    // The day is numbered one higher here than on the wire: 7 is sent as 6, and the 6 in the
    // answer is read back as 7. The body check also shows that fields left unset are not sent.
    sunday.weekStartsOn = 7;
    awaitTask(f.app.auth.updateProfile(sunday));
    EXPECT_EQ(f.peer.requests().last().body, R"({"week_starts_on":6})");
    EXPECT_EQ(f.app.auth.user()->weekStartsOn, 7);
    EXPECT_EQ(f.changed.count(), 1);

    f.peer.enqueue("/api/auth/me/", CannedResponse::json(400, R"({"username":["That user name is taken."]})"));
    ProfileChanges rename;
    rename.username = QStringLiteral("ana");
    EXPECT_EQ(apiExceptionMessage(f.app.auth.updateProfile(rename)), QStringLiteral("That user name is taken."));
    EXPECT_EQ(f.app.auth.user()->username, QStringLiteral("kim"));
    // Still the 1 from the successful change, so a refused one gives no notice, and the old user
    // name stays in place.
    EXPECT_EQ(f.changed.count(), 1);
}
