// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <optional>

namespace orvel {

class AuthProvider;
class Button;
class ErrorBanner;
class LinkButton;
class TextField;

// Sign-in form shown by the gate while nobody is signed in. It never navigates on success:
// the gate swaps it for the signed-in page when the session changes.
class LoginScreen : public QWidget {
    Q_OBJECT

public:
    explicit LoginScreen(AuthProvider* auth, QWidget* parent = nullptr);

    // Starts _submit without waiting for it.
    void submit();
    // Validates the form and, when it passes, signs in; a refusal lands in the error banner.
    QCoro::Task<> _submit();

    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    // Shows the message in the banner, or hides the banner for none.
    void setError(std::optional<QString> error);

    [[nodiscard]] TextField* identifierField() const { return m_identifier; }
    [[nodiscard]] TextField* passwordField() const { return m_password; }
    [[nodiscard]] Button* submitButton() const { return m_submit; }
    [[nodiscard]] ErrorBanner* errorBanner() const { return m_banner; }
    [[nodiscard]] LinkButton* createAccountLink() const { return m_createAccount; }

Q_SIGNALS:
    // The "Create an account" link, for hosts without a page stack.
    void createAccountRequested();

private:
    void rebuild();
    void openSignup();

    QPointer<AuthProvider> m_auth;
    std::optional<QString> m_error;
    ErrorBanner* m_banner;
    TextField* m_identifier;
    TextField* m_password;
    Button* m_submit;
    LinkButton* m_createAccount;
};

} // namespace orvel
