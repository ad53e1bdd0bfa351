// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/quick_add.h"
#include "models/todo.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLineEdit;

namespace orvel {

class FlowLayout;
class Spinner;
class TextField;
class TodoProvider;

// The one-line "Add a task…" field. While the user types, what the line says about the task
// (date, time, estimate, priority, group, reminders) shows as chips under it; clicking a chip
// puts its words back into the title. Enter creates the task through the task store (in the
// selected group when the user may add to it and the line names none), Esc clears the line; a
// refusal shows the service's message and keeps the text. The Enter goes no further.
class QuickAddField : public QWidget {
    Q_OBJECT
public:
    explicit QuickAddField(TodoProvider* todos, QWidget* parent = nullptr);

    // The clock the line is read against; the wall clock unless a test pins it.
    void setClock(std::function<QDateTime()> clock);

    [[nodiscard]] QString text() const;
    void setText(const QString& text);
    // What the current text reads as.
    [[nodiscard]] const QuickAdd& reading() const { return m_reading; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString error() const;
    [[nodiscard]] QLineEdit* editor() const;
    // The chips under the field, in text order.
    [[nodiscard]] QList<QWidget*> chips() const;

    // Puts the keyboard in the line.
    void focusField();
    // Creates the task from the current text (what Enter does).
    void submit();

Q_SIGNALS:
    void created(const orvel::Todo& todo);
    // Esc on an empty line: the user is done adding.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited(const QString& text);
    void reread();
    void rebuildChips();
    void keepAsTitle(const QuickAddSpan& span);
    void clear();
    void setBusy(bool busy);
    QCoro::Task<> create();

    QPointer<TodoProvider> m_todos;
    std::function<QDateTime()> m_clock;
    TextField* m_field;
    Spinner* m_spinner;
    QWidget* m_chipRow;
    FlowLayout* m_chips;
    QString m_lastText;
    QList<QuickAddSpan> m_literal;
    QuickAdd m_reading;
    bool m_busy = false;
};

} // namespace orvel
