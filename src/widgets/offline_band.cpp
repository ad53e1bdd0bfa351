// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/offline_band.h"

#include "platform/date_format.h"
#include "providers/todo_provider.h"
#include "theme/icon_label.h"
#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "ui/button.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orvel {

// Shows a fixed-height band saying that the service is out of reach and how old the lists are,
// with a Retry button. It loads nothing itself: a click goes out as retryRequested, and the owner
// answers through setBusy and setLastUpdated. The button holds the busy state, which isBusy and
// the click handler both read.
OfflineBand::OfflineBand(QWidget* parent)
    : QWidget(parent)
    , m_icon(new IconLabel(QStringLiteral("cloud_off"), 18, QColor::fromRgba(tone::amber)))
    , m_text(new TextLabel(QStringLiteral("Offline"), TextStyle::caption, PaletteRole::text))
    , m_retry(new Button(QStringLiteral("Retry"), ButtonKind::text, ButtonSize::small))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(8);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setElide(Qt::ElideRight);
    auto* dot = new TextLabel(QStringLiteral("·"), TextStyle::caption, PaletteRole::muted);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setFixedHeight(bandHeight);
    m_retry->setToolTip(QStringLiteral("Try to reach the server now (F5)"));
    setToolTip(offlineChangesText);
    setAccessibleName(QStringLiteral("Offline"));
    connect(m_retry, &Button::clicked, this, [this] {
        // Clicks while the button is busy are dropped, so a load under way is not asked for again.
        if (!m_retry->isBusy())
            Q_EMIT retryRequested();
    });
    // paintEvent reads the current palette each time, so a repaint is enough when the theme
    // changes.
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
}

QString OfflineBand::textFor(const std::optional<QDateTime>& lastUpdated, const QDateTime& now)
{
    if (!lastUpdated || !lastUpdated->isValid())
        return QStringLiteral("Offline");
    // Both moments are brought to local time before their dates are compared, so a time held in
    // UTC is judged by the user's calendar. Lists loaded at 23:30 and seen at 00:10 get their day
    // named, though they are only forty minutes old.
    const QDateTime local = lastUpdated->toLocalTime();
    const bool today = local.date() == now.toLocalTime().date();
    return QStringLiteral("Offline · last updated ")
        + formatDate(local, today ? QStringView(u"HH:mm") : QStringView(u"MMM d, HH:mm"));
}

void OfflineBand::setLastUpdated(std::optional<QDateTime> lastUpdated, const QDateTime& now)
{
    m_text->setText(textFor(lastUpdated, now));
    // The description is built from the label's new text, so the label has to be set first.
    setAccessibleDescription(m_text->text() + QStringLiteral(". ") + offlineChangesText);
}

void OfflineBand::setBusy(bool busy)
{
    m_retry->setBusy(busy);
}

bool OfflineBand::isBusy() const
{
    return m_retry->isBusy();
}

QString OfflineBand::text() const
{
    return m_text->text();
}

void OfflineBand::paintEvent(QPaintEvent*)
{
    const AppPalette palette = PaletteContext::current();
    const QColor amber = QColor::fromRgba(tone::amber);
    QPainter painter(this);
    painter.fillRect(rect(), over(amber, PaletteContext::isDark() ? 0.16 : 0.12, palette.background));
    // At a height of 36 this fills row 35, the last one, and comes after the background so that it
    // stays visible.
    painter.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(amber, 0.45));
}

} // namespace orvel
