// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_secure_store.h"
#include "providers/auth_provider.h"
#include "screens/login_screen.h"
#include "screens/signup_screen.h"
#include "services/api_client.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/scripted_peer.h"
#include "theme/error_banner.h"
#include "ui/button.h"
#include "ui/text_field.h"

#include <boost/json/parse.hpp>

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Runs the login and signup forms against a scripted local service and checks what they show and
// what they send. A Session wires the peer, the network stack, an in-memory store, the API client
// and the auth provider together, and a form is given only the auth provider. The tests set the
// peer's answer first, type through the real editors, then submit by click, Return or a direct
// call. Where nothing may be sent, settle() runs before the requests are counted; where the
// running state matters, hold() keeps the answer back until release().
const QString networkText = QStringLiteral("Could not reach the server. Check your connection.");

// A session whose service is a scripted peer that records every request.
struct Session {
    // The order of these members matters. They are built from top to bottom, and api needs http,
    // store and the peer's address, while auth needs api. They are destroyed in reverse, so each
    // goes before the things it refers to.
    test::ScriptedPeer peer;
    QNetworkAccessManager http;
    MemorySecureStore store;
    ApiClient api{http, store, peer.baseUrl()};
    AuthProvider auth{api};
};

// A complete JSON object, which signedInAnswer() places as the value of "user".
const char* userJson = R"({"id":1,"email":"ada@example.com","username":"ada","name":"Ada Lovelace",)"
                       R"("week_starts_on":0,"show_weekend":true})";

QByteArray signedInAnswer()
{
    // Starting from a QByteArray makes each + a concatenation, as two plain character pointers
    // cannot be added. The last brace closes the outer object, since userJson closes only its own.
    return QByteArray(R"({"access":"a1","refresh":"r1","user":)") + userJson + '}';
}

void type(TextField* field, const QString& text)
{
    // Clearing first means the field ends up with exactly the given text. An empty text then
    // leaves the field empty without a key being pressed.
    field->editor()->clear();
    QTest::keyClicks(field->editor(), text);
}

QString shownError(const TextField* field)
{
    // A message that is set but not shown counts as none, so one comparison covers both the text
    // and whether the user sees it. An expected empty string means "no message".
    return field->isMessageShown() ? field->error() : QString();
}

