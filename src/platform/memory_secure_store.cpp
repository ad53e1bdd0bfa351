// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_secure_store.h"

namespace orvel {

// Holds secrets in a hash; the coroutine calls finish without suspending and share that hash with
// the synchronous ones, so either side sees the other's changes at once.
QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    co_return value(key);
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    setValue(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    m_values.remove(key);
    co_return;
}

// An entry with an empty value is still returned, so absent and empty stay distinct.
std::optional<QString> MemorySecureStore::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySecureStore::setValue(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

bool MemorySecureStore::contains(const QString& key) const
{
    return m_values.contains(key);
}

} // namespace orvel
