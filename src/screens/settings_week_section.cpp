// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/settings_week_section.h"

#include "providers/auth_provider.h"
#include "screens/settings_texts.h"
#include "services/error_text.h"
#include "theme/text_label.h"
#include "ui/radio_row.h"
#include "ui/switch.h"

#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace orvel {

namespace {

// Radio rows are exclusive, so "neither" needs the exclusivity lifted for a moment.
void setPicked(RadioRow* row, bool picked)
{
    if (row->isChecked() == picked)
        return;
    row->setAutoExclusive(false);
    row->setChecked(picked);
    row->setAutoExclusive(true);
}

} // namespace

WeekStartSection::WeekStartSection(AuthProvider* auth, QWidget* parent)
    : SectionCard(QStringLiteral("Week"), parent)
    , m_auth(auth)
    , m_monday(new RadioRow(QStringLiteral("Monday"), QStringLiteral("The week runs Monday to Sunday")))
    , m_sunday(new RadioRow(QStringLiteral("Sunday"), QStringLiteral("The week runs Sunday to Saturday")))
    , m_weekend(new SwitchRow(QStringLiteral("Show Saturday and Sunday")))
    , m_errorLine(new TextLabel({}, TextStyle::small, QColor(0xF4, 0x3F, 0x5E)))
{
    auto* note = new TextLabel(QStringLiteral("Which day the week view starts on, here and on the website."),
                               TextStyle::label, PaletteRole::muted);
    note->setFont(appFont(13));
    note->setWordWrap(true);
    addWidget(note);
    addSpacing(8);
    // The rows share one parent of their own so that they are exclusive among themselves.
    auto* rows = new QWidget;
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    m_monday->setParent(rows);
    m_sunday->setParent(rows);
    rowsColumn->addWidget(m_monday);
    rowsColumn->addWidget(m_sunday);
    addWidget(rows);
    addSpacing(4);
    addWidget(m_weekend);
    m_errorLine->setObjectName(QStringLiteral("weekError"));
    m_errorLine->setWordWrap(true);
    m_errorLine->hide();
    addWidget(m_errorLine);

    // Each control passes nullopt for the setting it does not own, so a tap on a weekday sends no
    // weekend choice and the reverse.
    connect(m_monday, &RadioRow::clicked, this, [this] { _save(1, std::nullopt); });
    connect(m_sunday, &RadioRow::clicked, this, [this] { _save(7, std::nullopt); });
    connect(m_weekend, &SwitchRow::toggled, this, [this](bool on) { _save(std::nullopt, on); });
    refresh();
}

void WeekStartSection::refresh()
{
    const std::optional<User> user = m_auth ? m_auth->user() : std::nullopt;
    // Without a signed-in user the section falls back to Monday and a hidden weekend.
    const settings::WeekStart start = settings::weekStartOf(user ? user->weekStartsOn : 1);
    // Both rows have to be set on every refresh: setPicked lifts exclusivity, so checking one row
    // does not clear the other. A stored weekday of 3 maps to other and leaves both unchecked.
    setPicked(m_monday, start == settings::WeekStart::monday);
    setPicked(m_sunday, start == settings::WeekStart::sunday);
    const bool weekend = user && user->showWeekend;
    m_weekend->setChecked(weekend);
    m_weekend->setSubtitle(settings::weekendSubtitle(weekend));
    m_monday->setEnabled(!m_saving);
    m_sunday->setEnabled(!m_saving);
    m_weekend->setEnabled(!m_saving);
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
}

QCoro::Task<> WeekStartSection::_save(std::optional<int> weekday, std::optional<bool> weekend)
{
    // The tap has already moved the control by now, so refresh puts it back to the session's value
    // when nothing will be saved.
    if (m_saving || !m_auth) {
        refresh();
        co_return;
    }
    m_saving = true;
    m_error.reset();
    // With m_saving set this disables the controls and clears the old error. The session still
    // holds the old values here, so the controls show those until the save ends.
    refresh();

    // The section can be destroyed while the request runs, so after the wait no member is touched
    // before this pointer has been checked.
    QPointer<WeekStartSection> self(this);
    AuthProvider* auth = m_auth;
    ProfileChanges changes;
    changes.weekStartsOn = weekday;
    changes.showWeekend = weekend;
    std::optional<QString> failure;
    try {
        co_await auth->updateProfile(changes);
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // Success leaves failure empty, which clears the error line. The flag has to drop before
    // refresh, or the controls would stay disabled; after a refusal refresh shows the session's
    // value again.
    m_error = std::move(failure);
    m_saving = false;
    refresh();
}

} // namespace orvel
