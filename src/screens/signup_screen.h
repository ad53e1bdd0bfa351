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
class TopBar;

// The account form, opened on top of the login screen. A successful registration signs the
// session in; the page then closes itself and the signed-in page beneath shows.
class SignupScreen : public QWidget {
    Q_OBJECT

public:
    explicit SignupScreen(AuthProvider* auth, QWidget* parent = nullptr);

    // Starts _submit without waiting for it.
    void submit();
    QCoro::Task<> _submit();

    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    // Shows the message in the banner, or hides the banner for none.
    void setError(std::optional<QString> error);

    [[nodiscard]] TextField* nameField() const { return m_name; }
    [[nodiscard]] TextField* usernameField() const { return m_username; }
    [[nodiscard]] TextField* emailField() const { return m_email; }
    [[nodiscard]] TextField* passwordField() const { return m_password; }
    [[nodiscard]] Button* submitButton() const { return m_submit; }
    [[nodiscard]] ErrorBanner* errorBanner() const { return m_banner; }
    [[nodiscard]] LinkButton* haveAccountLink() const { return m_haveAccount; }
    [[nodiscard]] TopBar* topBar() const { return m_topBar; }

Q_SIGNALS:
    // Back control or "I already have an account", for hosts without a page stack.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void closePage();

    QPointer<AuthProvider> m_auth;
    std::optional<QString> m_error;
    TopBar* m_topBar;
    ErrorBanner* m_banner;
    TextField* m_name;
    TextField* m_username;
    TextField* m_email;
    TextField* m_password;
    Button* m_submit;
    LinkButton* m_haveAccount;
};

} // namespace orvel
