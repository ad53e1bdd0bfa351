// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Sharing and account settings as the sharing and settings pages drive them, against a real
// orvel-server: the session, the task store and the sharing service of two people.
#include "models/schedule/week_plan.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "services/share_service.h"
#include "services/todo_service.h"
#include "support/api_failure.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <iostream>
#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Takes two people through sharing, public links and account settings over a running server. The
// fixture starts a server for the test, and building a Person registers an account there and signs
// it in. Changes go out through the sharing and task services or the session model, and are then
// read back by another route: a second fetch, a reload of the other person's store, a plain GET or
// a second app state. A store does not follow the other person's changes by itself, so a test
// loads it again before checking it.
const QDateTime kNow(QDate(2025, 3, 5), QTime(12, 0));
const QString kPassword = QStringLiteral("correct horse battery");

// One person's app: its state over the server, signed in.
struct Person {
    // Registers through a separate AuthService on the same api, which leaves app.auth unaware of
    // the account; bootstrap then signs app.auth in from those tokens. AuthService takes the user
    // name last, so "kim" becomes the user name kim with the display name KIM.
    Person(const QString& base, const QString& who)
        : app(base, kNow)
    {
        AuthService auth(app.api);
        awaitTask(auth.registerUser(who + QStringLiteral("@example.com"), who.toUpper(), kPassword, who));
        awaitTask(app.auth.bootstrap());
    }

    // Needs a loaded user, because the optional is dereferenced unchecked; the bootstrap in the
    // constructor provides it.
    [[nodiscard]] QString email() const { return app.auth.user()->email; }

    // Must stay declared before the two services: members are initialised in declaration order,
    // and both bind to app.api.
    AppState app;
    ShareService shares{app.api};
    TodoService todos{app.api};
};

// The HTTP status of a plain GET, as a browser opening a public link would see it.
int statusOf(const QString& url)
{
    QNetworkAccessManager http;
    QNetworkReply* reply = http.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that had already finished would not signal again, and the loop would then never
    // quit.
    if (!reply->isFinished())
        loop.exec();
    // Without an HTTP answer the attribute is invalid and toInt gives 0, so a failed connection
    // cannot pass for the 200 or 404 the tests expect.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

// Looks at what the store holds at this moment and sends nothing, so the caller loads the store
// first.
bool holdsTask(const TodoProvider& todos, std::int64_t id)
{
    return std::any_of(todos.todos().begin(), todos.todos().end(), [id](const Todo& todo) { return todo.id == id; });
}

class SharingE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created here and held by pointer; as a fixture member it outlives the Person objects
        // local to a test body.
        server = std::make_unique<ServerFixture>();
        // A server that cannot be run here skips the test, while one that is there but did not
        // start fails it. Both macros return from SetUp, and the test body is then not run.
        if (!server->available())
            GTEST_SKIP() << server->error().toStdString();
        ASSERT_TRUE(server->started()) << server->error().toStdString();
    }

    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the server's output can still be
        // read. The pointer is null if building the fixture threw.
        if (HasFailure() && server)
            std::cerr << "orvel-server wrote:\n" << server->output().toStdString() << std::endl;
    }

    std::unique_ptr<Person> person(const QString& who) { return std::make_unique<Person>(server->baseUrl(), who); }

    std::unique_ptr<ServerFixture> server;
};

TEST_F(SharingE2e, AGroupSharedByAddressIsAcceptedSeenChangedAndRevoked)
{
    const auto kim = person(QStringLiteral("kim"));
    const auto ana = person(QStringLiteral("ana"));
    // The service takes the colour before the name, the reverse of addCategory on the task store.
    const Category trip = awaitTask(kim->todos.createCategory(QStringLiteral("#3366ff"), QStringLiteral("Trip"), std::nullopt));
    NewTodo pack;
    pack.title = QStringLiteral("Pack the tent");
    pack.categoryId = trip.id;
    const Todo task = awaitTask(kim->todos.createTodo(pack));

    const Share share = awaitTask(kim->shares.invite(QStringLiteral("read"), trip.id, ana->email(), std::nullopt));
    // To the owner it answers as for any address, so that sharing cannot test which are registered.
    EXPECT_TRUE(share.isWaiting()) << share.status.toStdString();
    EXPECT_FALSE(share.person.has_value());

    // The invitation reaches the other account's task store; accepting it shows the group.
    awaitTask(ana->app.todos.load());
    // An assertion rather than an expectation, since front() on an empty list is undefined.
    ASSERT_EQ(ana->app.todos.invitations().size(), 1);
    // Kept by value, because accepting and reloading empty the list it came from.
    const Invitation invitation = ana->app.todos.invitations().front();
    EXPECT_EQ(invitation.targetName, QStringLiteral("Trip"));
    EXPECT_FALSE(invitation.canEdit());
    // The invitation alone reveals the group's name but none of its tasks.
    EXPECT_FALSE(holdsTask(ana->app.todos, task.id));
    awaitTask(ana->app.todos.acceptInvitation(invitation));
    awaitTask(ana->app.todos.load());
    EXPECT_TRUE(ana->app.todos.invitations().isEmpty());
    EXPECT_TRUE(holdsTask(ana->app.todos, task.id));

    // The owner's page now lists them as having opened it, and can raise and lower access.
    SharingInfo info = awaitTask(kim->shares.fetch(trip.id, std::nullopt));
    ASSERT_EQ(info.shares.size(), 1);
    // The share that answered as waiting when it was made has left that state through Ana's
    // acceptance.
    EXPECT_FALSE(info.shares[0].isInvited());
    EXPECT_FALSE(info.shares[0].isWaiting());
    awaitTask(kim->shares.setAccess(share.id, QStringLiteral("write")));
    // Fetched anew so that the check rests on what the server stored. The id from the invitation
    // still names the share after acceptance.
    EXPECT_EQ(awaitTask(kim->shares.fetch(trip.id, std::nullopt)).shares[0].access, QStringLiteral("write"));
    awaitTask(kim->shares.setAccess(share.id, QStringLiteral("read")));
    EXPECT_EQ(awaitTask(kim->shares.fetch(trip.id, std::nullopt)).shares[0].access, QStringLiteral("read"));

    awaitTask(kim->shares.revoke(share.id));
    EXPECT_TRUE(awaitTask(kim->shares.fetch(trip.id, std::nullopt)).shares.isEmpty());
    // The revoked group leaves Ana's store with this load.
    awaitTask(ana->app.todos.load());
    EXPECT_FALSE(holdsTask(ana->app.todos, task.id));
}

