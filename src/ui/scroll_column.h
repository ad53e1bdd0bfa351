// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace orvel {

// A scrolling page whose content is one column, centred and at most maxWidth wide, as forms
// and settings are laid out.
class ScrollColumn : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollColumn(int maxWidth = 420, QWidget* parent = nullptr);

    [[nodiscard]] QVBoxLayout* column() const { return m_column; }
    // Centres the column vertically when the page is taller than its content.
    void setVerticallyCentred(bool centred);

private:
    QVBoxLayout* m_outer;
    QVBoxLayout* m_column;
};

} // namespace orvel
