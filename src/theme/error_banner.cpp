// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/error_banner.h"

#include "theme/icon_label.h"
#include "theme/text_label.h"
#include "theme/tones.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace orvel {
namespace {
// Shows an error as an icon and a wrapping message on a rounded fill. The constructor's layout
// places the content and paintEvent fills the box behind it; both reserve this gap at the bottom,
// so they must change together. showError sets text and visibility in one step.
constexpr int gapBelow = 18;
}

ErrorBanner::ErrorBanner(const QString& message, QWidget* parent)
    : QWidget(parent),
      m_text(new TextLabel(message, TextStyle::body, QColor::fromRgba(tone::errorText), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(appFont(14, 500));
    auto* row = new QHBoxLayout(this);
    // The bottom margin is 12 + 18 = 30: 12 px of padding inside the fill, then the 18 px that
    // paintEvent leaves unpainted.
    row->setContentsMargins(12, 12, 12, 12 + gapBelow);
    row->setSpacing(8);
    auto* icon = new IconLabel(QStringLiteral("error_outline"), 18, QColor::fromRgba(tone::errorText));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
}

void ErrorBanner::setMessage(const QString& message) { m_text->setText(message); }

// Gives the text as displayed, so a bidirectional control passed to setMessage comes back as
// U+FFFD.
QString ErrorBanner::message() const { return m_text->text(); }

void ErrorBanner::showError(const std::optional<QString>& message)
{
    setMessage(message.value_or(QString()));
    setVisible(message.has_value());
}

void ErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect().adjusted(0, 0, 0, -gapBelow)), 10, 10);
    painter.fillPath(box, QColor::fromRgba(tone::errorFill));
}

} // namespace orvel
