// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/top_bar.h"

#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "ui/icon_button.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

namespace orvel {

// Lays out and paints a fixed-height header: a back button, an elided title and, after them, the
// widgets passed to addAction. The back button's click goes out as backRequested, and navigation
// is left to whoever listens. followScroll ties the look to a scroll area: its vertical bar feeds
// setLifted, which stores the flag and repaints, and paintEvent then adds the shade and the border
// line. A palette change repaints too.
TopBar::TopBar(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_back(new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), 40))
    , m_title(new TextLabel(title, TextStyle::title))
    , m_row(new QHBoxLayout(this))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row->setContentsMargins(8, 0, 12, 0);
    m_row->setSpacing(8);
    m_back->setTint(PaletteRole::text);
    m_row->addWidget(m_back);
    m_title->setElide(Qt::ElideRight);
    m_title->setVisible(!title.isEmpty());
    m_row->addWidget(m_title, 1);
    // A hidden title takes no space in the row, so the stretch takes its place and keeps the back
    // button at the start.
    if (title.isEmpty())
        m_row->addStretch(1);

    connect(m_back, &IconButton::clicked, this, &TopBar::backRequested);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
}

void TopBar::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void TopBar::addAction(QWidget* action)
{
    m_row->addWidget(action);
}

void TopBar::followScroll(QAbstractScrollArea* area)
{
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) { setLifted(value > 0); });
    // valueChanged fires only on a change, so an area that is already scrolled needs this first
    // reading.
    setLifted(bar->value() > 0);
}

void TopBar::setLifted(bool lifted)
{
    // Scrolling reports every new value; only crossing between 0 and above 0 costs a repaint.
    if (lifted == m_lifted)
        return;
    m_lifted = lifted;
    update();
}

void TopBar::paintEvent(QPaintEvent*)
{
    const AppPalette palette = PaletteContext::current();
    QPainter painter(this);
    painter.fillRect(rect(), palette.surface);
    if (m_lifted) {
        // Drawn inside the bar's own bottom edge so that no sibling has to make room for it.
        QLinearGradient shade(0, height - 4, 0, height);
        shade.setColorAt(0, withAlpha(palette.text, 0.0));
        shade.setColorAt(1, withAlpha(palette.text, 0.10));
        painter.fillRect(QRect(0, height - 4, width(), 4), shade);
        painter.fillRect(QRect(0, height - 1, width(), 1), palette.border);
    }
}

} // namespace orvel
