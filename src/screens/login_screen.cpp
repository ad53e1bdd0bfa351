// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/login_screen.h"

#include "providers/auth_provider.h"
#include "screens/page_stack.h"
#include "screens/sign_in_layout.h"
#include "screens/sign_in_texts.h"
#include "screens/signup_screen.h"
#include "services/error_text.h"
#include "theme/error_banner.h"
#include "theme/text_label.h"
#include "ui/button.h"
#include "ui/scroll_column.h"
#include "ui/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvel {

// Builds the sign-in form and runs the login call behind it. Enter in the password field and the
// button both lead through submit() to the _submit() coroutine, which validates, clears the old
// error, waits for the provider and shows a failure in the banner. The button's busy state is not
// set there: rebuild() copies it from the provider whenever that reports a change. The provider
// may be null or go away, so its uses check m_auth first.
LoginScreen::LoginScreen(AuthProvider* auth, QWidget* parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_banner(new ErrorBanner)
    , m_identifier(new TextField(QStringLiteral("Email or username"), QStringLiteral("you@example.com or username")))
    , m_password(new TextField(QStringLiteral("Password"), QStringLiteral("••••••••")))
    , m_submit(new Button(QStringLiteral("Log in")))
    , m_createAccount(new LinkButton(QStringLiteral("Create an account")))
{
    auto* form = signInColumn(40);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(form);
    QVBoxLayout* column = form->column();

    addSignInHeading(column, QStringLiteral("Welcome back"), QStringLiteral("Log in to sync your todos"), 36, 28,
                     m_banner);

    m_identifier->setValidator(&signin::checkIdentifier);
    m_identifier->editor()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    column->addWidget(m_identifier);
    column->addSpacing(16);

    m_password->setValidator(&signin::checkLoginPassword);
    m_password->setPasswordMode(true);
    column->addWidget(m_password);
    column->addSpacing(24);

    column->addWidget(m_submit);
    column->addSpacing(20);

    auto* links = new QHBoxLayout;
    links->setSpacing(0);
    links->addStretch(1);
    links->addWidget(new TextLabel(QStringLiteral("New here? "), TextStyle::body, PaletteRole::muted));
    links->addWidget(m_createAccount);
    links->addStretch(1);
    column->addLayout(links);

    // Enter in the first field only moves the focus on; Enter in the password field sends the
    // form.
    connect(m_identifier, &TextField::submitted, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &TextField::submitted, this, &LoginScreen::submit);
    connect(m_submit, &Button::clicked, this, &LoginScreen::submit);
    connect(m_createAccount, &LinkButton::clicked, this, &LoginScreen::openSignup);
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &LoginScreen::rebuild);

    setFocusProxy(m_identifier);
    rebuild();
}

void LoginScreen::submit()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    _submit();
}

QCoro::Task<> LoginScreen::_submit()
{
    // The busy check stops a second Enter or click from starting another login while one is
    // running.
    if (!m_auth || m_auth->busy())
        co_return;
    if (!validateAll({m_identifier, m_password}))
        co_return;
    setError(std::nullopt);

    // Everything needed for the call is copied to locals before the wait, because the page can be
    // deleted during it and its members with it. The identifier is trimmed, the password is sent
    // exactly as typed.
    QPointer<LoginScreen> self(this);
    AuthProvider* auth = m_auth;
    const QString identifier = m_identifier->text().trimmed();
    const QString password = m_password->text();
    // The exception is kept and dealt with after the try block, so that the check for a closed
    // page stands in one place.
    std::exception_ptr failure;
    try {
        co_await auth->login(identifier, password);
    } catch (...) {
        failure = std::current_exception();
    }
    // The screen may have closed while the call ran; then the answer has nowhere to go.
    if (failure && self)
        self->setError(failureMessage(failure));
}

void LoginScreen::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_banner->showError(m_error);
}

void LoginScreen::rebuild()
{
    m_submit->setBusy(m_auth && m_auth->busy());
}

void LoginScreen::openSignup()
{
    // The signal goes out whether or not a page stack is found; the stack, if there is one, takes
    // ownership of the new page.
    Q_EMIT createAccountRequested();
    if (PageStack* stack = PageStack::of(this))
        stack->push(new SignupScreen(m_auth));
}

} // namespace orvel
