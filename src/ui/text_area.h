// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace orvel {

class FieldFrame;
class FieldLabel;

// A multi-line text field with a caption; shows a fixed number of lines and scrolls the rest.
class TextArea : public QWidget {
    Q_OBJECT
public:
    explicit TextArea(const QString& caption = {}, const QString& hint = {}, int visibleLines = 2,
                      QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString& text);
    void setVisibleLines(int lines);
    void setReadOnly(bool readOnly);
    [[nodiscard]] QPlainTextEdit* editor() const { return m_edit; }

Q_SIGNALS:
    void textChanged();

private:
    FieldLabel* m_caption;
    FieldFrame* m_frame;
    QPlainTextEdit* m_edit;
};

} // namespace orvel
