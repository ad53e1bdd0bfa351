// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/documents_folder.h"

namespace orvel {

// A folder on disk: the desktop's documents folder (XDG_DOCUMENTS_DIR) unless another is
// given. A copy goes to a temporary file beside its target and is renamed into place once
// complete, so a failed write leaves any earlier file of that name as it was.
class DiskDocumentsFolder final : public DocumentsFolder {
public:
    explicit DiskDocumentsFolder(QString folder = {});

    [[nodiscard]] QString path() const override;
    QString saveCopy(const QString& name, const QByteArray& bytes) override;

private:
    QString m_folder;
};

} // namespace orvel
