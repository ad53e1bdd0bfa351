// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/centred_form.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel {

CentredForm::CentredForm(int verticalPadding, QWidget* parent)
    : QScrollArea(parent)
    , m_columnWidget(new QWidget)
    , m_column(new QVBoxLayout(m_columnWidget))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page background shows through: the form sits on the window, not on a panel.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* vertical = new QVBoxLayout(page);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(m_columnWidget, 100);
    row->addStretch(1);

    // Stretch above and below centres the column while the window is tall enough for it.
    vertical->addStretch(1);
    vertical->addLayout(row);
    vertical->addStretch(1);

    m_columnWidget->setMaximumWidth(maxWidth);
    m_columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_column->setContentsMargins(sidePadding, verticalPadding, sidePadding, verticalPadding);
    m_column->setSpacing(0);

    setWidget(page);
}

} // namespace orvel
