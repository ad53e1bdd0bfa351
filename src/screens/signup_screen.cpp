// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/signup_screen.h"

#include "providers/auth_provider.h"
#include "screens/page_stack.h"
#include "screens/sign_in_layout.h"
#include "screens/sign_in_texts.h"
#include "services/error_text.h"
#include "theme/error_banner.h"
#include "theme/palette_context.h"
#include "ui/button.h"
#include "ui/scroll_column.h"
#include "ui/text_field.h"
#include "ui/top_bar.h"

#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

// Collects the details of a new account and registers it through the provider. The constructor
// builds the form and ties Enter, the button and the two ways back to submit() and closePage().
// _submit() checks the fields, waits for the provider and then either shows the failure in the
// banner or closes the page. The provider's changed() signal drives rebuild(), which keeps the
// button's busy look in step. Because the page can be destroyed during the wait, _submit() works
// on copies and checks a guarded pointer before touching the page again.
SignupScreen::SignupScreen(AuthProvider* auth, QWidget* parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_topBar(new TopBar)
    , m_banner(new ErrorBanner)
    , m_name(new TextField(QStringLiteral("Name"), QStringLiteral("Ada Lovelace")))
    , m_username(new TextField(QStringLiteral("Username"), QStringLiteral("ada")))
    , m_email(new TextField(QStringLiteral("Email"), QStringLiteral("ada@example.com")))
    , m_password(new TextField(QStringLiteral("Password"), QStringLiteral("At least 8 characters")))
    , m_submit(new Button(QStringLiteral("Create account")))
    , m_haveAccount(new LinkButton(QStringLiteral("I already have an account")))
{
    auto* form = signInColumn(24);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_topBar);
    outer->addWidget(form, 1);
    m_topBar->setBackVisible(true);
    m_topBar->watch(form);
    QVBoxLayout* column = form->column();

    addSignInHeading(column, QStringLiteral("Create your account"), QStringLiteral("Free forever for personal use."),
                     28, 24, m_banner);

    // The name is free text and may stay empty; capitalising words is left to the person typing.
    m_username->setValidator(&signin::checkUsername);
    m_username->editor()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_email->setValidator(&signin::checkEmail);
    m_email->editor()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_password->setValidator(&signin::checkNewPassword);
    m_password->setPasswordMode(true);

    for (TextField* field : {m_name, m_username, m_email, m_password}) {
        if (field != m_name)
            column->addSpacing(16);
        column->addWidget(field);
    }
    column->addSpacing(24);
    column->addWidget(m_submit);
    column->addSpacing(18);
    column->addWidget(m_haveAccount, 0, Qt::AlignHCenter);

    // Enter moves on through the form and submits from the last field.
    connect(m_name, &TextField::submitted, m_username, [this] { m_username->setFocus(); });
    connect(m_username, &TextField::submitted, m_email, [this] { m_email->setFocus(); });
    connect(m_email, &TextField::submitted, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &TextField::submitted, this, &SignupScreen::submit);
    connect(m_submit, &Button::clicked, this, &SignupScreen::submit);
    connect(m_topBar, &TopBar::backRequested, this, &SignupScreen::closePage);
    connect(m_haveAccount, &LinkButton::clicked, this, &SignupScreen::closePage);
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &SignupScreen::rebuild);
    // paintEvent() reads the palette itself, so a palette change needs a repaint.
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));

    setFocusProxy(m_name);
    rebuild();
}

void SignupScreen::submit()
{
    // The returned task may be dropped: a QCoro task starts at once and runs on without its
    // handle.
    _submit();
}

QCoro::Task<> SignupScreen::_submit()
{
    // Enter in the password field gets here without the button, so a running call is tested for as
    // well.
    if (!m_auth || m_auth->busy())
        co_return;
    // m_name has no validator and is not checked.
    if (!validateAll({m_username, m_email, m_password}))
        co_return;
    setError(std::nullopt);

    QPointer<SignupScreen> self(this);
    AuthProvider* auth = m_auth;
    // The texts are copied before the wait. The password alone is not trimmed, since blanks count
    // in it.
    const QString email = m_email->text().trimmed();
    const QString username = m_username->text().trimmed();
    const QString name = m_name->text().trimmed();
    const QString password = m_password->text();
    std::exception_ptr failure;
    try {
        co_await auth->registerUser(email, username, name, password);
    } catch (...) {
        // Held until self has been checked, since showing the message needs the page.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->setError(failureMessage(failure));
    else
        self->closePage();
}

void SignupScreen::paintEvent(QPaintEvent*)
{
    // A pushed page covers what lies beneath it, also while it slides in.
    QPainter(this).fillRect(rect(), PaletteContext::current().background);
}

void SignupScreen::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_banner->showError(m_error);
}

void SignupScreen::rebuild()
{
    // Without a provider the button is never busy.
    m_submit->setBusy(m_auth && m_auth->busy());
}

// The signal goes out first, then the page pops itself, but only while it is on top; otherwise
// pop() would take away another page. Without a stack the signal is all that happens.
void SignupScreen::closePage()
{
    Q_EMIT closeRequested();
    PageStack* stack = PageStack::of(this);
    if (stack && stack->top() == this)
        stack->pop();
}

} // namespace orvel
