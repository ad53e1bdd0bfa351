// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/shared_store.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace orvel {

// The shared store in memory, for tests and for runs without a data folder. It can be told
// to fail, at once or after a number of writes, and records the keys written in order.
class MemorySharedStore final : public SharedStore {
    Q_OBJECT
public:
    using SharedStore::SharedStore;

    [[nodiscard]] std::optional<StoreValue> read(const QString& key) override;
    void write(const QString& key, const StoreValue& value) override;
    void remove(const QString& key) override;
    void requestRedraw() override;

    // Every later read, write, removal and redraw request throws StoreError(message).
    void setFailing(bool failing, const QString& message = QStringLiteral("store unavailable"));
    // The next count writes succeed, every write after them throws StoreError(message).
    void failWritesAfter(int count, const QString& message = QStringLiteral("store unavailable"));

    [[nodiscard]] const QHash<QString, StoreValue>& values() const { return m_values; }
    [[nodiscard]] const QStringList& writtenKeys() const { return m_writtenKeys; }
    [[nodiscard]] int redrawCount() const { return m_redraws; }
    void clearLog();

private:
    void checkFailing() const;

    QHash<QString, StoreValue> m_values;
    QStringList m_writtenKeys;
    int m_redraws = 0;
    bool m_failing = false;
    std::optional<int> m_writesLeft;
    QString m_failure;
};

} // namespace orvel
