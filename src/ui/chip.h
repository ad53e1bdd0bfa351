// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/app_palette.h"
#include "ui/pressable.h"

#include <QWidget>

namespace orvel {

// A small mark: a label in a colour on a wash of the same colour (priority, "Done", counts).
class Chip : public QWidget {
    Q_OBJECT
public:
    explicit Chip(const QString& text, Tint colour = PaletteRole::accent, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] QString text() const { return m_text; }
    void setColour(Tint colour);
    // A dot before the label, as the priority chip has.
    void setDot(bool dot);
    void setIconName(const QString& icon);
    // The wash's strength, 0.16 by default.
    void setFillOpacity(double opacity);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Tint m_colour;
    QString m_icon;
    bool m_dot = false;
    double m_fillOpacity = 0.16;
};

// A selectable chip of a choice row, such as an estimate or a sort order.
class ChoiceChip : public Pressable {
    Q_OBJECT
public:
    explicit ChoiceChip(const QString& text, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvel
