// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/stats_row.h"

#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "theme/typography.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orvel {

namespace {

// A bold number with a small word after it, e.g. "12 total".
TextLabel* countLabel()
{
    auto* label = new TextLabel({}, TextStyle::small, PaletteRole::faint);
    // Rich text, as countHtml gives the number its own weight, size and colour.
    label->setTextFormat(Qt::RichText);
    return label;
}

QString countHtml(int count, const QString& word)
{
    const QColor muted = PaletteContext::current().muted;
    // One arg call with three strings fills the places in a single pass, so a percent sign in word
    // could not be taken for a place marker.
    return QStringLiteral("<span style=\"font-weight:700; font-size:13px; color:%1\">%2</span> %3")
        .arg(muted.name(), QString::number(count), word.toHtmlEscaped());
}

} // namespace

TaskCounts countTasks(const QList<Todo>& todos, QDate today)
{
    TaskCounts counts;
    counts.total = static_cast<int>(todos.size());
    for (const Todo& todo : todos) {
        // A done task counts nowhere else, even when due today, so open plus done equals total.
        // Three tasks, one done and due today, one open and due today, one open without a date,
        // give total 3, done 1, open 2, dueToday 1.
        if (todo.completed) {
            ++counts.done;
            continue;
        }
        ++counts.open;
        if (todo.dueDate == today)
            ++counts.dueToday;
    }
    return counts;
}

StatsRow::StatsRow(QWidget* parent)
    : QWidget(parent), m_total(countLabel()), m_dueToday(countLabel()), m_done(countLabel())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 9, 24, 9);
    row->setSpacing(0);
    auto dot = [] {
        auto* label = new TextLabel(QStringLiteral(" · "), TextStyle::small, PaletteRole::faint);
        label->setContentsMargins(4, 0, 4, 0);
        return label;
    };
    row->addWidget(m_total);
    row->addWidget(dot());
    row->addWidget(m_dueToday);
    row->addWidget(dot());
    row->addWidget(m_done);
    row->addStretch(1);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, [this] {
        // The numbers carry their colour in their markup.
        setCounts(m_counts.total, m_counts.dueToday, m_counts.done);
    });
    // Gives the labels and the accessible name their text before the first real counts arrive.
    setCounts(0, 0, 0);
}

void StatsRow::setCounts(int total, int dueToday, int done)
{
    // Kept for the palette handler, which replays them, and for summary(), so they must be set
    // before the accessible name is built. open stays 0, as the strip does not show it.
    m_counts.total = total;
    m_counts.dueToday = dueToday;
    m_counts.done = done;
    m_total->setText(countHtml(total, QStringLiteral("total")));
    m_dueToday->setText(countHtml(dueToday, QStringLiteral("due today")));
    m_done->setText(countHtml(done, QStringLiteral("done")));
    setAccessibleName(summary());
}

QString StatsRow::summary() const
{
    return QStringLiteral("%1 total, %2 due today, %3 done").arg(m_counts.total).arg(m_counts.dueToday).arg(m_counts.done);
}

void StatsRow::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.fillRect(rect(), p.background);
    painter.fillRect(QRect(0, 0, width(), 1), p.border);
}

} // namespace orvel
