// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/app_palette.h"
#include "theme/typography.h"

#include <QLabel>

namespace orvel {

// A label in one style of the type ramp whose colour follows the theme. It shows its text as
// plain text, whatever characters it holds; a caller that wants markup sets Qt::RichText and
// escapes every value it inserts. Bidirectional controls are shown, not obeyed.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString& text = {}, TextStyle style = TextStyle::body,
                       Tint tint = PaletteRole::text, QWidget* parent = nullptr);

    // Hides QLabel::setText so that every text set through a TextLabel is made safe to show.
    void setText(const QString& text);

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
