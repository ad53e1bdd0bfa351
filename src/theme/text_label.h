// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/app_palette.h"
#include "theme/typography.h"

#include <QLabel>

namespace orvel {

// A label in one style of the type ramp whose colour follows the theme.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString& text = {}, TextStyle style = TextStyle::body,
                       Tint tint = PaletteRole::text, QWidget* parent = nullptr);

    void setTint(Tint tint);
    [[nodiscard]] Tint tint() const { return m_tint; }
    void setTextStyle(TextStyle style);
    // Cuts a one-line text with an ellipsis where it does not fit (wrapping stays off).
    void setElide(Qt::TextElideMode mode);
    void setStrikeOut(bool on);

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTint();

    Tint m_tint;
    Qt::TextElideMode m_elide = Qt::ElideNone;
};

} // namespace orvel
