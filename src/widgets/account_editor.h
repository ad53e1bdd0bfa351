// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace orvel {

class AuthProvider;
class Button;
class TextField;
class TextLabel;

// What the account editor says when a save failed, from the failure's text: a text naming
// "email" reads as a taken address, one naming "username" as a taken user name (the search is
// case-sensitive; the address wins when both appear). Any other refusal of the service
// (refused) is shown in its own words; anything else is a connection problem.
[[nodiscard]] QString _readable(const QString& failure, bool refused = false);

// The "Edit account" dialog: name, user name and e-mail address of the signed-in user, all
// three sent trimmed on Save. It closes on success and shows the refusal otherwise; the
// edited texts go with it.
class AccountEditor : public Dialog {
    Q_OBJECT

public:
    AccountEditor(QWidget* anywhere, AuthProvider* auth);

    // Opens the editor over the window of anywhere.
    static AccountEditor* open(QWidget* anywhere, AuthProvider* auth);

    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] TextField* nameField() const { return m_name; }
    [[nodiscard]] TextField* usernameField() const { return m_username; }
    [[nodiscard]] TextField* emailField() const { return m_email; }
    [[nodiscard]] Button* saveButton() const { return m_save; }

    // Shows a refusal as a failed save would (the gallery shows the dialog in that state).
    void setError(std::optional<QString> error);

private:
    QCoro::Task<> _save();

    AuthProvider* m_auth;
    TextLabel* m_errorLine;
    TextField* m_name;
    TextField* m_username;
    TextField* m_email;
    Button* m_save = nullptr;
    bool m_saving = false;
    std::optional<QString> m_error;
};

} // namespace orvel
