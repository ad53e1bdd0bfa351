// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/search_bar.h"

#include "theme/icon_label.h"
#include "theme/text_label.h"
#include "theme/typography.h"
#include "ui/field_frame.h"
#include "ui/icon_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace orvel {

// Runs a search line that reports its text and shows the match count its owner hands back. Each
// text change emits queryChanged(), and the owner answers through setMatchCount(), which words the
// number and shows it unless the query is blank. open() and close() switch the bar's visibility
// together with m_open, and Esc and the close button both end in close().
QString matchCountText(qsizetype matches)
{
    if (matches == 0)
        return QStringLiteral("No matches");
    if (matches == 1)
        return QStringLiteral("1 match");
    return QString::number(matches) + QStringLiteral(" matches");
}

SearchBar::SearchBar(QWidget* parent)
    : QWidget(parent)
    , m_frame(new FieldFrame(this))
    , m_edit(new QLineEdit(m_frame))
    , m_count(new TextLabel({}, TextStyle::caption, PaletteRole::muted, m_frame))
    , m_close(new IconButton(QStringLiteral("close"), QStringLiteral("Close search (Esc)"), 32, m_frame))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);
    m_frame->setFixedHeight(44);

    auto* icon = new IconLabel(QStringLiteral("search"), 20, PaletteRole::muted, m_frame);
    m_frame->row()->addWidget(icon);
    m_edit->setObjectName(QStringLiteral("orvelBareEdit"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(QStringLiteral("Search tasks"));
    m_edit->setAccessibleName(QStringLiteral("Search tasks"));
    m_edit->setFont(fontFor(TextStyle::body));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->installEventFilter(this);
    m_frame->setEditor(m_edit);
    m_frame->row()->addWidget(m_count);
    m_close->setTint(PaletteRole::muted);
    // Keeps the keyboard in the field when the button is clicked.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_frame->row()->addWidget(m_close);
    m_count->hide();
    setFocusProxy(m_edit);

    // textChanged also fires for changes made in code, so setQuery() and the clear() in close()
    // emit queryChanged() too. A blank query only hides the count here; showing it again is left
    // to setMatchCount().
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.trimmed().isEmpty())
            m_count->hide();
        Q_EMIT queryChanged(text);
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &SearchBar::activated);
    connect(m_close, &IconButton::clicked, this, &SearchBar::close);
    hide();
}

void SearchBar::open()
{
    m_open = true;
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void SearchBar::close()
{
    if (!m_open)
        return;
    // Reset before the text is cleared, so a queryChanged() handler that calls close() again
    // returns at once. With text in the field, listeners get the empty query first and closed()
    // last.
    m_open = false;
    m_edit->clear();
    hide();
    Q_EMIT closed();
}

QString SearchBar::query() const
{
    return m_edit->text();
}

void SearchBar::setQuery(const QString& query)
{
    m_edit->setText(query);
}

void SearchBar::setMatchCount(qsizetype matches)
{
    m_count->setText(matchCountText(matches));
    m_count->setVisible(!m_edit->text().trimmed().isEmpty());
}

QString SearchBar::countText() const
{
    // isHidden() tells whether the label itself was hidden, so the count is still returned when
    // only a parent is not showing.
    return m_count->isHidden() ? QString() : m_count->text();
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvel
