// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/scroll_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel {

ScrollColumn::ScrollColumn(int maxWidth, QWidget* parent)
    : QScrollArea(parent), m_outer(new QVBoxLayout), m_column(new QVBoxLayout)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* holder = new QWidget(page);
    holder->setMaximumWidth(maxWidth);
    holder->setLayout(m_column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->addWidget(holder);
    m_outer->addStretch(1);
    // The column takes the width first, up to maxWidth; the side stretches share what is left.
    // (An alignment would size it to its hint and break height-for-width.)
    row->addStretch(1);
    row->addLayout(m_outer, 10000);
    row->addStretch(1);
    setWidget(page);
}

void ScrollColumn::setVerticallyCentred(bool centred)
{
    // The outer column holds [stretch when centred] holder stretch.
    const bool isCentred = m_outer->itemAt(0)->widget() == nullptr;
    if (centred && !isCentred)
        m_outer->insertStretch(0, 1);
    else if (!centred && isCentred)
        delete m_outer->takeAt(0);
}

} // namespace orvel
