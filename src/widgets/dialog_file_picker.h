// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/file_picker.h"

namespace orvel {

// The desktop's own open dialog (QFileDialog, which goes through the XDG desktop portal where
// one runs), window-modal over the window of the widget it is given.
class DialogFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QObject* near) override;
};

} // namespace orvel
