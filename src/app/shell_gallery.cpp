// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/shell_gallery.h"

#include "app/auth_gate.h"
#include "app/gallery.h"
#include "platform/memory_notification_scheduler.h"
#include "platform/memory_secure_store.h"
#include "platform/memory_shared_store.h"
#include "providers/auth_provider.h"
#include "providers/todo_provider.h"
#include "screens/login_screen.h"
#include "screens/signup_screen.h"
#include "services/api_client.h"
#include "services/notification_service.h"
#include "services/settings_service.h"
#include "ui/button.h"
#include "ui/text_field.h"

#include <QNetworkAccessManager>
#include <QVBoxLayout>

namespace orvel {

namespace {

// A signed-out session that never calls out: the address is a closed loopback port and no
// page here starts a request. It lives as long as the page it is made for.
class FixtureSession : public QObject {
public:
    explicit FixtureSession(QObject* owner)
        : QObject(owner)
    {
    }

    QNetworkAccessManager http;
    MemorySecureStore secrets;
    ApiClient api{http, secrets, QStringLiteral("http://127.0.0.1:9")};
    AuthProvider auth{api};
    TodoProvider todos{api};
    MemorySharedStore shared;
    SettingsService settings{shared};
    MemoryNotificationScheduler scheduler;
    NotificationService notifications{scheduler, settings};
};

// A page holding one screen, with the fixture session it reads.
template<typename Make>
QWidget* screenPage(Make make)
{
    auto* page = new QWidget;
    auto* session = new FixtureSession(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(make(*session));
    return page;
}

void fillLogin(LoginScreen* screen)
{
    screen->identifierField()->setText(QStringLiteral("alex@example.com"));
    screen->passwordField()->setText(QStringLiteral("not the password"));
}

} // namespace

void addShellPages(Gallery& gallery)
{
    gallery.addPage(QStringLiteral("shell-waiting"), [](GalleryStage&) {
        return screenPage([](FixtureSession& session) -> QWidget* {
            // Nothing is known before the stored tokens are read.
            AppContext app;
            app.auth = &session.auth;
            app.todos = &session.todos;
            app.api = &session.api;
            return new AuthGate(app, &session.notifications);
        });
    });
    gallery.addPage(QStringLiteral("login"), [](GalleryStage&) {
        return screenPage([](FixtureSession& session) -> QWidget* { return new LoginScreen(&session.auth); });
    });
    gallery.addPage(QStringLiteral("login-validation"), [](GalleryStage& stage) {
        return screenPage([&stage](FixtureSession& session) -> QWidget* {
            auto* screen = new LoginScreen(&session.auth);
            screen->identifierField()->setText(QStringLiteral("   "));
            // Empty fields fail on submit, so nothing is sent.
            stage.afterShown([screen] { screen->submit(); });
            return screen;
        });
    });
    gallery.addPage(QStringLiteral("login-busy"), [](GalleryStage&) {
        return screenPage([](FixtureSession& session) -> QWidget* {
            auto* screen = new LoginScreen(&session.auth);
            fillLogin(screen);
            // The look of a login under way, without one: the ring the session's busy flag shows.
            screen->submitButton()->setBusy(true);
            return screen;
        });
    });
    gallery.addPage(QStringLiteral("login-refused"), [](GalleryStage&) {
        return screenPage([](FixtureSession& session) -> QWidget* {
            auto* screen = new LoginScreen(&session.auth);
            fillLogin(screen);
            screen->setError(QStringLiteral("No account matches that email or user name and password."));
            return screen;
        });
    });
    gallery.addPage(QStringLiteral("signup"), [](GalleryStage&) {
        return screenPage([](FixtureSession& session) -> QWidget* { return new SignupScreen(&session.auth); });
    });
    gallery.addPage(QStringLiteral("signup-errors"), [](GalleryStage& stage) {
        return screenPage([&stage](FixtureSession& session) -> QWidget* {
            auto* screen = new SignupScreen(&session.auth);
            screen->nameField()->setText(QStringLiteral("Alex Morgan"));
            screen->usernameField()->setText(QStringLiteral("al "));
            screen->emailField()->setText(QStringLiteral("alex.example.com"));
            screen->passwordField()->setText(QStringLiteral("short"));
            screen->setError(QStringLiteral("A user with that email already exists."));
            stage.afterShown([screen] { screen->submit(); });
            return screen;
        });
    });
}

} // namespace orvel
