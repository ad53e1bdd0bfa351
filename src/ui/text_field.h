// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;

namespace orvel {

class FieldFrame;
class FieldLabel;
class IconButton;
class IconLabel;
class TextLabel;

// Gives the message to show for a text, or an empty string when the text is valid.
using FieldValidator = std::function<QString(const QString& text)>;

// A one-line text field with a caption above, a hint inside and a validation message below.
// Validation runs only on demand: validate() shows or clears the message; typing leaves it.
class TextField : public QWidget {
    Q_OBJECT
public:
    explicit TextField(const QString& caption = {}, const QString& hint = {},
                       QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString& text);
    void setCaption(const QString& caption);
    void setHint(const QString& hint);
    // Hides the text and offers an eye button to show it.
    void setPasswordMode(bool on);
    void setLeadingIcon(const QString& icon);
    void setReadOnly(bool readOnly);

    void setValidator(FieldValidator validator);
    // Runs the validator, shows its message (or clears an old one) and says whether it passed.
    bool validate();
    void setError(const QString& message);
    void clearError() { setError({}); }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool hasError() const { return !m_error.isEmpty(); }
    [[nodiscard]] bool isMessageShown() const;

    [[nodiscard]] QLineEdit* editor() const { return m_edit; }

Q_SIGNALS:
    // Enter or Return in the field.
    void submitted();
    void textChanged(const QString& text);

private:
    FieldLabel* m_caption;
    FieldFrame* m_frame;
    QLineEdit* m_edit;
    IconLabel* m_leading = nullptr;
    IconButton* m_reveal = nullptr;
    TextLabel* m_message;
    FieldValidator m_validator;
    QString m_error;
};

// Validates every field, shows each one's message and focuses the first that failed.
bool validateAll(std::initializer_list<TextField*> fields);

} // namespace orvel
