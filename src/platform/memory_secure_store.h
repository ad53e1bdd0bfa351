// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/secure_store.h"

#include <QHash>

namespace orvel {

// Keeps the values in memory for the life of the object: the fake for tests and the
// fallback when no keyring answers.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Synchronous views for tests and the fallback.
    [[nodiscard]] std::optional<QString> value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    [[nodiscard]] bool contains(const QString& key) const;

private:
    QHash<QString, QString> m_values;
};

} // namespace orvel
