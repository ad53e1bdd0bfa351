// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>

#include <optional>

class QObject;

namespace orvel {

// A file the user picked, read into memory.
struct PickedFile {
    QString name; // the bare file name, without its folder
    QByteArray bytes;
};

// The desktop's dialog for choosing one file to open.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // Lets the user pick one file of any type and reads it. Nothing when the user cancels.
    // near is a widget of the window the dialog belongs to (null for none). Throws FileError
    // when the picked file cannot be read.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QObject* near) = 0;

protected:
    FilePicker() = default;
    FilePicker(const FilePicker&) = default;
    FilePicker& operator=(const FilePicker&) = default;
};

} // namespace orvel
