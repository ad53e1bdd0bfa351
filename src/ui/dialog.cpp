// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/dialog.h"

#include "theme/text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

// Lays out a title, a body slot and a row of actions in an overlay panel, and turns every way of
// closing into one yes or no. Action buttons reach finish through accept and reject, while a
// dismissal reaches it as a no; a flag there lets only the first answer out. Body and actions can
// be set in either order, since each addition rebuilds the tab order. Size and position are worked
// out from the host whenever panelRect is called.
Dialog::Dialog(QWidget* anywhere, const QString& title)
    : Overlay(anywhere),
      m_title(new TextLabel(title, TextStyle::title, PaletteRole::text)),
      m_bodySlot(new QVBoxLayout),
      m_actions(new QHBoxLayout)
{
    panel()->setRadii(18, 18, 18, 18);
    QVBoxLayout* column = panel()->column();
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(0);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_title->setVisible(!title.isEmpty());
    column->addSpacing(10);
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodySlot);
    column->addSpacing(22);
    m_actions->setSpacing(8);
    m_actions->addStretch(1);
    column->addLayout(m_actions);
    // Esc, a click on the scrim or a close from outside all answer no.
    connect(this, &Overlay::dismissing, this, [this] { finish(false); });
}

void Dialog::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void Dialog::setMessage(const QString& message)
{
    auto* text = new TextLabel(message, TextStyle::body, PaletteRole::muted);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    setBody(text);
}

void Dialog::setBody(QWidget* body)
{
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    m_bodySlot->addWidget(body);
    orderTabs();
}

Button* Dialog::addAction(const QString& text, DialogRole role, bool isDefault)
{
    const ButtonKind kind = role == DialogRole::destructive ? ButtonKind::danger
        : role == DialogRole::accept                        ? ButtonKind::filled
                                                            : ButtonKind::text;
    return addCustomAction(text, kind,
                           [this, role] { role == DialogRole::reject ? reject() : accept(); },
                           isDefault);
}

Button* Dialog::addCustomAction(const QString& text, ButtonKind kind, std::function<void()> handler,
                                bool isDefault)
{
    auto* button = new Button(text, kind, ButtonSize::compact, panel());
    m_actions->addWidget(button);
    m_buttons.append(button);
    // The last action added as default wins.
    if (isDefault)
        m_default = button;
    // The handler must not be empty, because calling an empty std::function throws.
    connect(button, &Button::clicked, this, [handler = std::move(handler)] { handler(); });
    orderTabs();
    return button;
}

// Finds the last widget in the body that takes Tab, then chains the buttons after it in the order
// they were added: two fields, Cancel and Delete are visited in that order. The focus chain is a
// ring, so the walk stops at the first widget outside the body.
void Dialog::orderTabs()
{
    QWidget* previous = nullptr;
    if (m_body) {
        for (QWidget* w = m_body; w; w = w->nextInFocusChain()) {
            if (w != m_body && !m_body->isAncestorOf(w))
                break;
            if (w->focusPolicy() & Qt::TabFocus)
                previous = w;
        }
    }
    for (Button* button : std::as_const(m_buttons)) {
        if (previous)
            QWidget::setTabOrder(previous, button);
        previous = button;
    }
}

void Dialog::accept() { finish(true); }

void Dialog::reject() { finish(false); }

void Dialog::finish(bool accepted)
{
    if (m_finished)
        return;
    // Set before emitting, so that a dismissal caused by a slot or by dismiss() below cannot send
    // a second answer.
    m_finished = true;
    if (accepted)
        Q_EMIT this->accepted();
    else
        Q_EMIT rejected();
    Q_EMIT finished(accepted);
    dismiss();
}

// Keeps 16 px free on each side: a host 400 px wide cuts the default 420 to 368. The panel starts
// 14 px low and rises to the centre as p reaches 1.
QRect Dialog::panelRect(double p) const
{
    const QRect area = host()->rect();
    const int width = std::min(m_width, area.width() - 32);
    QLayout* layout = panel()->layout();
    // Wrapped text grows taller as it gets narrower, so the height is asked for at the final
    // width.
    const int wanted = layout->hasHeightForWidth() ? layout->heightForWidth(width)
                                                   : layout->sizeHint().height();
    const int height = std::min(wanted, area.height() - 32);
    const int lift = static_cast<int>(14 * (1.0 - p));
    return {(area.width() - width) / 2, (area.height() - height) / 2 + lift, width, height};
}

// The first focusable widget in the body comes first, so a form is ready for typing; then the
// default action, then the overlay's own choice.
QWidget* Dialog::initialFocus() const
{
    for (QWidget* w : focusables()) {
        if (m_body && (w == m_body || m_body->isAncestorOf(w)))
            return w;
    }
    if (m_default)
        return m_default;
    return Overlay::initialFocus();
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    // With no default action, or a disabled one, Enter is left to the overlay.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_default
        && m_default->isEnabled()) {
        event->accept();
        m_default->click();
        return;
    }
    Overlay::keyPressEvent(event);
}

Dialog* Dialog::ask(QWidget* anywhere, const QString& title, const QString& message,
                    const QString& confirm, std::function<void(bool)> answer, const QString& cancel,
                    bool destructive)
{
    auto* dialog = new Dialog(anywhere, title);
    dialog->setMessage(message);
    dialog->addAction(cancel, DialogRole::reject);
    dialog->addAction(confirm, destructive ? DialogRole::destructive : DialogRole::accept, true);
    // The dialog is the connection's context, so the answer can still run after the caller has
    // gone; whatever it captures must live as long as the dialog.
    connect(dialog, &Dialog::finished, dialog, [answer = std::move(answer)](bool yes) {
        if (answer)
            answer(yes);
    });
    dialog->open();
    return dialog;
}

} // namespace orvel
