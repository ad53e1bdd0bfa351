// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/auth_gate.h"
#include "platform/memory_notification_scheduler.h"
#include "providers/auth_provider.h"
#include "providers/todo_provider.h"
#include "screens/login_screen.h"
#include "screens/page_stack.h"
#include "screens/todo_list_screen.h"
#include "screens/signup_screen.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/scripted_peer.h"
#include "support/server_fixture.h"
#include "theme/motion.h"
#include "ui/avatar.h"
#include "ui/button.h"
#include "ui/menu.h"
#include "ui/text_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Sends key events to the inner editor instead of setting its text, so the field reacts as it does
// to a user. Clearing first matters, since typed keys would otherwise be added to what is already
// there.
void type(TextField* field, const QString& text)
{
    field->editor()->clear();
    QTest::keyClicks(field->editor(), text);
}

// Gives nullptr when the gate currently shows a different kind of screen, so the cast also serves
// as a check of which screen is up.
template<typename Screen>
Screen* shownAs(AuthGate& gate)
{
    return qobject_cast<Screen*>(gate.currentScreen());
}

// The gate over the shared in-memory state; no settings model, so the default view applies.
AppContext contextOf(test::AppState& shell)
{
    // The context keeps addresses of members of shell, so shell has to outlive the gate. The tests
    // ensure this by declaring shell before the gate or the stack that holds it.
    AppContext app;
    app.auth = &shell.auth;
    app.todos = &shell.todos;
    app.api = &shell.api;
    return app;
}

// Chooses an entry of the list's account menu by its value, as a click on it would.
void chooseAccountEntry(TodoListScreen& screen, const QString& value)
{
    screen.openAccountMenu();
    auto* menu = qobject_cast<Menu*>(QApplication::activePopupWidget());
    // A fatal check in a helper leaves only the helper, and the calling test carries on. The
    // caller therefore still has to check the outcome, as the logout test does by waiting for the
    // login page.
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->data().toString() == value) {
            action->trigger();
            // Triggering an action from code does not dismiss its popup, so the menu is closed by
            // hand. Otherwise it would remain the active popup.
            menu->close();
            return;
        }
    }
    FAIL() << "no entry " << value.toStdString();
}

// Keeps the event loop running while it polls, so replies and signals are still handled. It
// returns once the page matches, or false after 20 seconds, which is why callers wrap it in an
// assertion.
bool waitForPage(AuthGate& gate, AuthGate::Page page)
{
    return QTest::qWaitFor([&] { return gate.page() == page; }, 20000);
}

// A service that lets everyone in as Cy and lets them out again.
test::CannedResponse acceptsCy(const test::RecordedRequest& request)
{
    // Only the logout path is told apart, by its ending. Any other request, whatever its path,
    // gets the token and user reply below.
    if (request.path().endsWith("/logout/"))
        return test::CannedResponse::json(200, R"({})");
    return test::CannedResponse::json(
        200, R"({"access":"a","refresh":"r","user":{"id":7,"email":"cy@example.com","username":"cy","name":"Cy"}})");
}

// Turns motion off for the length of a test, so that checks need not allow for animations. The
// switch is global, so TearDown turns it back on for tests that run later in the same process.
class Motionless : public ::testing::Test {
protected:
    void SetUp() override { motion::setEnabled(false); }
    void TearDown() override { motion::setEnabled(true); }
};

using GateAgainstServer = Motionless;
using Gate = Motionless;

} // namespace