// Lets queued work (a request that should not be sent) happen before the peer is asked.
void settle()
{
    // Handling one event can queue the next, so a single pass could stop too early. processEvents
    // does not wait for new events, which keeps the helper quick when nothing is pending.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(LoginForm, ValidatesOnSubmitOnlyAndSendsNothingWhenInvalid)
{
    struct Case {
        const char* name;
        QString identifier;
        QString password;
        QString identifierError;
        QString passwordError;
    };
    const Case cases[] = {
        {"blank identifier", QStringLiteral("   "), QStringLiteral("secret"),
         QStringLiteral("Enter your email or username"), QString()},
        {"empty password", QStringLiteral("ada"), QString(), QString(), QStringLiteral("Enter your password")},
        {"both empty", QString(), QString(), QStringLiteral("Enter your email or username"),
         QStringLiteral("Enter your password")},
    };
    for (const Case& c : cases) {
        // A new session and screen for each case, so that requests and messages of one case cannot
        // count for the next.
        Session session;
        LoginScreen screen(&session.auth);
        screen.show();
        type(screen.identifierField(), c.identifier);
        type(screen.passwordField(), c.password);
        // Typing alone never shows a message.
        EXPECT_FALSE(screen.identifierField()->isMessageShown()) << c.name;

        QTest::mouseClick(screen.submitButton(), Qt::LeftButton);
        // Without this, a request that is only queued would be missed by the check for no
        // requests.
        settle();
        EXPECT_EQ(shownError(screen.identifierField()), c.identifierError) << c.name;
        EXPECT_EQ(shownError(screen.passwordField()), c.passwordError) << c.name;
        EXPECT_TRUE(session.peer.requests().isEmpty()) << c.name;
        EXPECT_FALSE(session.auth.busy()) << c.name;
    }
}

TEST(LoginForm, SendsTheTrimmedIdentifierAndThePasswordAsTyped)
{
    Session session;
    session.peer.enqueue(test::CannedResponse::json(200, signedInAnswer()));
    LoginScreen screen(&session.auth);
    screen.show();
    type(screen.identifierField(), QStringLiteral("  ada  "));
    type(screen.passwordField(), QStringLiteral(" pass word "));

    // Waiting for the task itself means that the answer has been handled by the time the checks
    // below run.
    test::awaitTask(screen._submit());

    ASSERT_EQ(session.peer.requests().size(), 1);
    const auto body = boost::json::parse(session.peer.requests().front().body.toStdString()).as_object();
    // The identifier travels under the key "email" even when it is a username. The blanks around
    // it are cut, while those around the password stay, since they may be part of it.
    EXPECT_EQ(body.at("email").as_string(), "ada");
    EXPECT_EQ(body.at("password").as_string(), " pass word ");
    EXPECT_EQ(session.auth.status(), AuthStatus::authenticated);
    // isVisibleTo asks whether the banner is hidden within the screen, whatever the state of the
    // window around it.
    EXPECT_FALSE(screen.errorBanner()->isVisibleTo(&screen));
}

TEST(LoginForm, ShowsTheRingAndRefusesClicksWhileTheLoginRuns)
{
    Session session;
    session.peer.enqueue(test::CannedResponse::json(401, R"({"detail":"No active account found with the given credentials"})"));
    // The answer is kept back so that the request stays open while the button's busy state is
    // checked.
    session.peer.hold();
    LoginScreen screen(&session.auth);
    screen.show();
    type(screen.identifierField(), QStringLiteral("ada"));
    type(screen.passwordField(), QStringLiteral("wrong-password"));

    // Enter in the password field submits.
    QSignalSpy received(&session.peer, &test::ScriptedPeer::requestReceived);
    QTest::keyClick(screen.passwordField()->editor(), Qt::Key_Return);
    // Once the peer has the request, the login is known to be running, and the checks below cannot
    // come too early.
    ASSERT_TRUE(received.wait());

    Button* button = screen.submitButton();
    EXPECT_TRUE(button->isBusy());
    EXPECT_FALSE(button->isEnabled());
    // Two ways to submit again are tried. The click meets a disabled button, but Return in the
    // field does not go through a mouse click, so the form has to refuse it as well. The count of
    // one request further down proves both.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(screen.passwordField()->editor(), Qt::Key_Return);

    session.peer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.error().has_value(); }));
    EXPECT_EQ(*screen.error(), QStringLiteral("No active account found with the given credentials"));
    EXPECT_TRUE(screen.errorBanner()->isVisibleTo(&screen));
    EXPECT_EQ(screen.errorBanner()->message(), *screen.error());
    EXPECT_FALSE(button->isBusy());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("Log in"));
    EXPECT_EQ(session.peer.requests().size(), 1);
    EXPECT_EQ(session.auth.status(), AuthStatus::unknown);
}

TEST(LoginForm, ShowsTheServicesMessageOrTheNetworkText)
{
    struct Case {
        const char* name;
        test::CannedResponse answer;
        QString shown;
    };
    const Case cases[] = {
        {"refused with a detail", test::CannedResponse::json(400, R"({"detail":"Account disabled."})"),
         QStringLiteral("Account disabled.")},
        {"connection dropped", test::CannedResponse::closeConnection(), networkText},
        {"answer is not JSON", test::CannedResponse::raw(200, "text/html", "<html>hi</html>"), networkText},
    };
    for (const Case& c : cases) {
        Session session;
        // Every attempt gets the same answer: the network stack may retry a dropped request.
        session.peer.setHandler([&c](const test::RecordedRequest&) { return c.answer; });
        LoginScreen screen(&session.auth);
        // An older message is planted first, to show that the new attempt replaces it.
        screen.setError(QStringLiteral("an old message"));
        type(screen.identifierField(), QStringLiteral("ada"));
        type(screen.passwordField(), QStringLiteral("password"));
        test::awaitTask(screen._submit());
        // error() is an optional, and one without a value is unequal to any string, so a missing
        // message fails here too.
        EXPECT_EQ(screen.error(), c.shown) << c.name;
        EXPECT_FALSE(session.auth.busy()) << c.name;
    }
}

TEST(LoginForm, AnAnswerAfterTheScreenClosedIsDropped)
{
    Session session;
    session.peer.enqueue(test::CannedResponse::json(401, R"({"detail":"nope"})"));
    session.peer.hold();
    // Created with new so that it can be destroyed while its request is open, with the session
    // living on.
    auto* screen = new LoginScreen(&session.auth);
    type(screen->identifierField(), QStringLiteral("ada"));
    type(screen->passwordField(), QStringLiteral("password"));
    QSignalSpy received(&session.peer, &test::ScriptedPeer::requestReceived);
    // This starts the login without waiting for it. Awaiting _submit() would hang here, because
    // the peer is holding the answer.
    screen->submit();
    ASSERT_TRUE(received.wait());
    delete screen;

    // The spy is set up after the screen is gone and before the answer is released, so the change
    // it waits for comes from the late answer.
    QSignalSpy changed(&session.auth, &AuthProvider::changed);
    session.peer.release();
    ASSERT_TRUE(changed.wait());
    // The provider finishes its own work even though the form that started it no longer exists.
    EXPECT_FALSE(session.auth.busy());
}

