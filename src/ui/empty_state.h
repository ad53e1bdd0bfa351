// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QWidget>

namespace orvel {

class Button;
class IconLabel;
class TextLabel;

// A centred column for a page with nothing to show: a large faint icon, a bold title, a muted
// message and, when given, an action button.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& icon, const QString& title, const QString& message,
               const QString& actionText = {}, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    // Null when the state has no action.
    [[nodiscard]] Button* actionButton() const { return m_action; }

Q_SIGNALS:
    void actionTriggered();

private:
    IconLabel* m_icon;
    TextLabel* m_title;
    TextLabel* m_message;
    Button* m_action = nullptr;
};

} // namespace orvel