TEST_F(GateAgainstServer, SwitchesFromLoginToSignedInAndBackOnLogout)
{
    test::ServerFixture server;
    // A server that cannot be had on this machine skips the test, while one that is available but
    // did not start fails it.
    if (!server.available())
        GTEST_SKIP() << server.error().toStdString();
    ASSERT_TRUE(server.started()) << server.error().toStdString();

    test::AppState shell(server.baseUrl(), QDateTime::currentDateTime());
    auto* gate = new AuthGate(contextOf(shell), &shell.notifications);
    PageStack stack(gate);
    stack.resize(420, 860);
    stack.show();

    // Nothing is known until the stored tokens are read: only the spinner shows.
    EXPECT_EQ(gate->page(), AuthGate::Page::waiting);
    test::awaitTask(shell.auth.bootstrap());
    ASSERT_EQ(gate->page(), AuthGate::Page::login);

    // A new account, made through the signup page opened on top of the login screen.
    QTest::mouseClick(shownAs<LoginScreen>(*gate)->createAccountLink(), Qt::LeftButton);
    // The gate is the root page at depth 1 and the signup page lies on top of it.
    ASSERT_EQ(stack.depth(), 2);
    auto* signup = qobject_cast<SignupScreen*>(stack.top());
    ASSERT_NE(signup, nullptr);
    type(signup->nameField(), QStringLiteral("Ada Lovelace"));
    type(signup->usernameField(), QStringLiteral("ada"));
    type(signup->emailField(), QStringLiteral("ada@example.com"));
    type(signup->passwordField(), QStringLiteral("correct horse"));
    QTest::mouseClick(signup->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForPage(*gate, AuthGate::Page::signedIn));
    // The signup page has to close by itself after the sign-in. This is awaited separately, as the
    // gate may change its page before the stack has dropped the one above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack.depth() == 1; }));

    auto* signedIn = shownAs<TodoListScreen>(*gate);
    ASSERT_NE(signedIn, nullptr);
    // The optional must hold a user before the lines below dereference it.
    ASSERT_TRUE(shell.auth.user().has_value());
    EXPECT_EQ(shell.auth.user()->name, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(signedIn->avatar()->initials(), shell.auth.user()->initials());

    chooseAccountEntry(*signedIn, QStringLiteral("logout"));
    ASSERT_TRUE(waitForPage(*gate, AuthGate::Page::login));
    // Logging out has to clear the token held by the API client as well, not just change the page.
    EXPECT_FALSE(shell.api.accessToken().has_value());

    // Back in with the user name.
    auto* login = shownAs<LoginScreen>(*gate);
    type(login->identifierField(), QStringLiteral("ada"));
    type(login->passwordField(), QStringLiteral("correct horse"));
    // Return in the password field submits the form, so this second sign-in covers the path
    // without the button.
    QTest::keyClick(login->passwordField()->editor(), Qt::Key_Return);
    ASSERT_TRUE(waitForPage(*gate, AuthGate::Page::signedIn));
}

TEST_F(GateAgainstServer, ShowsTheServicesRefusalOfAWrongPassword)
{
    test::ServerFixture server;
    if (!server.available())
        GTEST_SKIP() << server.error().toStdString();
    ASSERT_TRUE(server.started()) << server.error().toStdString();

    test::AppState shell(server.baseUrl(), QDateTime::currentDateTime());
    // The account has to exist, so that the password is the only thing wrong. Logging out again
    // makes sure the final status check is not about a session left over from registration.
    test::awaitTask(shell.auth.registerUser(QStringLiteral("bob@example.com"), QStringLiteral("bob"),
                                            QStringLiteral("Bob"), QStringLiteral("right password")));
    test::awaitTask(shell.auth.logout());

    LoginScreen login(&shell.auth);
    type(login.identifierField(), QStringLiteral("bob"));
    type(login.passwordField(), QStringLiteral("wrong password"));
    // The submit task is awaited directly instead of clicking a button, so the reply has been
    // handled by the time error() is read.
    test::awaitTask(login._submit());

    // The service's own "detail" text, unchanged.
    EXPECT_EQ(login.error(), QStringLiteral("No account matches that email or user name and password."));
    EXPECT_EQ(shell.auth.status(), AuthStatus::unauthenticated);
}

TEST_F(Gate, APageOpenedOnTopStaysThereWhenTheSessionChangesBeneath)
{
    test::ScriptedPeer peer;
    peer.setHandler(acceptsCy);
    test::AppState shell(peer.baseUrl(), QDateTime::currentDateTime());
    auto* gate = new AuthGate(contextOf(shell), &shell.notifications);
    PageStack stack(gate);
    stack.resize(1280, 800);
    stack.show();
    test::awaitTask(shell.auth.bootstrap());

    QTest::mouseClick(shownAs<LoginScreen>(*gate)->createAccountLink(), Qt::LeftButton);
    auto* signup = qobject_cast<SignupScreen*>(stack.top());
    ASSERT_NE(signup, nullptr);

    // Signs in through the provider and not through the page on top, so the session changes while
    // the signup page is still open.
    test::awaitTask(shell.auth.login(QStringLiteral("cy"), QStringLiteral("pw")));
    EXPECT_EQ(gate->page(), AuthGate::Page::signedIn);
    EXPECT_EQ(stack.top(), signup);

    // "I already have an account" closes it and the signed-in page is what shows.
    QTest::mouseClick(signup->haveAccountLink(), Qt::LeftButton);
    // Read without waiting, so the page has to be gone by the time the click returns.
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_EQ(stack.top(), gate);
    EXPECT_NE(shownAs<TodoListScreen>(*gate), nullptr);
}

TEST_F(Gate, KeepsTheLoginScreenAndItsTextWhileOnlyBusyChanges)
{
    test::ScriptedPeer peer;
    // The only queued reply is meant for the login attempt. Bootstrap runs earlier and must not
    // send a request, or it would use this reply up.
    peer.enqueue(test::CannedResponse::json(401, R"({"detail":"wrong"})"));
    test::AppState shell(peer.baseUrl(), QDateTime::currentDateTime());
    AuthGate gate(contextOf(shell), &shell.notifications);
    test::awaitTask(shell.auth.bootstrap());
    auto* login = shownAs<LoginScreen>(gate);
    ASSERT_NE(login, nullptr);
    type(login->identifierField(), QStringLiteral("someone"));
    type(login->passwordField(), QStringLiteral("pw"));

    // Created after bootstrap, so the change from the waiting page to the login page is not
    // counted.
    QSignalSpy replaced(&gate, &AuthGate::pageChanged);
    test::awaitTask(login->_submit());
    EXPECT_EQ(replaced.count(), 0);
    // The same pointer as before: the screen was kept, not replaced by a new one that looks alike.
    EXPECT_EQ(shownAs<LoginScreen>(gate), login);
    EXPECT_EQ(login->identifierField()->text(), QStringLiteral("someone"));
}

TEST_F(Gate, AsksForNotificationPermissionOnceAfterTheFirstFrame)
{
    test::ScriptedPeer peer;
    test::AppState shell(peer.baseUrl(), QDateTime::currentDateTime());
    AuthGate gate(contextOf(shell), &shell.notifications);
    QSignalSpy done(&gate, &AuthGate::afterFirstFrameDone);
    EXPECT_EQ(shell.scheduler.callCount(MemoryNotificationScheduler::Call::requestPermission), 0);

    gate.show();
    // wait() only notices signals emitted after it is called, so this also requires the signal to
    // come from the event loop and not from within show().
    ASSERT_TRUE(done.wait());
    // Showing the gate a second time must not ask again. Processing events gives a repeated
    // request the chance to turn up before the counts are read.
    gate.hide();
    gate.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(shell.scheduler.callCount(MemoryNotificationScheduler::Call::requestPermission), 1);
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(Gate, EscapeClosesThePageOnTopButNeverTheRoot)
{
    // Plain widgets serve as root and page, so the handling of Escape is tested on the stack
    // alone, without a gate or a session.
    auto* root = new QWidget;
    PageStack stack(root);
    stack.resize(420, 860);
    stack.show();
    QApplication::setActiveWindow(&stack);

    auto* page = new QLineEdit;
    stack.push(page);
    ASSERT_EQ(stack.top(), page);
    // The key goes to a line edit inside the stack, so Escape has to work even while a text field
    // is receiving the input.
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_EQ(stack.top(), root);

    QTest::keyClick(root, Qt::Key_Escape);
    EXPECT_EQ(stack.depth(), 1);
}

TEST_F(Gate, SigningInAndOutWorksFromTheKeyboardAlone)
{
    test::ScriptedPeer peer;
    peer.setHandler(acceptsCy);
    test::AppState shell(peer.baseUrl(), QDateTime::currentDateTime());
    auto* gate = new AuthGate(contextOf(shell), &shell.notifications);
    PageStack stack(gate);
    stack.resize(420, 860);
    stack.show();
    stack.activateWindow();
    // Without an active window the application has no focus widget, and the key presses below
    // would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stack));
    test::awaitTask(shell.auth.bootstrap());
    ASSERT_EQ(gate->page(), AuthGate::Page::login);

    // The identifier field has the focus from the start: type, Tab, type, Enter.
    auto* login = shownAs<LoginScreen>(*gate);
    // Focus may arrive only after the screen is visible, so both are awaited before typing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return login->isVisible() && QApplication::focusWidget() == login->identifierField()->editor(); }));
    // From here on keys go to whichever widget has the focus, not to a named field, so a broken
    // tab order makes the test fail.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cy"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), login->passwordField()->editor());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pw"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitForPage(*gate, AuthGate::Page::signedIn));

    // On the task list the keyboard still lands somewhere: Tab reaches the account button,
    // Enter opens its menu and "Log out" is its last entry.
    auto* signedIn = shownAs<TodoListScreen>(*gate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn->isVisible(); }));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Stops at the avatar or after 30 presses, so a tab order that never reaches it ends in the
    // failed assertion below and not in an endless loop.
    for (int step = 0; step < 30 && QApplication::focusWidget() != signedIn->avatar(); ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), signedIn->avatar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(qobject_cast<Menu*>(menu), nullptr);
    // Up wraps around in a menu: with nothing selected, or from the first entry, it lands on the
    // last one.
    QTest::keyClick(menu, Qt::Key_Up);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(waitForPage(*gate, AuthGate::Page::login));
    // The screen is looked up again inside the lambda because the login pointer from before the
    // sign-in may refer to a screen that has since been replaced.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::focusWidget() == shownAs<LoginScreen>(*gate)->identifierField()->editor(); }));
}
