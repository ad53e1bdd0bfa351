// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/signed_in_screen.h"

#include "providers/auth_provider.h"
#include "screens/sign_in_layout.h"
#include "theme/brand_mark.h"
#include "theme/text_label.h"
#include "ui/avatar.h"
#include "ui/button.h"
#include "ui/card.h"
#include "ui/scroll_column.h"

#include <QVBoxLayout>

namespace orvel {

// Shows the account of the current session on a card, with a button to log out. The constructor
// builds the labels empty; rebuild() fills them from the provider's user through showUser(), once
// at the end of construction and again on each changed() signal. Logging out is only passed on to
// the provider; the page closes nothing itself. A null provider is allowed: the page then stays
// empty until showUser() is called directly.
SignedInScreen::SignedInScreen(AuthProvider* auth, QWidget* parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_avatar(new Avatar(QString(), 64))
    , m_name(new TextLabel({}, TextStyle::headline))
    , m_account(new TextLabel({}, TextStyle::body, PaletteRole::muted))
    , m_logout(new Button(QStringLiteral("Log out"), ButtonKind::outlined))
{
    auto* form = signInColumn(40);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(form);
    QVBoxLayout* column = form->column();

    column->addWidget(new BrandMark(22), 0, Qt::AlignHCenter);
    column->addSpacing(28);

    auto* card = new Card;
    card->setRadius(16);
    QVBoxLayout* inside = card->column();
    inside->setContentsMargins(28, 32, 28, 28);
    inside->setSpacing(0);
    inside->addWidget(m_avatar, 0, Qt::AlignHCenter);
    inside->addSpacing(16);
    auto* overline = new TextLabel(QStringLiteral("Signed in as"), TextStyle::overline, PaletteRole::faint);
    inside->addWidget(overline, 0, Qt::AlignHCenter);
    inside->addSpacing(6);
    m_name->setAlignment(Qt::AlignHCenter);
    m_name->setWordWrap(true);
    inside->addWidget(m_name);
    inside->addSpacing(4);
    m_account->setAlignment(Qt::AlignHCenter);
    m_account->setWordWrap(true);
    inside->addWidget(m_account);
    inside->addSpacing(24);
    m_logout->setIconName(QStringLiteral("logout"));
    inside->addWidget(m_logout);
    column->addWidget(card);

    column->addSpacing(18);
    auto* note = new TextLabel(QStringLiteral("Your tasks sync with this account on every device."),
                               TextStyle::caption, PaletteRole::faint);
    note->setAlignment(Qt::AlignHCenter);
    note->setWordWrap(true);
    column->addWidget(note);

    connect(m_logout, &Button::clicked, this, &SignedInScreen::logout);
    // The page's one control takes the keyboard when the page does.
    setFocusProxy(m_logout);
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &SignedInScreen::rebuild);
    rebuild();
}

// The name label is the only place where the shown name is kept.
QString SignedInScreen::displayedName() const
{
    return m_name->text();
}

// With no user signed in, the account shown last is left on the card.
void SignedInScreen::rebuild()
{
    if (m_auth && m_auth->user())
        showUser(*m_auth->user());
}

void SignedInScreen::showUser(const User& user)
{
    m_name->setText(user.displayName());
    m_avatar->setInitials(user.initials());
    QStringList account;
    if (!user.username.isEmpty())
        account << QLatin1Char('@') + user.username;
    if (!user.email.isEmpty())
        account << user.email;
    m_account->setText(account.join(QStringLiteral("  ·  ")));
}

void SignedInScreen::logout()
{
    // m_auth is a guarded pointer, so a provider that has been destroyed reads as null here.
    if (m_auth)
        m_auth->logout();
}

} // namespace orvel
