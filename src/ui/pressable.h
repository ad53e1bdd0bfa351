// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QAbstractButton>

class QPainter;

namespace orvel {

// Base of the kit's painted controls: tracks hover, draws a focus ring only when focus came
// from the keyboard, repaints when the theme changes, and lets Enter activate like Space.
class Pressable : public QAbstractButton {
    Q_OBJECT
public:
    explicit Pressable(QWidget* parent = nullptr);

protected:
    [[nodiscard]] bool hovered() const { return m_hovered && isEnabled(); }
    [[nodiscard]] bool pressed() const { return isDown(); }
    [[nodiscard]] bool keyboardFocus() const { return m_keyboardFocus && hasFocus(); }

    // A 2 px accent ring just outside rect, when keyboard focus calls for it.
    void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) const;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

} // namespace orvel
