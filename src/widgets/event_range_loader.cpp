// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/event_range_loader.h"

#include "providers/todo_provider.h"

#include <QPointer>

#include <algorithm>

namespace orvel {

EventRangeLoader::EventRangeLoader(QObject* parent)
    : QObject(parent)
{
}

void EventRangeLoader::cover(TodoProvider* todos, QDate from, QDate to)
{
    if (!todos || todos->offline() || m_loading)
        return;
    const auto loaded = todos->eventDays();
    if (!loaded || (loaded->first <= from && to <= loaded->second))
        return;
    const QDate first = std::min(from, loaded->first);
    const QDate last = std::max(to, loaded->second);
    m_loading = std::make_pair(first, last);
    Q_EMIT loadingChanged(true);
    _load(todos, first, last);
}

QCoro::Task<> EventRangeLoader::_load(TodoProvider* todos, QDate from, QDate to)
{
    QPointer<EventRangeLoader> self(this);
    // loadEvents never throws; a failure leaves the store without loaded days, which ends
    // the covering until the next regular load.
    co_await todos->loadEvents(from, to);
    if (!self)
        co_return;
    m_loading.reset();
    Q_EMIT loadingChanged(false);
}

} // namespace orvel
