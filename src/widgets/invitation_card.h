// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/invitation.h"
#include "ui/card.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace orvel {

class Button;
class TextLabel;
class TodoProvider;

// A pending invitation: who offers what, with which access, and the two answers. Answering
// goes through the task store, which drops the card's invitation at once; the outcome is told
// in a notice of the window.
class InvitationCard : public Card {
    Q_OBJECT

public:
    InvitationCard(TodoProvider* todos, Invitation invitation, QWidget* parent = nullptr);

    [[nodiscard]] const Invitation& invitation() const { return m_invitation; }
    // The sentence as a reader hears it, without markup.
    [[nodiscard]] QString sentence() const;
    [[nodiscard]] Button* acceptButton() const { return m_accept; }
    [[nodiscard]] Button* declineButton() const { return m_decline; }

    // Accepts or declines. On failure the store is reloaded first (so the card returns when
    // the service still holds the invitation), then the failure is told.
    QCoro::Task<> _respond(bool accept);

private:
    // While the store is offline both answers are greyed and say why.
    void refreshOffline();

    QPointer<TodoProvider> m_todos;
    Invitation m_invitation;
    TextLabel* m_text;
    Button* m_decline;
    Button* m_accept;
    bool m_answering = false;
};

} // namespace orvel
