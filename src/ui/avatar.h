// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/pressable.h"

namespace orvel {

// A round avatar with initials: white letters on deep teal unless told otherwise. It is a
// button, so it can open the account menu.
class Avatar : public Pressable {
    Q_OBJECT
public:
    explicit Avatar(const QString& initials, int diameter = 36, QWidget* parent = nullptr);

    void setInitials(const QString& initials);
    [[nodiscard]] QString initials() const { return text(); }
    void setColours(const QColor& fill, const QColor& letters);
    [[nodiscard]] QColor fill() const { return m_fill; }

    [[nodiscard]] QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    QColor m_fill;
    QColor m_letters;
};

} // namespace orvel
