// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/pressable.h"

class QVariantAnimation;

namespace orvel {

class TextLabel;

// An on/off switch whose knob slides across.
class Switch : public Pressable {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {44, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_knob;
    double m_position = 0.0; // 0 off, 1 on
};

// A row with a title, an optional explanation under it and a switch at the trailing end; a
// click anywhere on the row flips the switch.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    explicit SwitchRow(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    void setChecked(bool on);
    [[nodiscard]] bool isChecked() const;
    void setSubtitle(const QString& subtitle);
    [[nodiscard]] Switch* toggle() const { return m_switch; }

Q_SIGNALS:
    // Only when the user flips it, not on setChecked.
    void toggled(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TextLabel* m_title;
    TextLabel* m_subtitle;
    Switch* m_switch;
};

} // namespace orvel
