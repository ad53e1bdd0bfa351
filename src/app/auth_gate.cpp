// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/auth_gate.h"

#include "providers/auth_provider.h"
#include "providers/todo_provider.h"
#include "screens/login_screen.h"
#include "screens/todo_list_screen.h"
#include "services/notification_service.h"
#include "services/update_service.h"
#include "ui/spinner.h"

#include <QDebug>
#include <QTimer>
#include <QVBoxLayout>

namespace orvel {

namespace {

AuthGate::Page pageFor(AuthStatus status)
{
    switch (status) {
    case AuthStatus::unknown:
        return AuthGate::Page::waiting;
    case AuthStatus::authenticated:
        return AuthGate::Page::signedIn;
    case AuthStatus::unauthenticated:
        break;
    }
    return AuthGate::Page::login;
}

// Nothing but a progress ring in the middle of the page.
QWidget* waitingScreen()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new Spinner(32, 3), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

AuthGate::AuthGate(AppContext app, NotificationService* notifications, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_auth(m_app.auth)
    , m_notifications(notifications)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_page = pageFor(m_auth ? m_auth->status() : AuthStatus::unauthenticated);
    m_screen = makeScreen(m_page);
    m_layout->addWidget(m_screen);
    setFocusProxy(m_screen);
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &AuthGate::rebuild);
}

void AuthGate::rebuild()
{
    const Page page = pageFor(m_auth ? m_auth->status() : AuthStatus::unauthenticated);
    // The same kind of screen stays, with its typed text and its own busy state.
    if (page == m_page && m_screen)
        return;
    m_page = page;
    QWidget* old = m_screen;
    m_screen = makeScreen(page);
    m_layout->addWidget(m_screen);
    setFocusProxy(m_screen);
    // Shown at once rather than on the layout's next pass, so that the focus can land in it.
    if (isVisible())
        m_screen->show();
    if (old) {
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    if (isVisible() && (!focusWidget() || !focusWidget()->isVisible()))
        m_screen->setFocus();
    Q_EMIT pageChanged(page);
}

QWidget* AuthGate::makeScreen(Page page)
{
    switch (page) {
    case Page::waiting:
        return waitingScreen();
    case Page::signedIn:
        return new TodoListScreen(m_app);
    case Page::login:
        break;
    }
    return new LoginScreen(m_auth);
}

void AuthGate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_firstFrameScheduled)
        return;
    m_firstFrameScheduled = true;
    // A zero timer fires once the event loop has drawn the frame that the show produced.
    QTimer::singleShot(0, this, [this] { _afterFirstFrame(); });
}

QCoro::Task<> AuthGate::_afterFirstFrame()
{
    QPointer<AuthGate> self(this);
    NotificationService& notifications = m_notifications ? *m_notifications : NotificationService::instance();
    // Both services keep their failures to themselves; this guard only keeps a surprise
    // from escaping a task nobody waits for.
    try {
        co_await notifications.requestPermissions();
        if (!self)
            co_return;
        co_await UpdateService::instance().check();
    } catch (const std::exception& error) {
        qDebug().noquote() << "Start-up check failed:" << error.what();
    }
    if (self)
        Q_EMIT self->afterFirstFrameDone();
}

} // namespace orvel
