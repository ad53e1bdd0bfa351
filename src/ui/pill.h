// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/pressable.h"

namespace orvel {

enum class PillStyle {
    accent,  // selected: teal fill with dark ink
    inverse, // selected: the text colour as fill, the background colour as label
};

// A fully rounded, selectable label: filters, view choices, the controls of the timeline.
// Clicking toggles it; in an exclusive group (setAutoExclusive) it stays selected.
class Pill : public Pressable {
    Q_OBJECT
public:
    explicit Pill(const QString& text, QWidget* parent = nullptr);

    void setPillStyle(PillStyle style);
    // A smaller second text after the label, e.g. what an automatic choice resolved to.
    void setHint(const QString& hint);
    [[nodiscard]] QString hint() const { return m_hint; }
    void setIconName(const QString& icon);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PillStyle m_style = PillStyle::accent;
    QString m_hint;
    QString m_icon;
};

} // namespace orvel
