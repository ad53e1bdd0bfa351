// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/text_area.h"

#include "theme/field_label.h"
#include "theme/typography.h"
#include "ui/field_frame.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace orvel {

// Wraps a plain-text editor in a frame under a caption that hides when empty. The constructor
// hands the editor to the frame and makes it the focus proxy, so focusing the whole widget lands
// in the text. Tab moves to the next field instead of typing a tab. Text lives only in the editor,
// and its change signal is passed on as this widget's own.
TextArea::TextArea(const QString& caption, const QString& hint, int visibleLines, QWidget* parent)
    : QWidget(parent),
      m_caption(new FieldLabel(caption, this)),
      m_frame(new FieldFrame(this)),
      m_edit(new QPlainTextEdit(m_frame))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_caption);
    column->addWidget(m_frame);
    m_caption->setVisible(!caption.isEmpty());

    m_edit->setObjectName(QStringLiteral("orvelBareEdit"));
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setPlaceholderText(hint);
    m_edit->setFont(fontFor(TextStyle::body));
    m_edit->setTabChangesFocus(true);
    m_edit->document()->setDocumentMargin(0);
    m_frame->row()->setContentsMargins(14, 12, 6, 12);
    m_frame->setEditor(m_edit);
    setVisibleLines(visibleLines);
    setFocusProxy(m_edit);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &TextArea::textChanged);
}

QString TextArea::text() const { return m_edit->toPlainText(); }

void TextArea::setText(const QString& text) { m_edit->setPlainText(text); }

void TextArea::setVisibleLines(int lines)
{
    // Uses the editor's current font, so call this again after changing that font. Counts below 1
    // are treated as 1; the 24 added below matches the row's 12 px margins at top and bottom.
    const QFontMetrics metrics(m_edit->font());
    const int textHeight = static_cast<int>(std::ceil(metrics.lineSpacing() * std::max(1, lines))) + 4;
    m_frame->setFixedHeight(textHeight + 24);
}

void TextArea::setReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }

} // namespace orvel
