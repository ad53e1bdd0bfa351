// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QPointer>
#include <QWidget>

namespace orvel {

struct User;
class AuthProvider;
class Avatar;
class Button;
class TextLabel;

// What the gate shows while someone is signed in, until the task list takes its place: who
// is signed in, and the way out.
class SignedInScreen : public QWidget {
    Q_OBJECT

public:
    explicit SignedInScreen(AuthProvider* auth, QWidget* parent = nullptr);

    [[nodiscard]] QString displayedName() const;
    // Shows this account; the session's own user replaces it on its next change.
    void showUser(const User& user);
    [[nodiscard]] Button* logoutButton() const { return m_logout; }

private:
    void rebuild();
    void logout();

    QPointer<AuthProvider> m_auth;
    Avatar* m_avatar;
    TextLabel* m_name;
    TextLabel* m_account;
    Button* m_logout;
};

} // namespace orvel
