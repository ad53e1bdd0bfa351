// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/invitation_card.h"

#include "providers/todo_provider.h"
#include "services/error_text.h"
#include "theme/icon_label.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "ui/button.h"
#include "ui/toast.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Shows one invitation as a card with a sentence, the sender's address if there is one, and two
// answer buttons. The constructor builds the layout once, escaping the invitation's texts for the
// rich-text sentence. A click starts _respond, a coroutine that sends the answer through the store
// and reports by toast. refreshOffline follows the store's changes and sets whether the buttons
// can be used, but holds back while m_answering is set.
QString bold(const QString& text)
{
    return QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped());
}

} // namespace

InvitationCard::InvitationCard(TodoProvider* todos, Invitation invitation, QWidget* parent)
    : Card(parent)
    , m_todos(todos)
    , m_invitation(std::move(invitation))
    , m_text(new TextLabel({}, TextStyle::body))
    , m_decline(new Button(QStringLiteral("No thanks"), ButtonKind::text, ButtonSize::compact))
    , m_accept(new Button(QStringLiteral("Accept"), ButtonKind::filled, ButtonSize::compact))
{
    setBorderTint(QColor::fromRgba(tone::teal));
    setPadding(14);
    QVBoxLayout* column = this->column();
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconLabel(QStringLiteral("mail"), 18, QColor::fromRgba(tone::deepTeal)));
    head->addWidget(new TextLabel(QStringLiteral("Invitation"), TextStyle::label, QColor::fromRgba(tone::deepTeal)));
    head->addStretch(1);
    column->addLayout(head);
    column->addSpacing(8);

    const QString targetKind = m_invitation.targetKind.isEmpty() ? QStringLiteral("list") : m_invitation.targetKind;
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setText(bold(m_invitation.fromName) + QStringLiteral(" shared the ") + targetKind.toHtmlEscaped()
                    + QLatin1Char(' ') + bold(m_invitation.targetName) + QStringLiteral(" with you. You can ")
                    + m_invitation.accessLabel().toHtmlEscaped() + QLatin1Char('.'));
    // A screen reader gets the plain wording instead of the text with its tags.
    m_text->setAccessibleName(sentence());
    column->addWidget(m_text);
    if (!m_invitation.fromEmail.isEmpty()) {
        column->addSpacing(2);
        auto* email = new TextLabel(m_invitation.fromEmail, TextStyle::small, PaletteRole::muted);
        // Plain text keeps markup characters in the address from being interpreted, as no escaping
        // is done here.
        email->setTextFormat(Qt::PlainText);
        email->setElide(Qt::ElideRight);
        column->addWidget(email);
    }
    column->addSpacing(10);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(m_decline);
    actions->addWidget(m_accept);
    column->addLayout(actions);

    m_accept->setAccessibleName(QStringLiteral("Accept the invitation to ") + m_invitation.targetName);
    m_decline->setAccessibleName(QStringLiteral("Decline the invitation to ") + m_invitation.targetName);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_accept, &Button::clicked, this, [this] { _respond(true); });
    connect(m_decline, &Button::clicked, this, [this] { _respond(false); });
    setAccessibleName(QStringLiteral("Invitation"));
    setAccessibleDescription(sentence());
    if (m_todos)
        connect(m_todos, &TodoProvider::changed, this, &InvitationCard::refreshOffline);
    refreshOffline();
}

void InvitationCard::refreshOffline()
{
    // The store may signal a change while an answer is on its way; enabling the buttons then would
    // allow a second answer.
    if (m_answering)
        return;
    // An answer cannot reach the service offline: both stay in place, greyed, saying why.
    const std::optional<QString> refused = m_todos ? m_todos->changesRefused() : std::nullopt;
    for (Button* button : {m_accept, m_decline}) {
        button->setEnabled(!refused);
        button->setToolTip(refused.value_or(QString()));
    }
}

// The unescaped twin of the rich text built in the constructor; a change of wording has to be made
// in both.
QString InvitationCard::sentence() const
{
    const QString targetKind = m_invitation.targetKind.isEmpty() ? QStringLiteral("list") : m_invitation.targetKind;
    return m_invitation.fromName + QStringLiteral(" shared the ") + targetKind + QLatin1Char(' ')
           + m_invitation.targetName + QStringLiteral(" with you. You can ") + m_invitation.accessLabel()
           + QLatin1Char('.');
}

QCoro::Task<> InvitationCard::_respond(bool accept)
{
    if (!m_todos)
        co_return;
    // The store drops the invitation at once, and this card with it: everything needed after
    // the answer is taken now.
    QPointer<InvitationCard> self(this);
    QPointer<QWidget> window = this->window();
    QPointer<TodoProvider> todos = m_todos;
    // A copy, because the toast names the target after the card and its member may be gone.
    const Invitation invitation = m_invitation;
    // Set before the store is called, so a change it signals during the call already finds the
    // flag. After a success it stays set and the buttons stay disabled.
    m_answering = true;
    m_accept->setEnabled(false);
    m_decline->setEnabled(false);
    // co_await is not allowed inside a catch block, so the message is carried out of it and the
    // reload happens below.
    std::optional<QString> failure;
    try {
        if (accept)
            co_await todos->acceptInvitation(invitation);
        else
            co_await todos->declineInvitation(invitation);
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    if (failure) {
        if (todos)
            co_await todos->load();
        // The reload may have replaced this card, so the pointer is tested after the wait, not
        // before. If the card is still there, its buttons become usable again unless the store
        // refuses changes.
        if (self) {
            m_answering = false;
            refreshOffline();
        }
        if (window) {
            Toast::dismissCurrent(window);
            Toast::show(window, QStringLiteral("Could not answer the invite: ") + *failure);
        }
        co_return;
    }
    // Only an acceptance is confirmed; a declined invitation ends without a toast.
    if (accept && window) {
        Toast::dismissCurrent(window);
        Toast::show(window, invitation.targetName + QStringLiteral(" is now in your groups."));
    }
}

} // namespace orvel
