// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_shared_store.h"

namespace orvel {

// Keeps shared values in a hash and can be made to fail on request. Each operation calls
// checkFailing() before it touches anything, so a refused one leaves values, log and redraw count
// as they were.
void MemorySharedStore::checkFailing() const
{
    if (m_failing) {
        throw StoreError(m_failure);
    }
}

std::optional<StoreValue> MemorySharedStore::read(const QString& key)
{
    checkFailing();
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

void MemorySharedStore::write(const QString& key, const StoreValue& value)
{
    checkFailing();
    if (m_writesLeft) {
        // After failWritesAfter(2, ...) two writes bring the count to 0 and the third throws,
        // before the value or the log changes.
        if (*m_writesLeft <= 0) {
            throw StoreError(m_failure);
        }
        --*m_writesLeft;
    }
    m_values.insert(key, value);
    m_writtenKeys.append(key);
}

void MemorySharedStore::remove(const QString& key)
{
    checkFailing();
    m_values.remove(key);
}

void MemorySharedStore::requestRedraw()
{
    checkFailing();
    ++m_redraws;
    Q_EMIT redrawRequested();
}

void MemorySharedStore::setFailing(bool failing, const QString& message)
{
    m_failing = failing;
    m_failure = message;
}

void MemorySharedStore::failWritesAfter(int count, const QString& message)
{
    // Limits writes only; reads, removals and redraws go on. The message is shared with
    // setFailing(), so the later of the two calls sets it.
    m_writesLeft = count;
    m_failure = message;
}

void MemorySharedStore::clearLog()
{
    m_writtenKeys.clear();
    m_redraws = 0;
}

} // namespace orvel
