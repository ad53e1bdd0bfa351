// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/empty_state.h"

#include "theme/icon_label.h"
#include "theme/text_label.h"
#include "ui/button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel {

// Stacks an icon, a title, a wrapped message and an optional button in the middle of the space it
// is given. Equal stretches above and below centre the column, and a click on the button is passed
// on as actionTriggered. The button exists only if its text was not empty at construction.
EmptyState::EmptyState(const QString& icon, const QString& title, const QString& message,
                       const QString& actionText, QWidget* parent)
    : QWidget(parent),
      m_icon(new IconLabel(icon, 56, PaletteRole::faint, this)),
      m_title(new TextLabel(title, TextStyle::title, PaletteRole::text, this)),
      m_message(new TextLabel(message, TextStyle::body, PaletteRole::muted, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    // Markup in a message is shown as typed; setMessage changes only the text, so this holds for
    // later messages too.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setMaximumWidth(360);
    // Centred by stretches, not by alignment, so that the wrapped text gets its full height.
    auto* messageRow = new QHBoxLayout;
    messageRow->addStretch(1);
    // The huge factor gives the message nearly all the width until it reaches its 360 px limit;
    // the outer stretches share the rest, about 200 px each in a row of 760.
    messageRow->addWidget(m_message, 10000);
    messageRow->addStretch(1);
    column->addLayout(messageRow);
    if (!actionText.isEmpty()) {
        m_action = new Button(actionText, ButtonKind::tonal, ButtonSize::compact, this);
        column->addSpacing(20);
        column->addWidget(m_action, 0, Qt::AlignHCenter);
        connect(m_action, &Button::clicked, this, &EmptyState::actionTriggered);
    }
    column->addStretch(1);
}

void EmptyState::setMessage(const QString& message) { m_message->setText(message); }

QString EmptyState::title() const { return m_title->text(); }

QString EmptyState::message() const { return m_message->text(); }

} // namespace orvel
