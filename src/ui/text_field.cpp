// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/text_field.h"

#include "theme/field_label.h"
#include "theme/icon_label.h"
#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "ui/field_frame.h"
#include "ui/icon_button.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvel {

// Joins a caption, a framed line edit and a message label into one field, with two optional
// extras, a leading icon and a reveal button, built only when first asked for. The text lives in
// the line edit, and the error text is kept in m_error, which setError() mirrors into the label
// and the frame. validate() feeds the text to the validator and passes the result to setError(),
// and validateAll() runs that over several fields.
TextField::TextField(const QString& caption, const QString& hint, QWidget* parent)
    : QWidget(parent),
      m_caption(new FieldLabel(caption, this)),
      m_frame(new FieldFrame(this)),
      m_edit(new QLineEdit(m_frame)),
      m_message(new TextLabel({}, TextStyle::caption, QColor::fromRgba(tone::rose), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_caption);
    column->addWidget(m_frame);
    column->addWidget(m_message);
    m_caption->setVisible(!caption.isEmpty());

    m_edit->setObjectName(QStringLiteral("orvelBareEdit"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(hint);
    // Screen readers name the field by its caption.
    m_edit->setAccessibleName(caption);
    m_edit->setFont(fontFor(TextStyle::body));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_frame->setEditor(m_edit);
    // 14 px of padding above and below a 20 px line.
    m_frame->setFixedHeight(48);

    m_message->setWordWrap(true);
    m_message->setContentsMargins(2, 6, 0, 0);
    m_message->hide();

    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::returnPressed, this, &TextField::submitted);
    connect(m_edit, &QLineEdit::textChanged, this, &TextField::textChanged);
}

QString TextField::text() const { return m_edit->text(); }

void TextField::setText(const QString& text) { m_edit->setText(text); }

void TextField::setCaption(const QString& caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
    m_edit->setAccessibleName(caption);
}

void TextField::setHint(const QString& hint) { m_edit->setPlaceholderText(hint); }

void TextField::setPasswordMode(bool on)
{
    m_edit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    // The button is built once and then only shown or hidden, so switching the mode on again adds
    // no second one.
    if (on && !m_reveal) {
        m_reveal = new IconButton(QStringLiteral("visibility"), tr("Show password"), 32, m_frame);
        // Clicking the eye must not pull the keyboard focus out of the text being typed.
        m_reveal->setFocusPolicy(Qt::NoFocus);
        m_reveal->setCheckable(true);
        m_reveal->setTint(PaletteRole::faint);
        m_frame->row()->addWidget(m_reveal);
        connect(m_reveal, &IconButton::toggled, this, [this](bool shown) {
            m_edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
            m_reveal->setIcon(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
            m_reveal->setToolTip(shown ? tr("Hide password") : tr("Show password"));
        });
    }
    if (m_reveal)
        m_reveal->setVisible(on);
}

void TextField::setLeadingIcon(const QString& icon)
{
    // Index 0 puts the icon ahead of the editor; later calls reuse the label and only swap its
    // icon.
    if (!m_leading) {
        m_leading = new IconLabel(icon, 18, PaletteRole::faint, m_frame);
        m_frame->row()->insertWidget(0, m_leading);
    }
    m_leading->setIcon(icon);
}

void TextField::setReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }

void TextField::setValidator(FieldValidator validator) { m_validator = std::move(validator); }

bool TextField::validate()
{
    // Without a validator the message is empty, so the field passes and an error set by hand
    // through setError() is cleared too.
    setError(m_validator ? m_validator(text()) : QString());
    return !hasError();
}

void TextField::setError(const QString& message)
{
    m_error = message;
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    m_frame->setError(!message.isEmpty());
}

// isHidden() reports the label's own state, so this also holds while the window around the field
// is not on screen yet.
bool TextField::isMessageShown() const { return !m_message->isHidden() && !m_error.isEmpty(); }

bool validateAll(std::initializer_list<TextField*> fields)
{
    TextField* firstFailed = nullptr;
    for (TextField* field : fields) {
        // validate() stands first in the condition so that it runs for every field, even after a
        // failure. If the second and third of three fail, both show messages and the second gets
        // the focus. An empty list passes.
        if (!field->validate() && !firstFailed)
            firstFailed = field;
    }
    if (firstFailed)
        firstFailed->setFocus(Qt::OtherFocusReason);
    return firstFailed == nullptr;
}

} // namespace orvel
