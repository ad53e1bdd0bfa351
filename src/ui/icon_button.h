// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/app_palette.h"
#include "ui/pressable.h"

#include <optional>

namespace orvel {

// A round button holding one icon, with its tooltip as its accessible name. Ghost by default
// (a wash appears on hover); with a fill it becomes a floating action button.
class IconButton : public Pressable {
    Q_OBJECT
public:
    explicit IconButton(const QString& icon, const QString& tooltip = {}, int size = 36,
                        QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    [[nodiscard]] QString iconName() const { return m_icon; }
    void setIconSize(int pixels);
    void setTint(Tint tint);
    void setFill(std::optional<Tint> fill);
    // A square with rounded corners instead of a circle, e.g. for a row of tool buttons.
    void setRounded(qreal radius);

    [[nodiscard]] QSize sizeHint() const override { return {m_width, m_height}; }
    void setButtonSize(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    int m_width;
    int m_height;
    int m_iconSize;
    Tint m_tint = PaletteRole::muted;
    std::optional<Tint> m_fill;
    std::optional<qreal> m_radius;
};

// The round add button: a white plus on deep teal with a soft shadow, 56 px across.
class FloatingButton : public IconButton {
    Q_OBJECT
public:
    explicit FloatingButton(const QString& icon, const QString& tooltip, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvel
