// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/documents_folder.h"

namespace orvel {

// A folder on disk: the desktop's documents folder (XDG_DOCUMENTS_DIR) unless another is
// given. A copy is created under a name nothing else holds, and removed again when its write
// fails; a chosen path is written to a temporary file beside it and renamed into place.
class DiskDocumentsFolder final : public DocumentsFolder {
public:
    explicit DiskDocumentsFolder(QString folder = {});

    [[nodiscard]] QString path() const override;
    QString saveCopy(const QString& name, const QByteArray& bytes) override;
    void saveAs(const QString& path, const QByteArray& bytes) override;

private:
    QString m_folder;
};

} // namespace orvel
