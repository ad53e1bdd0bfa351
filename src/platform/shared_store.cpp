// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/shared_store.h"

namespace orvel {

// toStdString writes UTF-8, which message() reads back, so non-ASCII text survives the trip
// through what().
StoreError::StoreError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString StoreError::message() const
{
    return QString::fromUtf8(what());
}

QString storeTypeName(const StoreValue& value)
{
    // The numbers are positions in StoreValue: 0 is qint64, 1 is QString, and bool falls to the
    // default. Reordering the variant means changing them too.
    switch (value.index()) {
    case 0:
        return QStringLiteral("integer");
    case 1:
        return QStringLiteral("text");
    default:
        return QStringLiteral("flag");
    }
}

namespace {

// The common body of the typed reads. Types must match exactly, with no conversion: a flag read as
// an integer throws "... is stored as flag, not as integer".
template <typename T>
std::optional<T> readAs(SharedStore& store, const QString& key, const QString& wanted)
{
    const auto value = store.read(key);
    if (!value) {
        return std::nullopt;
    }
    if (const T* typed = std::get_if<T>(&*value)) {
        return *typed;
    }
    throw StoreError(QStringLiteral("%1 is stored as %2, not as %3").arg(key, storeTypeName(*value), wanted));
}

} // namespace

std::optional<qint64> SharedStore::readInteger(const QString& key)
{
    return readAs<qint64>(*this, key, QStringLiteral("integer"));
}

std::optional<QString> SharedStore::readText(const QString& key)
{
    return readAs<QString>(*this, key, QStringLiteral("text"));
}

std::optional<bool> SharedStore::readFlag(const QString& key)
{
    return readAs<bool>(*this, key, QStringLiteral("flag"));
}

} // namespace orvel
