// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/card.h"

#include "theme/palette_context.h"
#include "theme/text_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

// Draws a rounded, bordered panel whose children sit in a vertical column, with a variant that
// opens with a title. Tints are stored unresolved and looked up in the current palette at each
// paint, so a palette change needs no more than a repaint. The column is installed as the card's
// layout on construction, and SectionCard builds on it by appending.
Card::Card(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
    // QWidget::update is overloaded; qOverload<> picks the form without arguments.
    connect(&PaletteContext::instance(), &PaletteContext::changed, this,
            qOverload<>(&QWidget::update));
}

void Card::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void Card::setPadding(int padding) { m_column->setContentsMargins(padding, padding, padding, padding); }

void Card::setBorderTint(Tint tint)
{
    m_border = tint;
    update();
}

void Card::setFillTint(Tint tint)
{
    m_fill = tint;
    update();
}

void Card::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_border.resolve(p), 1));
    painter.setBrush(m_fill.resolve(p));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

SectionCard::SectionCard(const QString& title, QWidget* parent)
    : Card(parent), m_title(new TextLabel(title, TextStyle::subtitle, PaletteRole::text, this))
{
    // The title and its gap go in first, so whatever is appended later lands below them.
    column()->addWidget(m_title);
    column()->addSpacing(12);
}

void SectionCard::addWidget(QWidget* widget, int stretch, Qt::Alignment alignment)
{
    column()->addWidget(widget, stretch, alignment);
}

void SectionCard::addSpacing(int pixels) { column()->addSpacing(pixels); }

QString SectionCard::title() const { return m_title->text(); }

} // namespace orvel
