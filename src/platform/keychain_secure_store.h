// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/memory_secure_store.h"
#include "platform/secure_store.h"

namespace QKeychain {
class Job;
}

namespace orvel {

// The system keyring (Secret Service or KWallet) through QtKeychain. When no keyring
// answers, the values live in memory for the rest of the run; that is logged once.
// Never falls back to a plain file.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("orvel"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // True once the keyring has failed and memory has taken over.
    [[nodiscard]] bool inMemoryOnly() const { return m_memoryOnly; }

private:
    // Runs the job to its end; false when the keyring itself failed (and memory took over).
    QCoro::Task<bool> run(QKeychain::Job* job);
    void fallBack(const QString& reason);

    QString m_service;
    MemorySecureStore m_memory;
    bool m_memoryOnly = false;
};

} // namespace orvel
