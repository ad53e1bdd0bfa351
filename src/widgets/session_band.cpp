// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/session_band.h"

#include "services/api_client.h"
#include "theme/icon_label.h"
#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "ui/button.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orvel {

// Lays out an icon, the session-expired message and a login button in a band of fixed height, and
// passes the button's click on as loginRequested(). The message is elided when the band is too
// narrow, so the accessible description carries it in full. Colours are looked up on each paint,
// which is why a palette change only has to trigger a repaint.
SessionBand::SessionBand(QWidget* parent)
    : QWidget(parent)
    , m_text(new TextLabel(sessionExpiredText, TextStyle::caption, PaletteRole::text))
    , m_login(new Button(QStringLiteral("Log in"), ButtonKind::text, ButtonSize::small))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(8);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setElide(Qt::ElideRight);
    row->addWidget(new IconLabel(QStringLiteral("lock_clock"), 18, QColor::fromRgba(tone::rose)), 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(m_login, 0, Qt::AlignVCenter);
    setFixedHeight(bandHeight);
    setAccessibleName(QStringLiteral("Session expired"));
    setAccessibleDescription(sessionExpiredText);
    connect(m_login, &Button::clicked, this, &SessionBand::loginRequested);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
}

QString SessionBand::text() const
{
    return m_text->text();
}

void SessionBand::paintEvent(QPaintEvent*)
{
    const AppPalette palette = PaletteContext::current();
    const QColor rose = QColor::fromRgba(tone::rose);
    QPainter painter(this);
    // The rose is laid over the palette's background, more strongly in the dark theme.
    painter.fillRect(rect(), over(rose, PaletteContext::isDark() ? 0.18 : 0.10, palette.background));
    // A one-pixel line along the bottom edge: at a height of 40 it fills row 39.
    painter.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(rose, 0.45));
}

} // namespace orvel
