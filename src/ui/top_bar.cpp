// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/top_bar.h"

#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "ui/icon_button.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvel {
namespace {
// Lays out a fixed-height bar with a back button, a stacked title and subtitle, and room for extra
// widgets, and casts a shadow once content scrolls beneath it. watch() ties a scroll area's
// vertical position to setElevated(), which calls placeShadow() when the state changes. The shadow
// belongs to the bar's parent, outside the bar's own layout, so move and resize events also call
// placeShadow() to keep it lined up.
constexpr int barHeight = 56;
constexpr int shadowDepth = 6;

// The shadow falls on the content under the bar, so it is a sibling laid over that content.
class BarShadow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, PaletteContext::isDark() ? 80 : 26));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(rect(), shade);
    }
};
} // namespace

TopBar::TopBar(const QString& title, QWidget* parent)
    : QWidget(parent),
      m_row(new QHBoxLayout),
      m_back(new IconButton(QStringLiteral("arrow_back"), tr("Back"), 40, this)),
      m_title(new TextLabel(title, TextStyle::title, PaletteRole::text, this)),
      m_subtitle(new TextLabel({}, TextStyle::caption, PaletteRole::muted, this))
{
    setFixedHeight(barHeight);
    m_back->setTint(PaletteRole::text);
    m_back->setIconSize(22);
    m_back->hide();
    m_title->setElide(Qt::ElideRight);
    m_subtitle->setElide(Qt::ElideRight);
    m_subtitle->hide();
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    // Equal stretches above and below keep the title centred in height, alone or with a subtitle.
    titles->addStretch(1);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    titles->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_row);
    m_row->setContentsMargins(8, 0, 12, 0);
    m_row->setSpacing(6);
    m_row->addWidget(m_back);
    m_row->addSpacing(4);
    // The titles take all the spare width, which pushes widgets from addAction() to the trailing
    // end.
    m_row->addLayout(titles, 1);
    connect(m_back, &IconButton::clicked, this, &TopBar::backRequested);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this,
            qOverload<>(&QWidget::update));
}

void TopBar::setTitle(const QString& title) { m_title->setText(title); }

QString TopBar::title() const { return m_title->text(); }

void TopBar::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void TopBar::setBackVisible(bool visible) { m_back->setVisible(visible); }

void TopBar::addAction(QWidget* action) { m_row->addWidget(action); }

// Index 0 is the back button, so the widget lands right after it, even while that button is
// hidden.
void TopBar::setLeading(QWidget* leading) { m_row->insertWidget(1, leading); }

void TopBar::setElevated(bool elevated)
{
    if (elevated == m_elevated)
        return;
    m_elevated = elevated;
    placeShadow();
}

void TopBar::placeShadow()
{
    // Without a parent there is nothing to lay the shadow over. A later move or resize tries
    // again.
    if (!parentWidget())
        return;
    if (!m_shadow) {
        m_shadow = new BarShadow(parentWidget());
        // The strip covers the top 6 px of the content, so clicks there must pass through to it.
        m_shadow->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The position is in the parent's coordinates, which bar and shadow share as siblings.
    m_shadow->setGeometry(x(), y() + height(), width(), shadowDepth);
    m_shadow->setVisible(m_elevated && isVisible());
    // Siblings created after the shadow would otherwise be drawn over it.
    m_shadow->raise();
}

void TopBar::moveEvent(QMoveEvent* event)
{
    placeShadow();
    QWidget::moveEvent(event);
}

void TopBar::resizeEvent(QResizeEvent* event)
{
    placeShadow();
    QWidget::resizeEvent(event);
}

void TopBar::watch(QAbstractScrollArea* area)
{
    // Any offset above 0 raises the bar and a return to the top lowers it. This follows changes
    // only, so an area already scrolled when it is passed in has no effect until it next moves.
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { setElevated(value > 0); });
}

void TopBar::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.fillRect(rect(), p.surface);
    // The border takes the lowest pixel row inside the bar, so the bar's height stays the same.
    painter.fillRect(QRect(0, height() - 1, width(), 1), p.border);
}

} // namespace orvel
