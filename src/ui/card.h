// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/app_palette.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace orvel {

class TextLabel;

// A rounded box on the surface colour with a hairline border and inner padding.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);

    [[nodiscard]] QVBoxLayout* column() const { return m_column; }
    void setRadius(qreal radius);
    void setPadding(int padding);
    void setBorderTint(Tint tint);
    void setFillTint(Tint tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
    qreal m_radius = 14;
    Tint m_border = PaletteRole::border;
    Tint m_fill = PaletteRole::surface;
};

// A card with a title: the building block of settings-like pages.
class SectionCard : public Card {
    Q_OBJECT
public:
    explicit SectionCard(const QString& title, QWidget* parent = nullptr);

    void addWidget(QWidget* widget, int stretch = 0, Qt::Alignment alignment = {});
    void addSpacing(int pixels);
    [[nodiscard]] QString title() const;

private:
    TextLabel* m_title;
};

} // namespace orvel