// Each row is checked against all the fields, so it also shows that the valid ones stay silent.
// "ab   " has five characters but only two once trimmed, below the minimum of three, and "a@" is
// enough for an email. The name may be empty in each row without a message.
TEST(SignupForm, ChecksEachFieldAsWritten)
{
    struct Case {
        const char* name;
        QString username;
        QString email;
        QString password;
        QString usernameError;
        QString emailError;
        QString passwordError;
    };
    const QString usernameText = QStringLiteral("Pick a username (min 3 characters)");
    const QString emailText = QStringLiteral("Enter a valid email");
    const QString passwordText = QStringLiteral("Use at least 8 characters");
    const Case cases[] = {
        {"two letters and blanks", QStringLiteral("ab   "), QStringLiteral("a@"), QStringLiteral("12345678"),
         usernameText, {}, {}},
        {"no at sign", QStringLiteral("ada"), QStringLiteral("ada.example.com"), QStringLiteral("12345678"),
         {}, emailText, {}},
        {"seven characters", QStringLiteral("ada"), QStringLiteral("a@"), QStringLiteral("1234567"), {}, {},
         passwordText},
        {"everything empty", {}, {}, {}, usernameText, emailText, passwordText},
    };
    for (const Case& c : cases) {
        Session session;
        SignupScreen screen(&session.auth);
        screen.show();
        type(screen.usernameField(), c.username);
        type(screen.emailField(), c.email);
        type(screen.passwordField(), c.password);
        QTest::mouseClick(screen.submitButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(shownError(screen.nameField()), QString()) << c.name;
        EXPECT_EQ(shownError(screen.usernameField()), c.usernameError) << c.name;
        EXPECT_EQ(shownError(screen.emailField()), c.emailError) << c.name;
        EXPECT_EQ(shownError(screen.passwordField()), c.passwordError) << c.name;
        EXPECT_TRUE(session.peer.requests().isEmpty()) << c.name;
    }
}

// These are the loosest values the form lets through. Eight blanks reach the minimum length
// because the password is not trimmed, and they are sent unchanged. The name, username and email
// lose their outer blanks first.
TEST(SignupForm, EightBlanksAndALetterWithAtPassAndAreSentAsTheyMust)
{
    Session session;
    session.peer.enqueue(test::CannedResponse::json(201, signedInAnswer()));
    SignupScreen screen(&session.auth);
    screen.show();
    type(screen.nameField(), QStringLiteral("  Ada Lovelace "));
    type(screen.usernameField(), QStringLiteral(" ada "));
    type(screen.emailField(), QStringLiteral(" a@ "));
    type(screen.passwordField(), QStringLiteral("        "));

    QSignalSpy received(&session.peer, &test::ScriptedPeer::requestReceived);
    QTest::keyClick(screen.passwordField()->editor(), Qt::Key_Return);
    // The test needs only the request, so it reads the body as soon as it arrives and does not
    // wait for the signup to end.
    ASSERT_TRUE(received.wait());

    const auto body = boost::json::parse(session.peer.requests().front().body.toStdString()).as_object();
    EXPECT_EQ(body.at("email").as_string(), "a@");
    EXPECT_EQ(body.at("username").as_string(), "ada");
    EXPECT_EQ(body.at("name").as_string(), "Ada Lovelace");
    EXPECT_EQ(body.at("password").as_string(), "        ");
}

// This answer has no "detail". The message sits in a list under the field's name, and the first
// entry of that list becomes the text of the form's banner.
TEST(SignupForm, ShowsTheFirstMessageTheServiceGaveForAField)
{
    Session session;
    session.peer.enqueue(test::CannedResponse::json(400, R"({"username":["A user with that username already exists."]})"));
    SignupScreen screen(&session.auth);
    type(screen.usernameField(), QStringLiteral("ada"));
    type(screen.emailField(), QStringLiteral("ada@example.com"));
    type(screen.passwordField(), QStringLiteral("long enough"));
    test::awaitTask(screen._submit());
    EXPECT_EQ(screen.error(), QStringLiteral("A user with that username already exists."));
    EXPECT_TRUE(screen.errorBanner()->isVisibleTo(&screen));
    EXPECT_FALSE(screen.submitButton()->isBusy());
}
