// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "app/gallery.h"
#include "app/screen_galleries.h"
#include "screens/settings_screen.h"
#include "ui/text_field.h"
#include "widgets/account_editor.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Builds the settings screen over a fixture session and registers it signed in, signed out,
// scrolled to its end, and with the account editor showing an error. The shared builder prepares
// the user and the settings first and constructs the screen from them afterwards. Work that needs
// a visible page waits in a callback run after showing. The session pointer it can hand out is for
// such callbacks and is good only while the page lives.
QWidget* settingsPage(bool signedIn, FixtureSession** sessionOut = nullptr)
{
    auto* page = new QWidget;
    auto* session = new FixtureSession(page);
    if (signedIn) {
        // Weeks that start on Monday (the service counts days from 0).
        session->serveUser(QByteArrayLiteral(R"({"id":1,"email":"alex@example.com","username":"alex",)"
                                             R"("name":"Alex Morgan","week_starts_on":0,"show_weekend":true})"));
        session->signIn();
    }
    session->settings.previewWidgetOpacity(80);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsScreen(session->app()));
    if (sessionOut)
        *sessionOut = session;
    return page;
}

} // namespace

void addSettingsPages(Gallery& gallery)
{
    gallery.addPage(QStringLiteral("settings-signed-in"), [](GalleryStage&) { return settingsPage(true); });
    gallery.addPage(QStringLiteral("settings-signed-out"), [](GalleryStage&) { return settingsPage(false); });
    gallery.addPage(QStringLiteral("settings-widget"), [](GalleryStage& stage) {
        QWidget* page = settingsPage(true);
        // A scroll bar has no real range until the page has been laid out; asked earlier, its
        // maximum could still be 0 and the view would stay at the top.
        stage.afterShown([page] {
            if (auto* scroll = page->findChild<QScrollArea*>())
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        });
        return page;
    });
    gallery.addPage(QStringLiteral("settings-account-error"), [](GalleryStage& stage) {
        FixtureSession* session = nullptr;
        QWidget* page = settingsPage(true, &session);
        stage.afterShown([page, session] {
            // The editor works on the same auth provider as the page beneath it, which is why this
            // page asks for the session pointer.
            AccountEditor* editor = AccountEditor::open(page, &session->auth);
            editor->usernameField()->setText(QStringLiteral("kim"));
            editor->setError(_readable(QStringLiteral("A user with that username already exists."), true));
        });
        return page;
    });
}

} // namespace orvel
