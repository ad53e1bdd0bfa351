// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/settings_plan_rows.h"

#include "models/schedule/week_scheduler.h"
#include "providers/settings_provider.h"
#include "theme/text_label.h"
#include "ui/segmented_control.h"

#include <QHBoxLayout>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Lets the user edit the working hours and the gap between tasks, and writes accepted values to
// the settings provider. Finishing an edit in either time field sends both times through
// saveHours(), which stores them as minutes since midnight or shows the error label instead.
// refresh() goes the other way, from provider to controls. The error label's hidden state is
// shared between the two: while it shows, refresh() leaves the typed times alone.
QTimeEdit* timeEdit(const QString& name)
{
    auto* edit = new QTimeEdit;
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setAccessibleName(name);
    edit->setKeyboardTracking(false);
    return edit;
}

int minuteOf(const QTime& t)
{
    // 09:30 becomes 9 * 60 + 30 = 570; seconds are dropped.
    return t.hour() * 60 + t.minute();
}

} // namespace

PlanSettingsRows::PlanSettingsRows(SettingsProvider* settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_start(timeEdit(QStringLiteral("Working hours start")))
    , m_end(timeEdit(QStringLiteral("Working hours end")))
    , m_gap(new SegmentedControl({QStringLiteral("None"), QStringLiteral("5 min"), QStringLiteral("10 min"),
                                  QStringLiteral("15 min"), QStringLiteral("30 min")}))
    , m_error(new TextLabel({}, TextStyle::small, QColor(0xF4, 0x3F, 0x5E)))
{
    setObjectName(QStringLiteral("planSettings"));
    m_start->setObjectName(QStringLiteral("workingHoursStart"));
    m_end->setObjectName(QStringLiteral("workingHoursEnd"));
    m_gap->setObjectName(QStringLiteral("planGap"));
    m_gap->setAccessibleName(QStringLiteral("Keep a gap between tasks"));
    m_error->setObjectName(QStringLiteral("workingHoursError"));
    m_error->setWordWrap(true);
    m_error->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    auto* hoursRow = new QHBoxLayout;
    hoursRow->setSpacing(8);
    hoursRow->addWidget(new TextLabel(QStringLiteral("Working hours"), TextStyle::body), 1);
    hoursRow->addWidget(m_start);
    hoursRow->addWidget(new TextLabel(QStringLiteral("to"), TextStyle::label, PaletteRole::muted));
    hoursRow->addWidget(m_end);
    column->addLayout(hoursRow);
    column->addWidget(m_error);
    auto* note = new TextLabel(QStringLiteral("Plan week places work in these hours, on the days shown."),
                               TextStyle::small, PaletteRole::muted);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addSpacing(4);
    column->addWidget(new TextLabel(QStringLiteral("Keep a gap between tasks"), TextStyle::body));
    column->addWidget(m_gap);

    // editingFinished comes on Enter or loss of focus, so a half-typed time is never checked or
    // saved.
    connect(m_start, &QTimeEdit::editingFinished, this, &PlanSettingsRows::saveHours);
    connect(m_end, &QTimeEdit::editingFinished, this, &PlanSettingsRows::saveHours);
    connect(m_gap, &SegmentedControl::currentChanged, this, [this](int index) {
        if (m_settings && index >= 0 && index < gapChoices.size())
            m_settings->setPlanGap(gapChoices[index]);
    });
    refresh();
}

QString PlanSettingsRows::errorText() const
{
    // isHidden() reflects the label's own hide() and show(), so the answer holds even before the
    // page itself is on screen, where isVisible() would be false.
    return m_error->isHidden() ? QString() : m_error->text();
}

void PlanSettingsRows::saveHours()
{
    const WorkingHours hours{minuteOf(m_start->time()), minuteOf(m_end->time())};
    // A rejected span leaves the stored hours as they were and the typed times in the fields, so
    // that the user can correct either end.
    if (!hours.isValid()) {
        m_error->setText(QStringLiteral("Working hours must end after they start."));
        m_error->show();
        return;
    }
    m_error->hide();
    if (m_settings)
        m_settings->setWorkingHours(hours);
}

void PlanSettingsRows::refresh()
{
    const WorkingHours hours = m_settings ? m_settings->workingHours() : WorkingHours{};
    // Filling the fields from the settings must not look like an edit, so their signals are held
    // back until this method returns.
    const QSignalBlocker blockStart(m_start);
    const QSignalBlocker blockEnd(m_end);
    // A visible error means the fields hold a rejected span; a refresh caused by some other
    // setting must not wipe it.
    if (m_error->isHidden()) {
        m_start->setTime(QTime(hours.start / 60, hours.start % 60));
        m_end->setTime(QTime(hours.end / 60, hours.end % 60));
    }
    const int gap = m_settings ? m_settings->planGap() : 0;
    // The segment's position is the index in gapChoices: a gap of 10 selects index 2. A value that
    // is not in the list shows the first segment.
    const auto at = gapChoices.indexOf(gap);
    m_gap->setCurrentIndex(at >= 0 ? int(at) : 0);
}

} // namespace orvel
