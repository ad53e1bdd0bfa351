// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/shared_banner.h"

#include "theme/icon_label.h"
#include "theme/text_label.h"
#include "theme/tones.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orvel {

// Paints a rounded band that tells whose group is shown and what the user may do in it. The text
// stays empty until setGroup() is called, which picks icon, text and accessible description from
// the same group so that they agree.
SharedBanner::SharedBanner(QWidget* parent)
    : QWidget(parent)
    , m_icon(new IconLabel(QStringLiteral("visibility"), 18, QColor::fromRgba(tone::darkTeal)))
    , m_text(new TextLabel({}, TextStyle::caption, QColor::fromRgba(tone::darkTeal)))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    setAccessibleName(QStringLiteral("Shared group"));
}

QString SharedBanner::textFor(const Category& group)
{
    // A missing owner name and an empty one are treated alike, giving "Someone shared this group
    // with you to view." for a read-only group.
    const QString owner = group.ownerName && !group.ownerName->isEmpty() ? *group.ownerName : QStringLiteral("Someone");
    return owner + QStringLiteral(" shared this group with you")
           + (group.canEdit() ? QStringLiteral(". You can add and tick off tasks.") : QStringLiteral(" to view."));
}

void SharedBanner::setGroup(const Category& group)
{
    m_icon->setIcon(group.canEdit() ? QStringLiteral("group") : QStringLiteral("visibility"));
    m_text->setText(textFor(group));
    // Read back from the label, so it must come after setText().
    setAccessibleDescription(m_text->text());
}

QString SharedBanner::text() const
{
    return m_text->text();
}

void SharedBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(QColor::fromRgba(tone::teal), 0.35), 1));
    painter.setBrush(QColor::fromRgba(tone::paleTeal));
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace orvel
