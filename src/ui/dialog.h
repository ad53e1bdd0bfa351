// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/button.h"
#include "ui/overlay.h"

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace orvel {

class TextLabel;

enum class DialogRole { reject, accept, destructive };

// A modal dialog in the theme, drawn inside the window: a title, a body and a row of actions.
// Esc or a click on the scrim rejects it; Enter presses the default action.
//
//     auto* dialog = new Dialog(anyWidget, tr("Delete this task?"));
//     dialog->setMessage(title);
//     dialog->addAction(tr("Keep it"), DialogRole::reject);
//     dialog->addAction(tr("Delete"), DialogRole::destructive, true);
//     connect(dialog, &Dialog::finished, this, [](bool yes) { ... });
//     dialog->open();
class Dialog : public Overlay {
    Q_OBJECT
public:
    explicit Dialog(QWidget* anywhere, const QString& title = {});

    void setTitle(const QString& title);
    // A body of plain text, or any widget.
    void setMessage(const QString& message);
    void setBody(QWidget* body);
    [[nodiscard]] QWidget* body() const { return m_body; }
    // Actions line up at the trailing end in the order added. Accepting and destructive roles
    // accept the dialog, the reject role rejects it; both then close it.
    Button* addAction(const QString& text, DialogRole role, bool isDefault = false);
    // An action that runs its handler and leaves closing to it (e.g. a form that validates).
    Button* addCustomAction(const QString& text, ButtonKind kind, std::function<void()> handler,
                            bool isDefault = false);
    [[nodiscard]] Button* defaultAction() const { return m_default; }

    void accept();
    void reject();
    void setPreferredWidth(int width) { m_width = width; }

    // A question with a cancel and a confirm action; the answer arrives once, false when the
    // dialog is dismissed in any other way.
    static Dialog* ask(QWidget* anywhere, const QString& title, const QString& message,
                       const QString& confirm, std::function<void(bool)> answer,
                       const QString& cancel = QStringLiteral("Cancel"), bool destructive = false);

Q_SIGNALS:
    void accepted();
    void rejected();
    void finished(bool accepted);

protected:
    [[nodiscard]] QRect panelRect(double p) const override;
    [[nodiscard]] QWidget* initialFocus() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(bool accepted);
    void orderTabs();

    TextLabel* m_title;
    QVBoxLayout* m_bodySlot;
    QWidget* m_body = nullptr;
    QHBoxLayout* m_actions;
    QList<Button*> m_buttons;
    Button* m_default = nullptr;
    bool m_finished = false;
    int m_width = 420;
};

} // namespace orvel
