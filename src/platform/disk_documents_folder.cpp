// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/disk_documents_folder.h"

#include "platform/file_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace orvel {

namespace {

// Past this many copies of one name something is wrong with the folder, not the name.
constexpr int kMostCopies = 1000;

} // namespace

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

    const QString safe = safeFileName(name);
    for (int n = 1; n <= kMostCopies; ++n) {
        const QString target = QDir(folder).filePath(numberedFileName(safe, n));
        QFile file(target);
        // Created here or not at all: whatever already has the name (a file, a folder, a link
        // to somewhere else) is left alone and the next name is tried.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QFileInfo there(target);
            if (there.exists() || there.isSymLink())
                continue;
            throw FileError(QStringLiteral("Could not save %1: %2").arg(target, file.errorString()));
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const QString reason = file.errorString();
            file.close();
            file.remove();
            throw FileError(QStringLiteral("Could not save %1: %2").arg(target, reason));
        }
        file.close();
        if (file.error() != QFileDevice::NoError) {
            const QString reason = file.errorString();
            file.remove();
            throw FileError(QStringLiteral("Could not save %1: %2").arg(target, reason));
        }
        return target;
    }
    throw FileError(QStringLiteral("Could not save %1: the folder already holds %2 copies of it.")
                        .arg(QDir(folder).filePath(safe))
                        .arg(kMostCopies));
}

void DiskDocumentsFolder::saveAs(const QString& target, const QByteArray& bytes)
{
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
}

} // namespace orvel
