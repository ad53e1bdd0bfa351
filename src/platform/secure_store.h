// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QCoro/QCoroTask>

#include <QLatin1String>
#include <QString>

#include <optional>

namespace orvel {

// Entries under which the API client keeps the two session tokens.
inline constexpr QLatin1String kAccessTokenKey{"orvel_access"};
inline constexpr QLatin1String kRefreshTokenKey{"orvel_refresh"};

// A small secret key-value store for text values. Implementations never log values.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // The value under key, or nothing when there is no entry.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a missing entry is not an error.
    virtual QCoro::Task<> remove(QString key) = 0;

protected:
    SecureStore() = default;
    SecureStore(const SecureStore&) = default;
    SecureStore& operator=(const SecureStore&) = default;
};

} // namespace orvel
