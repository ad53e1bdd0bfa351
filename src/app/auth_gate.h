// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "widgets/app_context.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace orvel {

class NotificationService;

// The first screen of the window: a spinner while the stored session is being checked, the
// task list once someone is signed in, the login screen otherwise. It follows the
// session status alone, so signing in and out need no navigation. Once, after its first
// frame, it asks for notification permission and then runs the update check.
class AuthGate : public QWidget {
    Q_OBJECT

public:
    enum class Page { waiting, signedIn, login };

    // app: the signed-in application's models and ways, handed to the task list.
    // notifications: the shared instance when none is given.
    explicit AuthGate(AppContext app, NotificationService* notifications = nullptr, QWidget* parent = nullptr);

    [[nodiscard]] Page page() const { return m_page; }
    [[nodiscard]] QWidget* currentScreen() const { return m_screen; }

    // The permission request, then, if the gate still exists, the update check.
    QCoro::Task<> _afterFirstFrame();

Q_SIGNALS:
    // The screen was replaced.
    void pageChanged(Page page);
    // The after-first-frame step has run to its end.
    void afterFirstFrameDone();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    [[nodiscard]] QWidget* makeScreen(Page page);

    AppContext m_app;
    QPointer<AuthProvider> m_auth;
    NotificationService* m_notifications;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_screen;
    Page m_page = Page::waiting;
    bool m_firstFrameScheduled = false;
};

} // namespace orvel
