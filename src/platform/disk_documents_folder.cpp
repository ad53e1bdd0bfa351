// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/disk_documents_folder.h"

#include "platform/file_error.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace orvel {

DiskDocumentsFolder::DiskDocumentsFolder(QString folder)
    : m_folder(std::move(folder))
{
}

QString DiskDocumentsFolder::path() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString DiskDocumentsFolder::saveCopy(const QString& name, const QByteArray& bytes)
{
    const QString folder = path();
    if (folder.isEmpty())
        throw FileError(QStringLiteral("There is no documents folder to save into."));
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("Could not create the folder %1.").arg(folder));

    const QString target = QDir(folder).filePath(safeFileName(name));
    QSaveFile file(target);
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        return FileError(QStringLiteral("Could not save %1: %2").arg(target, reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        throw fail(file.errorString());
    // commit() flushes, syncs and renames; on any failure it removes the temporary file.
    if (!file.commit())
        throw FileError(QStringLiteral("Could not save %1: %2").arg(target, file.errorString()));
    return target;
}

} // namespace orvel
