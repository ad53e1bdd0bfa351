// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/overlay.h"

#include <QPointer>
#include <QTime>

#include <optional>

class QListWidget;

namespace orvel {

class TextField;

// The desktop's time-of-day format ("HH:mm" or "h:mm AP"), from the system locale.
[[nodiscard]] QString systemClockFormat();
// A time written in a clock format, as the time button and the picker show it.
[[nodiscard]] QString clockText(QTime time, const QString& format);
// Reads a typed time of day: "14:30", "9:05", "905", "1430", "9", "9.05", "14h30",
// "2:30 pm", "2pm", "12 am", or the text as the format writes it. Seconds are ignored.
// Nothing for text that is not a time.
[[nodiscard]] std::optional<QTime> readClockTime(const QString& text, const QString& format);

// A time of day that pops up beside its button inside the window: a field to type the time
// in the desktop's 12- or 24-hour habit over a list of the quarter hours. Enter takes the
// typed time (or the chosen quarter when the field is empty), a click takes a quarter,
// Up and Down walk the list; Esc or a click outside cancels. finished() comes exactly once.
class TimePicker : public Overlay {
    Q_OBJECT
public:
    // An empty format means the desktop's own.
    TimePicker(QTime initial, QWidget* anchor, const QString& format = {});
    ~TimePicker() override;

    [[nodiscard]] TextField* field() const { return m_field; }
    [[nodiscard]] QListWidget* list() const { return m_list; }
    [[nodiscard]] QString format() const { return m_format; }

Q_SIGNALS:
    void picked(QTime time);
    void cancelled();
    void finished(std::optional<QTime> time);

protected:
    [[nodiscard]] QRect panelRect(double p) const override;
    [[nodiscard]] QWidget* initialFocus() const override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submitTyped();
    void step(int rows);
    void styleList();
    void finish(std::optional<QTime> time);

    QPointer<QWidget> m_anchor;
    QString m_format;
    TextField* m_field;
    QListWidget* m_list;
    bool m_finished = false;
};

} // namespace orvel
