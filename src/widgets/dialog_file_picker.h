// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/file_picker.h"

class QWidget;

namespace orvel {

// The desktop's own open dialog (QFileDialog, which goes through the XDG desktop portal where
// one runs), window-modal over the window of the widget it is given.
class DialogFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QObject* near) override;
};

// The desktop's save dialog, window-modal over near's window, opened at suggested (a folder
// and a file name). It asks itself before a chosen file is replaced. Nothing when cancelled.
QCoro::Task<std::optional<QString>> chooseSavePath(QWidget* near, QString suggested);

} // namespace orvel
