// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QWidget>

class QHBoxLayout;

namespace orvel {

// The box around an editor: filled with the surface colour, corners of 10, a 1 px border that
// turns into 2 px of accent while the editor has focus, and rose when in error.
class FieldFrame : public QWidget {
    Q_OBJECT
public:
    explicit FieldFrame(QWidget* parent = nullptr);

    // The editor whose focus the frame shows; it joins the frame's row.
    void setEditor(QWidget* editor);
    [[nodiscard]] QHBoxLayout* row() const { return m_row; }
    void setError(bool error);
    [[nodiscard]] bool hasError() const { return m_error; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QHBoxLayout* m_row;
    QWidget* m_editor = nullptr;
    bool m_error = false;
};

} // namespace orvel
