// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/window_placement.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orvel;

// Saves a window's placement to an ini file in a temporary directory and restores it into another
// window, comparing sizes. A second test restores from a missing and from a garbled file and
// expects the window's own size to survive.
TEST(WindowPlacement, ANewWindowOpensWithTheSizeTheLastOneClosedWith)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("window.ini"));
    {
        QWidget closing;
        closing.resize(700, 520);
        closing.show();
        saveWindowPlacement(closing, file);
    }
    QWidget opening;
    opening.resize(1180, 780);
    // The restore follows the resize to 1180 by 780, so the saved 700 by 520 has to win over it.
    restoreWindowPlacement(opening, file);
    opening.show();
    EXPECT_EQ(opening.size(), QSize(700, 520));
}

TEST(WindowPlacement, NoFileOrAGarbledOneLeavesTheWindowAsItIs)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.ini"));
    const QString garbled = dir.filePath(QStringLiteral("garbled.ini"));
    QSettings(garbled, QSettings::IniFormat).setValue(QStringLiteral("window/geometry"), QByteArray("not a geometry"));

    for (const QString& file : {missing, garbled}) {
        QWidget window;
        window.resize(1180, 780);
        restoreWindowPlacement(window, file);
        EXPECT_EQ(window.size(), QSize(1180, 780)) << file.toStdString();
    }
    // Restoring must not create the file it failed to find.
    EXPECT_FALSE(QFile::exists(missing));
}
