// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/window_placement.h"

#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace orvel {

namespace {

// Reading and writing share this key; changing it makes geometry that is already stored go unread.
const QString kGeometryKey = QStringLiteral("window/geometry");

} // namespace

QString windowPlacementFile()
{
    // The folder depends on the application and organisation names, so these must be set before
    // this is called.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/window.ini");
}

void restoreWindowPlacement(QWidget& window, const QString& file)
{
    const QSettings settings(file, QSettings::IniFormat);
    const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
    // A missing file or key yields an empty array, and the window is then left alone.
    if (!geometry.isEmpty())
        static_cast<void>(window.restoreGeometry(geometry));
}

void saveWindowPlacement(const QWidget& window, const QString& file)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(kGeometryKey, window.saveGeometry());
    // Writes the file out now and does not leave it to the destructor.
    settings.sync();
}

} // namespace orvel
