// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/bottom_sheet.h"

#include "theme/motion.h"

#include <QLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace orvel {
namespace {
// Places a panel at the foot of its host, slides it by an opening progress and lets the mouse drag
// it down. panelRect joins the host's size, the progress and m_dragOffset into one rectangle, so
// the drag and the snap-back both work by changing the offset and then calling relayout. The event
// filter starts and follows a drag on the panel; endDrag either gets the sheet dismissed or brings
// the offset back to zero.
constexpr int handleArea = 22;
constexpr int sideGap = 12; // space beside a sheet narrower than the window
}

BottomSheet::BottomSheet(QWidget* anywhere) : Overlay(anywhere), m_snapBack(new QVariantAnimation(this))
{
    panel()->setHandleVisible(true);
    panel()->setRadii(18, 18, 0, 0);
    panel()->column()->setContentsMargins(0, handleArea, 0, 0);
    panel()->installEventFilter(this);
    m_snapBack->setDuration(motion::quick);
    m_snapBack->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_snapBack, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dragOffset = value.toInt();
        relayout();
        update();
    });
}

void BottomSheet::setMaxHeightFraction(double fraction) { m_maxFraction = std::clamp(fraction, 0.1, 1.0); }

// An empty value goes back to sizing by content. Nothing is laid out here, so the new share counts
// from the next time panelRect is asked.
void BottomSheet::setHeightFraction(std::optional<double> fraction) { m_fixedFraction = fraction; }

void BottomSheet::setMaxWidth(int width) { m_maxWidth = width; }

// A fixed share wins over the content. Otherwise, in a host 800 px high with the default 0.9,
// content of 900 px wants 922 with the handle strip and is cut to 720.
int BottomSheet::sheetHeight(int width) const
{
    const int hostHeight = host()->height();
    if (m_fixedFraction)
        return static_cast<int>(hostHeight * *m_fixedFraction);
    int wanted = handleArea;
    if (QWidget* shown = content()) {
        // Content whose height depends on its width is measured at the sheet's final width, which
        // is why panelRect settles the width first.
        wanted += shown->hasHeightForWidth() ? shown->heightForWidth(width) : shown->sizeHint().height();
    }
    return std::min(wanted, static_cast<int>(hostHeight * m_maxFraction));
}

QRect BottomSheet::panelRect(double p) const
{
    const QRect area = host()->rect();
    // With the default 640, a host of 664 px or less is filled from side to side; at 665 the sheet
    // is 640 wide and starts at x = 12.
    const int width = area.width() > m_maxWidth + 2 * sideGap ? m_maxWidth : area.width();
    const int height = sheetHeight(width);
    const int x = (area.width() - width) / 2;
    // At p = 0 the top edge lies on the host's bottom edge, at p = 1 the whole sheet is in view;
    // the drag offset pushes it down from there.
    const int y = area.height() - static_cast<int>(height * p) + m_dragOffset;
    return {x, y, width, height};
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != panel())
        return Overlay::eventFilter(watched, event);
    // Presses that no child took reach the panel: they grab the sheet.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && isOpen()) {
            m_snapBack->stop();
            // Subtracting the present offset lets a sheet be caught during its snap-back without a
            // jump: a press at 500 with offset 30 stores 470, and a move to 510 gives 40.
            m_dragStart = static_cast<int>(mouse->globalPosition().y()) - m_dragOffset;
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!m_dragStart)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Global coordinates are needed because the panel moves under the pointer. The lower bound
        // of 0 stops the sheet from being pulled above its place.
        m_dragOffset = std::max(0, static_cast<int>(mouse->globalPosition().y()) - *m_dragStart);
        relayout();
        update();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragStart) {
            endDrag();
            return true;
        }
        break;
    default:
        break;
    }
    return Overlay::eventFilter(watched, event);
}

void BottomSheet::endDrag()
{
    m_dragStart.reset();
    const int height = panel()->height();
    // A sheet 600 px high must be dragged more than 140 px, one of 300 px more than 100. If the
    // dismissal is refused, the sheet returns to its place below.
    if (m_dragOffset > std::min(140, height / 3) && requestDismiss())
        return;
    if (!motion::enabled()) {
        m_dragOffset = 0;
        relayout();
        return;
    }
    m_snapBack->setStartValue(m_dragOffset);
    m_snapBack->setEndValue(0);
    m_snapBack->start();
}

} // namespace orvel
