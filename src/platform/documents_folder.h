// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QByteArray>
#include <QString>

namespace orvel {

// The name a copy of an attachment is saved under: the part of name after its last slash or
// backslash, with control and bidirectional control characters replaced by "_" and leading
// dots dropped (a copy never turns up as a hidden file such as ".bashrc"), cut to what a file
// system takes (255 bytes, the extension kept). A name left empty or blank becomes "file".
[[nodiscard]] QString safeFileName(const QString& name);

// The n-th choice of name for a copy of a file called safeName: the name itself for 1, then
// "name (2).ext", "name (3).ext" and so on, still within what a file system takes.
[[nodiscard]] QString numberedFileName(const QString& safeName, int n);

// The user's documents folder, where copies of attachments are saved.
class DocumentsFolder {
public:
    virtual ~DocumentsFolder() = default;

    // The folder's full path; empty when the desktop has none.
    [[nodiscard]] virtual QString path() const = 0;
    // Writes bytes into the folder under the first free numberedFileName of safeFileName(name)
    // and returns the file's full path. Never replaces a file; a failed write leaves nothing
    // behind. Throws FileError.
    virtual QString saveCopy(const QString& name, const QByteArray& bytes) = 0;
    // Writes bytes to a path the user chose in the save dialog (which asked before replacing),
    // replacing a file there whole or not at all. Throws FileError.
    virtual void saveAs(const QString& path, const QByteArray& bytes) = 0;

protected:
    DocumentsFolder() = default;
    DocumentsFolder(const DocumentsFolder&) = default;
    DocumentsFolder& operator=(const DocumentsFolder&) = default;
};

} // namespace orvel
