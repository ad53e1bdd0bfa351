// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QWidget>

namespace orvel {

class Button;
class TextLabel;

// The band at the top of the signed-in screen once the service has refused to renew the
// session: "Your session expired. Please log in again." with a "Log in" button. The list under
// it stays readable; nothing can change until the user logs in.
class SessionBand : public QWidget {
    Q_OBJECT

public:
    explicit SessionBand(QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    [[nodiscard]] Button* loginButton() const { return m_login; }

    static constexpr int bandHeight = 40;

Q_SIGNALS:
    void loginRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_text;
    Button* m_login;
};

} // namespace orvel
