// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QByteArray>
#include <QString>

namespace orvel {

// The name a copy of an attachment is saved under: the part of name after its last slash or
// backslash, with control characters replaced by "_", cut to what a file system takes (255
// bytes, the extension kept). A name left empty, blank, "." or ".." becomes "file".
[[nodiscard]] QString safeFileName(const QString& name);

// The user's documents folder, where copies of attachments are saved.
class DocumentsFolder {
public:
    virtual ~DocumentsFolder() = default;

    // The folder's full path; empty when the desktop has none.
    [[nodiscard]] virtual QString path() const = 0;
    // Writes bytes into the folder as safeFileName(name), replacing a file of that name whole
    // or not at all, and returns the file's full path. Throws FileError.
    virtual QString saveCopy(const QString& name, const QByteArray& bytes) = 0;

protected:
    DocumentsFolder() = default;
    DocumentsFolder(const DocumentsFolder&) = default;
    DocumentsFolder& operator=(const DocumentsFolder&) = default;
};

} // namespace orvel
