// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/overlay.h"

#include <QDate>
#include <QPointer>

#include <optional>

namespace orvel {

class IconButton;
class TextLabel;

// The month grid of a date picker: one widget paints the weekday heads and six weeks.
// Arrows move the chosen day by a day (up and down by a week), Page Up and Page Down by a
// month, Home and End to the month's ends; Enter, Space or a click picks the day.
class CalendarGrid : public QWidget {
    Q_OBJECT
public:
    CalendarGrid(QDate current, QDate min, QDate max, QWidget* parent = nullptr);

    [[nodiscard]] QDate current() const { return m_current; }
    // Moves to date, kept inside the range.
    void setCurrent(QDate date);
    void setFirstDayOfWeek(Qt::DayOfWeek day);
    void setToday(QDate today);
    // Where a day of the shown month's six weeks is painted; empty for other days.
    [[nodiscard]] QRect dayRect(QDate date) const;

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void currentChanged(QDate date);
    void picked(QDate date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] QDate firstShown() const;
    [[nodiscard]] std::optional<QDate> dayAt(QPoint pos) const;

    QDate m_current;
    QDate m_min;
    QDate m_max;
    QDate m_today;
    Qt::DayOfWeek m_firstDay = Qt::Monday;
    std::optional<QDate> m_hover;
};

// A calendar that pops up beside its button inside the window, over whatever is open there
// (a sheet stays open behind it). Esc or a click outside cancels. finished() comes exactly
// once: with the day picked, or empty when cancelled or torn down.
//
//     auto* picker = new DatePicker(initial, first, last, dateButton);
//     connect(picker, &DatePicker::finished, this, [](std::optional<QDate> day) { ... });
//     picker->open();
class DatePicker : public Overlay {
    Q_OBJECT
public:
    DatePicker(QDate initial, QDate min, QDate max, QWidget* anchor);
    ~DatePicker() override;

    [[nodiscard]] CalendarGrid* grid() const { return m_grid; }
    [[nodiscard]] QDate current() const { return m_grid->current(); }
    void setFirstDayOfWeek(Qt::DayOfWeek day) { m_grid->setFirstDayOfWeek(day); }
    [[nodiscard]] IconButton* previousButton() const { return m_previous; }
    [[nodiscard]] IconButton* nextButton() const { return m_next; }

Q_SIGNALS:
    void picked(QDate date);
    void cancelled();
    void finished(std::optional<QDate> date);

protected:
    [[nodiscard]] QRect panelRect(double p) const override;
    [[nodiscard]] QWidget* initialFocus() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void finish(std::optional<QDate> date);
    void showMonth();

    QPointer<QWidget> m_anchor;
    CalendarGrid* m_grid;
    TextLabel* m_month;
    IconButton* m_previous;
    IconButton* m_next;
    QDate m_min;
    QDate m_max;
    bool m_finished = false;
};

// Where a pop-up of size stands beside anchor in host: below it when there is room, else
// above, else as low as fits; kept inside host with a margin.
[[nodiscard]] QRect popupRectBeside(const QWidget* anchor, const QWidget* host, QSize size);

// The soft backdrop and shadow of a pop-up overlay.
void paintPopupBackdrop(QWidget* overlay, const QRect& card, double progress);

} // namespace orvel
