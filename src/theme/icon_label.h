// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/app_palette.h"

#include <QWidget>

namespace orvel {

// One Material icon, drawn by name at a fixed size in a colour that follows the theme.
class IconLabel : public QWidget {
    Q_OBJECT
public:
    explicit IconLabel(const QString& name, int size = 20, Tint tint = PaletteRole::muted,
                       QWidget* parent = nullptr);

    void setIcon(const QString& name);
    [[nodiscard]] QString icon() const { return m_name; }
    void setTint(Tint tint);
    [[nodiscard]] QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    int m_size;
    Tint m_tint;
};

} // namespace orvel