TEST_F(SharingE2e, AnAddressWithoutAnAccountWaitsWithAnInviteLink)
{
    const auto kim = person(QStringLiteral("kim"));
    const Category trip = awaitTask(kim->todos.createCategory(QStringLiteral("#3366ff"), QStringLiteral("Trip"), std::nullopt));
    const Share share = awaitTask(
        kim->shares.invite(QStringLiteral("write"), trip.id, QStringLiteral("nobody@example.com"), std::nullopt));
    // The same answer as a registered address gets in the test above.
    EXPECT_TRUE(share.isWaiting());
    EXPECT_FALSE(share.inviteUrl.isEmpty());
}

TEST_F(SharingE2e, APublicLinkIsCreatedRotatedAndTurnedOff)
{
    const auto kim = person(QStringLiteral("kim"));
    const Category trip = awaitTask(kim->todos.createCategory(QStringLiteral("#3366ff"), QStringLiteral("Trip"), std::nullopt));

    const PublicLink link = awaitTask(kim->shares.publish(trip.id, std::nullopt));
    EXPECT_EQ(statusOf(link.url), 200);

    const PublicLink rotated = awaitTask(kim->shares.rotate(link.id));
    EXPECT_NE(rotated.url, link.url);
    // A 404 shows that the server answered and refused the old address; an unreachable server
    // would give 0.
    EXPECT_EQ(statusOf(link.url), 404) << "the old address still opens";
    EXPECT_EQ(statusOf(rotated.url), 200);

    awaitTask(kim->shares.unpublish(rotated.id));
    EXPECT_FALSE(awaitTask(kim->shares.fetch(trip.id, std::nullopt)).link);
    EXPECT_EQ(statusOf(rotated.url), 404);
}

TEST_F(SharingE2e, ATakenUserNameIsRefusedAndTheAccountStays)
{
    const auto kim = person(QStringLiteral("kim"));
    const auto ana = person(QStringLiteral("ana"));
    // A copy, so that the comparison after the refusal is not the user against itself.
    const User before = *ana->app.auth.user();

    ProfileChanges changes;
    // Differs from the stored name, which Person set to ANA. If the refused update were applied in
    // part, the name would show it.
    changes.name = QStringLiteral("Ana");
    changes.username = QStringLiteral("kim");
    changes.email = before.email;
    EXPECT_EQ(apiExceptionMessage(ana->app.auth.updateProfile(changes)), QStringLiteral("That user name is taken."));
    EXPECT_EQ(*ana->app.auth.user(), before);

    // The rest of the changes stay as they were, so this second attempt also brings in the name
    // that was refused along with the taken user name.
    changes.username = QStringLiteral("ana_b");
    awaitTask(ana->app.auth.updateProfile(changes));
    EXPECT_EQ(ana->app.auth.user()->username, QStringLiteral("ana_b"));
    EXPECT_EQ(ana->app.auth.user()->name, QStringLiteral("Ana"));
}

TEST_F(SharingE2e, ASundayWeekStartIsKeptOnTheServiceAndStartsThePlannerOnSunday)
{
    const auto kim = person(QStringLiteral("kim"));
    // A new account starts its week on Monday, so the 7 below is a real change.
    EXPECT_EQ(kim->app.auth.user()->weekStartsOn, 1);
    ProfileChanges changes;
    changes.weekStartsOn = 7;
    awaitTask(kim->app.auth.updateProfile(changes));
    EXPECT_EQ(kim->app.auth.user()->weekStartsOn, 7);

    // Another start of the app reads it back from the service.
    AppState again(server->baseUrl(), kNow);
    // The second state has a secure store of its own and needs the tokens put there before
    // bootstrap can sign it in.
    again.storeTokens(kim->app.secrets.value(kAccessTokenKey).value_or(QString()),
                      kim->app.secrets.value(kRefreshTokenKey).value_or(QString()));
    awaitTask(again.auth.bootstrap());
    ASSERT_TRUE(again.auth.user());
    const int weekStartsOn = again.auth.user()->weekStartsOn;
    EXPECT_EQ(weekStartsOn, 7);
    // 5 March 2025 is a Wednesday. With a Sunday start its week begins on 2 March; with a Monday
    // start it would begin on 3 March.
    const QDateTime first = weekStartFor(kNow, weekStartsOn);
    const WeekPlan plan = buildWeek({}, first, {}, kNow, 7, true);
    EXPECT_EQ(plan.first().date(), QDate(2025, 3, 2));
    EXPECT_EQ(plan.first().date().dayOfWeek(), Qt::Sunday);
}

} // namespace
