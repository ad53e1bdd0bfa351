// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>

#include <optional>
#include <utility>

namespace orvel {

class TodoProvider;

// Keeps the events of the days a planner shows loaded: when they lie beyond the days the store
// has loaded, it loads those days together with the ones it has, one load at a time.
class EventRangeLoader : public QObject {
    Q_OBJECT
public:
    explicit EventRangeLoader(QObject* parent = nullptr);

    // The shown days from..to (both included) of a planner on screen; nothing happens before the
    // store's first load of events, while offline, or while a load is on its way.
    void cover(TodoProvider* todos, QDate from, QDate to);
    [[nodiscard]] bool loading() const { return m_loading.has_value(); }

Q_SIGNALS:
    void loadingChanged(bool loading);

private:
    QCoro::Task<> _load(TodoProvider* todos, QDate from, QDate to);

    std::optional<std::pair<QDate, QDate>> m_loading;
};

} // namespace orvel
