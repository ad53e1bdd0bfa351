// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/divider.h"

#include "theme/palette_context.h"

#include <QPainter>

namespace orvel {

// Paints a line in the palette's border colour, fixed at 1 px across its direction and stretching
// along it. The colour is read at each paint, so a palette change only has to trigger a repaint.
Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    connect(&PaletteContext::instance(), &PaletteContext::changed, this,
            qOverload<>(&QWidget::update));
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PaletteContext::current().border);
}

} // namespace orvel
