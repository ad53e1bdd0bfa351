// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_documents_folder.h"

#include "platform/file_error.h"

#include <utility>

namespace orvel {

// Stands in for a documents folder with a map from bare file name to bytes. Both ways of saving
// count the attempt first and then use up a planned failure, so a failed save counts too and the
// one after it works again.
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
    const QString safe = safeFileName(name);
    QString bare = safe;
    // Numbers are put on the safe name, not on the last try, so they do not pile up; the second
    // copy of a name gets 2.
    for (int n = 2; m_files.contains(bare); ++n)
        bare = numberedFileName(safe, n);
    m_files.insert(bare, bytes);
    return m_folder + QLatin1Char('/') + bare;
}

void MemoryDocumentsFolder::saveAs(const QString& path, const QByteArray& bytes)
{
    ++m_saves;
    if (m_failure) {
        const QString message = *std::exchange(m_failure, std::nullopt);
        throw FileError(message);
    }
    // Without a slash the index is -1 and mid(0) keeps the whole text. Unlike saveCopy(), an
    // existing entry is replaced.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    m_files.insert(path.mid(slash + 1), bytes);
}

std::optional<QByteArray> MemoryDocumentsFolder::file(const QString& name) const
{
    const auto found = m_files.constFind(name);
    if (found == m_files.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace orvel
