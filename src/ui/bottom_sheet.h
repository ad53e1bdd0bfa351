// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/overlay.h"

#include <optional>

class QVariantAnimation;

namespace orvel {

// A sheet that rises from the bottom of the window over a dimmed scrim, with a drag handle.
// Dragging it down far enough, clicking the scrim or pressing Esc dismisses it. On a wide
// window it keeps a readable width, centred.
//
//     auto* sheet = new BottomSheet(anyWidgetOfTheWindow);
//     sheet->setContent(form);
//     connect(sheet, &Overlay::dismissed, ...);
//     sheet->open();
class BottomSheet : public Overlay {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget* anywhere);

    // The sheet takes its content's height up to this share of the window (0.9 by default).
    void setMaxHeightFraction(double fraction);
    // A fixed share of the window's height instead, e.g. 0.85 for a detail page.
    void setHeightFraction(std::optional<double> fraction);
    void setMaxWidth(int width);

    // How far the sheet has been dragged down from its place.
    [[nodiscard]] int dragOffset() const { return m_dragOffset; }

protected:
    [[nodiscard]] QRect panelRect(double p) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] int sheetHeight(int width) const;
    void endDrag();

    double m_maxFraction = 0.9;
    std::optional<double> m_fixedFraction;
    int m_maxWidth = 640;
    int m_dragOffset = 0;
    std::optional<int> m_dragStart;
    QVariantAnimation* m_snapBack;
};

} // namespace orvel
