// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/secure_store.h"

#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

namespace orvel {

// The token file could not be used: it is open to other users, not a plain file of
// ours, unreadable, or could not be written. The text says which and never holds a value.
class TokenFileError : public std::runtime_error {
public:
    explicit TokenFileError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }

    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

// Keeps the entries in one JSON file that only its owner may read: the opt-in for
// headless machines and scripts (ORVEL_TOKEN_FILE). The file is created with mode 0600
// from the start and replaced atomically on every write; a file that others may read
// or write, a link, or a file of another user is refused rather than used.
class FileSecureStore final : public SecureStore {
public:
    explicit FileSecureStore(QString path);

    // Why the file at path cannot be used, or nothing when it can. A missing file is
    // fine as long as its folder exists: it is created on the first write.
    [[nodiscard]] static std::optional<QString> check(const QString& path);

    // These throw TokenFileError.
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    [[nodiscard]] const QString& path() const { return m_path; }

private:
    [[nodiscard]] QMap<QString, QString> load() const;
    void save(const QMap<QString, QString>& entries) const;

    QString m_path;
};

} // namespace orvel
