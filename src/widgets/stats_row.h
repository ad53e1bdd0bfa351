// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"

#include <QDate>
#include <QList>
#include <QWidget>

namespace orvel {

class TextLabel;

// The counts the wide layout shows, over all loaded tasks.
struct TaskCounts {
    int total = 0;
    int open = 0;
    int done = 0;
    // Open tasks whose due date is today.
    int dueToday = 0;

    bool operator==(const TaskCounts&) const = default;
};

[[nodiscard]] TaskCounts countTasks(const QList<Todo>& todos, QDate today);

// The strip under the wide list: "12 total · 3 due today · 5 done".
class StatsRow : public QWidget {
    Q_OBJECT
public:
    explicit StatsRow(QWidget* parent = nullptr);

    void setCounts(int total, int dueToday, int done);
    void setCounts(const TaskCounts& counts) { setCounts(counts.total, counts.dueToday, counts.done); }
    // The whole line as read aloud, e.g. "12 total, 3 due today, 5 done".
    [[nodiscard]] QString summary() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_total;
    TextLabel* m_dueToday;
    TextLabel* m_done;
    TaskCounts m_counts;
};

} // namespace orvel
