// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace orvel {

// A single column centred on the page, at most 420 px wide including its side padding of
// 28 px, that scrolls when the window is too short for it.
class CentredForm : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int maxWidth = 420;
    static constexpr int sidePadding = 28;

    explicit CentredForm(int verticalPadding, QWidget* parent = nullptr);

    [[nodiscard]] QVBoxLayout* column() const { return m_column; }
    [[nodiscard]] QWidget* columnWidget() const { return m_columnWidget; }

private:
    QWidget* m_columnWidget;
    QVBoxLayout* m_column;
};

} // namespace orvel
