// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/pressable.h"

namespace orvel {

class RingClock;

enum class ButtonKind {
    filled,         // accent fill: the main action of a view
    tonal,          // a wash of the accent: secondary actions
    outlined,       // a bordered neutral button
    text,           // a label in the accent colour
    danger,         // rose fill
    dangerOutlined, // rose border and label
};

enum class ButtonSize {
    regular, // 48 px high: forms
    compact, // 38 px: dialogs, cards, tool rows
    small,   // 30 px: inline actions
};

// A push button of the kit. While busy it is disabled and shows a progress ring in place of its
// label, keeping its width.
class Button : public Pressable {
    Q_OBJECT
public:
    explicit Button(const QString& text, ButtonKind kind = ButtonKind::filled,
                    ButtonSize size = ButtonSize::regular, QWidget* parent = nullptr);

    void setKind(ButtonKind kind);
    [[nodiscard]] ButtonKind kind() const { return m_kind; }
    // A Material icon shown before the label.
    void setIconName(const QString& name);

    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return m_busy; }
    // Where the ring is drawn while busy (20 by 20 in a regular button).
    [[nodiscard]] QRect ringRect() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] int height_() const;
    [[nodiscard]] int padding() const;
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] int iconSize() const;

    ButtonKind m_kind;
    ButtonSize m_size;
    QString m_iconName;
    bool m_busy = false;
    RingClock* m_clock;
};

// A link-like text action: "Create an account".
class LinkButton : public Pressable {
    Q_OBJECT
public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvel
