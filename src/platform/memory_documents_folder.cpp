// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_documents_folder.h"

#include "platform/file_error.h"

#include <utility>

namespace orvel {

MemoryDocumentsFolder::MemoryDocumentsFolder(QString folder)
    : m_folder(std::move(folder))
{
}

QString MemoryDocumentsFolder::saveCopy(const QString& name, const QByteArray& bytes)
{
    ++m_saves;
    if (m_failure) {
        const QString message = *std::exchange(m_failure, std::nullopt);
        throw FileError(message);
    }
    const QString bare = safeFileName(name);
    m_files.insert(bare, bytes);
    return m_folder + QLatin1Char('/') + bare;
}

std::optional<QByteArray> MemoryDocumentsFolder::file(const QString& name) const
{
    const auto found = m_files.constFind(name);
    if (found == m_files.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace orvel
