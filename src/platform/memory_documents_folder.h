// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/documents_folder.h"

#include <QHash>

#include <optional>

namespace orvel {

// Keeps saved copies in memory under a made-up folder path. For tests and the gallery.
class MemoryDocumentsFolder final : public DocumentsFolder {
public:
    explicit MemoryDocumentsFolder(QString folder = QStringLiteral("/home/you/Documents"));

    [[nodiscard]] QString path() const override { return m_folder; }
    QString saveCopy(const QString& name, const QByteArray& bytes) override;
    // Keeps the bytes under the path's file name when the path is inside the folder.
    void saveAs(const QString& path, const QByteArray& bytes) override;

    // The next save fails with this message and writes nothing.
    void failNextSave(QString message) { m_failure = std::move(message); }
    // What a file of the folder holds, by bare name.
    [[nodiscard]] std::optional<QByteArray> file(const QString& name) const;
    [[nodiscard]] int saves() const { return m_saves; }

private:
    QString m_folder;
    QHash<QString, QByteArray> m_files;
    std::optional<QString> m_failure;
    int m_saves = 0;
};

} // namespace orvel
